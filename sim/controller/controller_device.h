// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The slot-0 controller of the simulated mainframe: a message-based device that answers the
// common commands and the SCPI required commands, and identifies itself as a controller.

#include <memory>
#include <string>

#include "sim/device.h"

namespace sim {

std::shared_ptr<Device> createController(const DeviceConfig& config, std::string& error);

}  // namespace sim
