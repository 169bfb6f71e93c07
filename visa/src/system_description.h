// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The description of the simulated VXI system: one resource a line,
//     <resource name> <kind> [key=value ...]
// with '#' starting a comment and blank lines ignored. The kind and the keys belong to the
// simulator, which validates them; this reader checks the shape of each line and the resource
// name, and turns every line into a device.

#include "resource.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace visa {

// The system used when RXVISA_SYSTEM is not set: a slot-0 controller and an RX4160A in slot 2.
extern const char* const kBuiltInSystem;

// Builds the resources of a description. On a bad line returns false and sets `error` to
// "<source>:<line>: <what is wrong>".
bool buildSystem(std::string_view text, const std::string& source,
                 std::vector<std::shared_ptr<Resource>>& resources, std::string& error);

// Reads the description named by RXVISA_SYSTEM, or the built-in one without it.
bool loadSystem(std::vector<std::shared_ptr<Resource>>& resources, std::string& error);

}  // namespace visa
