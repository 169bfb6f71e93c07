// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The measurement functions of the RX4160A and their fixed data: the discrete ranges with their
// overload limits and reading FIFO scale codes, and the integration times.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "sim/rx4160.h"

namespace sim::rx4160 {

using Function = Rx4160Controls::Function;
using Channel = Rx4160Controls::Channel;
inline constexpr std::size_t kFunctionCount = 6;

// Functions of one quantity share auto ranging, the integration time and the range-change delay:
// AC and DC voltage, AC and DC current, two- and four-wire resistance.
enum class Quantity { Resistance, Voltage, Current };
inline constexpr std::size_t kQuantityCount = 3;

struct RangeInfo {
    double range;          // full scale
    double overloadLimit;  // readings beyond it are overloads
    int scaleCode;         // how the reading FIFO encodes readings of this range
};

struct FunctionInfo {
    std::string_view name;  // as FUNC? and CONF? answer it
    Quantity quantity;
    bool ac;
    bool bipolar;  // readings may be negative
    std::span<const RangeInfo> ranges;
    double autoTriggerDelay;  // seconds, with TRIG:DEL:AUTO ON
    double autoRangeDelay;    // seconds, with RANG:DEL:AUTO ON
};

const FunctionInfo& functionInfo(Function function);
Quantity quantityOf(Function function);
inline std::size_t index(Function function) { return static_cast<std::size_t>(function); }
inline std::size_t index(Quantity quantity) { return static_cast<std::size_t>(quantity); }

// The index of the smallest range whose full scale is at least |value|, or the top range: the
// range a requested value is taken up to, and the range auto ranging picks for an input.
std::size_t rangeIndexFor(Function function, double value);

// Integration times: NPLC 0.03, 0.1, 1, 10, 100 power-line cycles. The apertures they mean at
// 50 and 60 Hz are kept as the instrument reports them; the shortest is 0.5 ms at either
// frequency.
inline constexpr std::size_t kIntegrationCount = 5;
inline constexpr std::array<double, kIntegrationCount> kNplc = {0.03, 0.1, 1, 10, 100};
inline constexpr std::array<double, kIntegrationCount> kAperture50Hz = {0.0005, 0.002, 0.02, 0.2,
                                                                        2.0};
inline constexpr std::array<double, kIntegrationCount> kAperture60Hz = {
    0.0005, 0.001666667, 0.01666667, 0.1666667, 1.666667};
// Resolution as a fraction of the range for each integration time (about 6.5 digits at 100 NPLC).
inline constexpr std::array<double, kIntegrationCount> kResolutionOfRange = {1e-4, 1e-5, 3e-6, 1e-6,
                                                                             3e-7};
inline constexpr std::size_t kDefaultIntegration = 2;  // 1 NPLC

// The aperture of integration setting `i` at `lineFrequency` (400 Hz integrates as 50 Hz).
double apertureOf(std::size_t i, int lineFrequency);
// The resolution of integration setting `i` on a range.
double resolutionOf(std::size_t i, double range);

}  // namespace sim::rx4160
