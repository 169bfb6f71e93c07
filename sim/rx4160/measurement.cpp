// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/measurement.h"

#include <algorithm>
#include <cmath>

#include "rx4160/reading_fifo.h"

namespace sim::rx4160 {

// Turns the present value of an input into one reading. measure() takes the range from
// rangeInUse(), adds noise, applies the calibration, tests for overload and only then rounds to
// quantum(). Each call draws from the one generator seeded here, so equal seeds repeat the noise
// only for the same sequence of calls.
Converter::Converter(std::uint64_t seed, double noisePpm) : random_(seed), noisePpm_(noisePpm) {}

std::size_t Converter::rangeInUse(const Settings& settings, const InputSignals& inputs,
                                  Function function) const {
    if (!settings.of(function).autoRange) return settings.range[rangeSlot(function)];
    return rangeIndexFor(function, inputs.of(settings.input, function));
}

double Converter::quantum(Function function, std::size_t range, std::size_t integration) {
    const RangeInfo& info = functionInfo(function).ranges[range];
    const double step = scaleCode(info.scaleCode).scale;
    // Takes at least one count: a resolution of 3e-5 with a FIFO step of 1e-5 gives 3 counts, with
    // a step of 1e-4 it rounds to 0 and is raised to 1.
    const double counts = std::max(1.0, std::round(resolutionOf(integration, info.range) / step));
    return counts * step;
}

Reading Converter::measure(const Settings& settings, const Calibration& calibration,
                           const InputSignals& inputs) {
    const Function function = settings.function;
    const FunctionInfo& info = functionInfo(function);
    const QuantitySettings& quantity = settings.of(function);
    Reading reading;
    reading.range = rangeInUse(settings, inputs, function);
    const RangeInfo& range = info.ranges[reading.range];
    reading.scaleCode = range.scaleCode;

    double signal = inputs.of(settings.input, function);
    if (info.ac) signal = std::fabs(signal);
    // At 2 ppm on a 10 V range this is 20 uV at 1 NPLC and 2 uV at 100 NPLC.
    const double sigma = noisePpm_ * 1e-6 * range.range / std::sqrt(kNplc[quantity.integration]);
    signal += sigma * normal_(random_);
    double value = calibration.convert(function, reading.range, signal);
    // Noise or calibration can push a small input below zero.
    if (!info.bipolar) value = std::max(value, 0.0);

    if (value > range.overloadLimit) {
        reading.overload = 1;
        reading.value = range.overloadLimit;
        return reading;
    }
    if (value < -range.overloadLimit) {
        reading.overload = -1;
        reading.value = -range.overloadLimit;
        return reading;
    }
    const double step = quantum(function, reading.range, quantity.integration);
    reading.value = std::round(value / step) * step;
    return reading;
}

}  // namespace sim::rx4160
