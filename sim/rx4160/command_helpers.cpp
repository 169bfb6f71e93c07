// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/command_helpers.h"

#include <string_view>
#include <vector>

namespace sim::rx4160 {
namespace {

// In the order of Function.
constexpr std::string_view kFunctionPaths[kFunctionCount] = {
    "FRESistance", "RESistance", "VOLTage:AC", "VOLTage[:DC]", "CURRent:AC", "CURRent[:DC]",
};

const char* unitOf(Function function) {
    switch (quantityOf(function)) {
        case Quantity::Voltage: return "V";
        case Quantity::Current: return "A";
        case Quantity::Resistance: break;
    }
    return "OHM";
}

}  // namespace

std::string functionPath(Function function) { return std::string(kFunctionPaths[index(function)]); }

scpi::NumericSpec rangeSpec(Function function) {
    std::vector<double> ranges;
    for (const RangeInfo& range : functionInfo(function).ranges) ranges.push_back(range.range);
    scpi::NumericSpec spec;
    spec.min = 0;
    spec.max = ranges.back();
    spec.minKeyword = ranges.front();
    spec.def = ranges.back();
    spec.unit = unitOf(function);
    spec.steps = std::move(ranges);
    return spec;
}

}  // namespace sim::rx4160
