// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/calibration.h"

namespace sim::rx4160 {

bool Calibration::unsecure(std::string_view code) {
    // Compares every character whatever the first difference, so the time taken tells nothing.
    const std::string& expected = memory_.securityCode;
    unsigned difference = code.size() == expected.size() ? 0u : 1u;
    for (std::size_t i = 0; i < code.size(); ++i) {
        difference |= static_cast<unsigned char>(code[i]) ^
                      static_cast<unsigned char>(i < expected.size() ? expected[i] : 0);
    }
    if (difference != 0) return false;
    memory_.secured = false;
    return true;
}

bool Calibration::setCode(std::string_view code) {
    if (code.empty() || code.size() > kMaxCodeLength) return false;
    memory_.securityCode = std::string(code);
    return true;
}

void Calibration::store() {
    memory_.stored = memory_.working;
    ++memory_.calibrationCount;
}

double Calibration::convert(Function function, std::size_t range, double signal) const {
    const ConversionConstants& c = memory_.working.constants[index(function)][range];
    double reading = signal * c.gain + c.offset;
    if (function == Function::VoltageDc) reading -= memory_.working.zero[range];
    return reading;
}

}  // namespace sim::rx4160
