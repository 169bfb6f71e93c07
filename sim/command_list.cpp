// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "sim/command_list.h"

#include <memory>

#include "core/message_device.h"
#include "sim/device.h"

namespace sim {

// Builds a device of the given kind only to ask it for its command patterns; commandList joins the
// patterns of two kinds into one text, each under a bracketed heading.
std::vector<std::string> commandPatterns(const std::string& kind) {
    std::string error;
    const std::shared_ptr<Device> device = createDevice(DeviceConfig{kind, -1, {}}, error);
    // Casting a null pointer gives null, so a failed creation ends in an empty list, just like a
    // device that takes no messages; error is dropped.
    const auto* messageDevice = dynamic_cast<const MessageDevice*>(device.get());
    return messageDevice ? messageDevice->commandPatterns() : std::vector<std::string>{};
}

std::string commandList() {
    std::string text;
    for (const char* kind : {"rx4160", "controller"}) {
        text += std::string("[") + kind + "]\n";
        for (const std::string& pattern : commandPatterns(kind)) text += pattern + "\n";
    }
    return text;
}

}  // namespace sim
