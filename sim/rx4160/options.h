// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The device options of a simulated RX4160A (the key=value settings of its line in the system
// description). sim/README.md lists them with their defaults.

#include <cstddef>
#include <string>

#include "core/fault_plan.h"
#include "rx4160/model.h"
#include "sim/device.h"

namespace sim::rx4160 {

struct DeviceOptions {
    VxiIdentity identity;
    ModelConfig model;
    double timeScale = 1;  // the device clock runs this many times as fast as real time
    bool manualClock = false;
    std::size_t recordLimit = 1024;
    FaultPlan faults;
};

// False, with a one-line reason in `error`, for an unknown key or a malformed value.
bool readOptions(const DeviceConfig& config, DeviceOptions& options, std::string& error);

}  // namespace sim::rx4160
