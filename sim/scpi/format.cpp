// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "scpi/format.h"

#include <cstdio>

namespace sim::scpi {

std::string formatInteger(long long value) { return std::to_string(value); }

std::string formatReal(double value) {
    if (value == 0) value = 0;  // no "-0"
    char text[32];
    std::snprintf(text, sizeof text, "%+.9E", value);
    return text;
}

std::string formatBoolean(bool value) { return value ? "1" : "0"; }

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

}  // namespace sim::scpi
