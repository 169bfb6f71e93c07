// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <string>

namespace rx4160 {

// A program message is a query when one of its headers ends in '?': a '?' outside quoted
// strings and IEEE 488.2 blocks, before the header's parameters.
bool isQuery(const std::string& message);

}  // namespace rx4160
