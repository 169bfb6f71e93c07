// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rx4160 {

// Converts whole texts to numbers within limits, writing value only on success so that callers can
// preset a default, and formats numbers back to text.
bool parseInteger(const std::string& text, long min, long max, long& value) {
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it. "12x" converts to 12, yet leaves end on
    // the x and is refused.
    errno = 0;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < min || parsed > max) return false;
    value = parsed;
    return true;
}

bool parseReal(const std::string& text, double min, double max, double& value) {
    if (text.empty() || text.find_first_of(" \t\n") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text.c_str(), &end);
    // strtod accepts "nan", which would slip through both range comparisons, so isfinite is
    // needed.
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < min || parsed > max) {
        return false;
    }
    value = parsed;
    return true;
}

std::string formatReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

}  // namespace rx4160
