// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/settings.h"

namespace sim::rx4160 {

Settings::Settings() {
    for (std::size_t f = 0; f < kFunctionCount; ++f) {
        range[f] = functionInfo(static_cast<Function>(f)).ranges.size() - 1;
    }
}

CalibrationSet::CalibrationSet() {
    for (std::size_t f = 0; f < kFunctionCount; ++f) {
        constants[f].resize(functionInfo(static_cast<Function>(f)).ranges.size());
    }
}

}  // namespace sim::rx4160
