// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <memory>
#include <string>

#include "sim/device.h"

namespace sim {

// A simulated RX4160A multimeter; the result also offers sim::Rx4160Controls.
std::shared_ptr<Device> createRx4160(const DeviceConfig& config, std::string& error);

}  // namespace sim
