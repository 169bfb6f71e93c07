// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Names of the driver's keyword settings as the tool writes them: its texts in lower case.

#include <string>

#include <vpptype.h>

namespace rx4160 {

bool sameName(const std::string& a, const std::string& b);  // without regard to case
std::string lowerCase(const std::string& text);
// The index of `name` in a driver text table of `count` entries, or -1.
int indexOfName(const ViChar* const table[], int count, const std::string& name);
std::string namesOf(const ViChar* const table[], int count);  // "a, b, c" for messages

}  // namespace rx4160
