// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Strict conversions of command-line and file text: the whole text, within limits, or false.

#include <string>

namespace rx4160 {

bool parseInteger(const std::string& text, long min, long max, long& value);
bool parseReal(const std::string& text, double min, double max, double& value);
// Ten significant digits: what the instrument answers, and enough to read back exactly.
std::string formatReal(double value);

}  // namespace rx4160
