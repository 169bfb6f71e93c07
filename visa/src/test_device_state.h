// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The inside of rxvisa::TestDevice: its script, its records and its faults, and the device
// operations the test transport calls.

#include <rxvisa/testdevice.h>

#include "transport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace rxvisa {

struct TestDevice::State {
    struct Reply {
        std::string text;
        bool end = true;
        bool generated = false;  // made by the reply function: part of the output queue
        std::size_t taken = 0;
    };

    ViStatus write(std::string_view bytes, bool end, std::size_t& written);
    ViStatus read(std::size_t max, visa::Clock::time_point deadline, std::string& out, bool& end);
    ViStatus readStatusByte(ViUInt16& stb);
    ViStatus clear();
    ViStatus trigger();
    ViStatus readRegister16(std::uint32_t offset, std::uint16_t& value);
    ViStatus writeRegister16(std::uint32_t offset, std::uint16_t value);

    // Takes the next injected fault of `op`, VI_SUCCESS when none; CONN_LOST after disconnect().
    ViStatus takeFault(TestOperation op);

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Reply> replies;
    // Shared with a write in progress, which calls it without the lock: the function, and
    // whatever it holds (a long reply), is never copied per message.
    std::shared_ptr<const ReplyFunction> replyFunction;
    std::vector<std::string> messages;
    std::string partial;
    unsigned clears = 0, triggers = 0, polls = 0, reads = 0;
    std::uint8_t statusByte = 0;
    std::map<std::uint32_t, std::deque<std::uint16_t>> registerQueues;
    std::map<std::uint32_t, std::uint16_t> registerValues;  // the ID and device type words too
    std::vector<std::pair<std::uint32_t, std::uint16_t>> registerWrites;
    std::map<TestOperation, std::deque<ViStatus>> faults;
    std::deque<std::size_t> shortWrites;
    unsigned timeoutCountdown = 0;
    bool disconnected = false;
    // Set by the resource the device is registered as; delivers a service request.
    std::function<void()> serviceRequestHandler;
};

}  // namespace rxvisa
