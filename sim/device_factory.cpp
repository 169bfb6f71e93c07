// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "controller/controller_device.h"
#include "rx4160/rx4160_device.h"
#include "sim/device.h"
#include "sim/rx4160.h"

namespace sim {

// Compares the kind exactly, upper and lower case included, and leaves the further checks of the
// settings to the creator it picks.
std::shared_ptr<Device> createDevice(const DeviceConfig& config, std::string& error) {
    if (config.kind == "rx4160") return createRx4160(config, error);
    if (config.kind == "controller") return createController(config, error);
    error = "unknown device kind \"" + config.kind.substr(0, 40) + "\" (known: rx4160, controller)";
    return nullptr;
}

// The result shares ownership with `device`, so holding the controls keeps the device alive; a
// null device gives null.
std::shared_ptr<Rx4160Controls> rx4160Controls(const std::shared_ptr<Device>& device) {
    return std::dynamic_pointer_cast<Rx4160Controls>(device);
}

}  // namespace sim
