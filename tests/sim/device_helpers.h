// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Building simulated devices and talking to them in tests.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "sim/device.h"
#include "sim/rx4160.h"

namespace simtest {

inline std::shared_ptr<sim::Device> makeDevice(const std::string& kind,
                                               std::map<std::string, std::string> options,
                                               std::int16_t logicalAddress = -1) {
    std::string error;
    auto device =
        sim::createDevice(sim::DeviceConfig{kind, logicalAddress, std::move(options)}, error);
    EXPECT_TRUE(device) << error;
    return device;
}

// A multimeter on a manual clock with noiseless readings of 5 V DC.
inline std::shared_ptr<sim::Device> makeMultimeter(
    std::map<std::string, std::string> options = {}) {
    options.emplace("clock", "manual");
    options.emplace("seed", "1");
    options.emplace("noise", "0");
    return makeDevice("rx4160", std::move(options));
}

inline void send(sim::Device& device, const std::string& message) {
    device.write(message + "\n", true);
}

// The whole response, without its line feed; "<timeout>" when none came by the deadline.
inline std::string readResponse(sim::Device& device,
                                std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
    const auto deadline = sim::Clock::now() + wait;
    std::string response;
    while (true) {
        const sim::ReadResult result = device.read(1 << 20, deadline);
        if (result.status == sim::ReadResult::Status::Timeout) return "<timeout>";
        response += result.data;
        if (result.end) break;
    }
    if (!response.empty() && response.back() == '\n') response.pop_back();
    return response;
}

inline std::string query(sim::Device& device, const std::string& message) {
    send(device, message);
    return readResponse(device);
}

}  // namespace simtest
