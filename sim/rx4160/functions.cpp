// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/functions.h"

#include <cmath>

namespace sim::rx4160 {
namespace {

// The voltage ranges read to 120 % of full scale, except 300 V, which stops where the FIFO's
// scale code does.
constexpr RangeInfo kVoltDcRanges[] = {
    {0.1, 0.12, 1}, {1, 1.2, 2}, {10, 12, 3}, {100, 120, 4}, {300, 310, 5}};
// Rows in each table must rise by range, because rangeIndexFor takes the first that fits. The
// third number differs in every row of all six tables, so a new row needs an unused one.
constexpr RangeInfo kVoltAcRanges[] = {
    {0.1, 0.12, 6}, {1, 1.2, 7}, {10, 12, 8}, {100, 120, 9}, {300, 360, 10}};
constexpr RangeInfo kCurrDcRanges[] = {{0.01, 0.012, 26}, {0.1, 0.12, 27}, {1, 1.2, 28}};
constexpr RangeInfo kCurrAcRanges[] = {{0.01, 0.012, 29}, {0.1, 0.12, 30}, {1, 1.2, 31}};
constexpr RangeInfo kResRanges[] = {{20, 24, 11},     {200, 240, 12},   {2e3, 2.4e3, 13},
                                    {2e4, 2.4e4, 14}, {2e5, 2.4e5, 15}, {2e6, 2.4e6, 16},
                                    {2e7, 2.4e7, 17}};
// Same ranges as kResRanges, but kept apart because the third numbers differ.
constexpr RangeInfo kFresRanges[] = {{20, 24, 18},     {200, 240, 19},   {2e3, 2.4e3, 20},
                                     {2e4, 2.4e4, 21}, {2e5, 2.4e5, 22}, {2e6, 2.4e6, 23},
                                     {2e7, 2.4e7, 24}};

// In the order of Function.
constexpr FunctionInfo kFunctions[kFunctionCount] = {
    {"FRES", Quantity::Resistance, false, false, kFresRanges, 0.0015, 0.0005},
    {"RES", Quantity::Resistance, false, false, kResRanges, 0.0015, 0.0005},
    {"VOLT:AC", Quantity::Voltage, true, false, kVoltAcRanges, 0.05, 0.02},
    {"VOLT", Quantity::Voltage, false, true, kVoltDcRanges, 0.0015, 0.0005},
    {"CURR:AC", Quantity::Current, true, false, kCurrAcRanges, 0.05, 0.02},
    {"CURR", Quantity::Current, false, true, kCurrDcRanges, 0.0015, 0.0005},
};

}  // namespace

// The function's index picks the row, so reordering Function without kFunctions would give wrong
// data. The reference is to a constant and stays valid.
const FunctionInfo& functionInfo(Function function) { return kFunctions[index(function)]; }

Quantity quantityOf(Function function) { return functionInfo(function).quantity; }

// Compares the size of the value with the nominal range, not with the 120 % limit. For DC volts,
// -5 gives index 2 (10 V), and 1.1 also gives 2, although the 1 V range reads to 1.2.
std::size_t rangeIndexFor(Function function, double value) {
    const std::span<const RangeInfo> ranges = functionInfo(function).ranges;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // The small tolerance keeps a value equal to a range, but for rounding, on that range.
        if (std::fabs(value) <= ranges[i].range * (1 + 1e-12)) return i;
    }
    // Larger values get the highest range: 500 V DC gives index 4.
    return ranges.size() - 1;
}

// Any line frequency other than 60 uses the 50 Hz table.
double apertureOf(std::size_t i, int lineFrequency) {
    return lineFrequency == 60 ? kAperture60Hz[i] : kAperture50Hz[i];
}

double resolutionOf(std::size_t i, double range) { return kResolutionOfRange[i] * range; }

}  // namespace sim::rx4160
