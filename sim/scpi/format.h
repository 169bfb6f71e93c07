// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Response data formats (IEEE 488.2, chapter 8).

#include <string>
#include <string_view>

namespace sim::scpi {

// NR1: an integer without a plus sign.
std::string formatInteger(long long value);
// NR3 with ten significant digits ("+1.234567000E+00"): every value that was sent with up to ten
// significant digits reads back exactly.
std::string formatReal(double value);
std::string formatBoolean(bool value);
// String response data: the text in double quotes, inner double quotes doubled.
std::string quoted(std::string_view text);

}  // namespace sim::scpi
