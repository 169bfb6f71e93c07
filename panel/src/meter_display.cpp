// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "meter_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "uut_record.h"

namespace {

// The instrument's reading for an input beyond the range.
constexpr double kOverloadValue = 9.9e37;

struct Prefix {
    double scale;
    const char* symbol;
};

// Largest first: the first whose scale the magnitude reaches.
constexpr Prefix kPrefixes[] = {{1e6, "M"},  {1e3, "k"},  {1.0, ""},
                                {1e-3, "m"}, {1e-6, "µ"}, {1e-9, "n"}};

struct FunctionUnit {
    const char* unit;  // the unit with its prefix in front
    const char* kind;  // after it: " DC", " AC" or nothing
    bool signedReading;
};

// Indexed by the measurement function.
constexpr FunctionUnit kFunctionUnits[] = {{"Ω", "", false},    {"Ω", "", false},
                                           {"V", " AC", false}, {"V", " DC", true},
                                           {"A", " AC", false}, {"A", " DC", true}};

// Digits by integration time: 6½ from one power-line cycle, 5½ from a fifth of one, 4½ below.
struct DigitStep {
    double fromNplc;
    int digits;
};
constexpr DigitStep kDigitSteps[] = {{1.0, 7}, {0.2, 6}, {0.0, 5}};

const Prefix& prefixFor(double magnitude) {
    for (const Prefix& p : kPrefixes) {
        if (magnitude >= p.scale * (1 - 1e-9)) return p;
    }
    return kPrefixes[std::size(kPrefixes) - 1];
}

const FunctionUnit& unitOf(ViInt16 function) {
    if (function < kprx4160_FUNC_MIN || function > kprx4160_FUNC_MAX)
        return kFunctionUnits[kprx4160_FUNC_VOLT_DC];
    return kFunctionUnits[function];
}

// "10 V", "200 kΩ", "100 mV".
std::string rangeName(double range, const FunctionUnit& unit) {
    const Prefix& p = prefixFor(std::fabs(range));
    char text[64];
    std::snprintf(text, sizeof text, "%g %s%s", range / p.scale, p.symbol, unit.unit);
    return text;
}

int integerDigits(double scaledRange) {
    int digits = 1;
    for (double limit = 10.0; scaledRange >= limit * (1 - 1e-9) && digits < 4; limit *= 10.0)
        ++digits;
    return digits;
}

// Decimals the resolution asks for at `scale`; large when it asks for none.
int resolutionDecimals(double resolution, double scale) {
    if (!(resolution > 0.0) || !std::isfinite(resolution)) return 99;
    return std::max(0, static_cast<int>(std::ceil(-std::log10(resolution / scale) - 1e-9)));
}

std::string fixed(double value, int decimals, bool withPlus) {
    char text[64];
    std::snprintf(text, sizeof text, withPlus ? "%+.*f" : "%.*f", decimals, value);
    return text;
}

}  // namespace

int meterDigits(double nplc) {
    for (const DigitStep& step : kDigitSteps) {
        if (nplc >= step.fromNplc) return step.digits;
    }
    return kDigitSteps[std::size(kDigitSteps) - 1].digits;
}

MeterSettings meterSettings(const UutRecord& uut) {
    MeterSettings s;
    s.function = uut.function;
    s.range = uut.range;
    s.autoRange = uut.autoRange != 0;
    s.nplc = uut.nplc;
    s.resolution = uut.resolution;
    s.math = uut.mathState != 0;
    return s;
}

MeterText meterText(double reading, const MeterSettings& settings, bool overloaded) {
    const FunctionUnit& unit = unitOf(settings.function);
    MeterText out;
    const bool validRange = settings.range > 0.0 && std::isfinite(settings.range);
    if (validRange) {
        out.range = settings.autoRange ? "Auto: " + rangeName(settings.range, unit)
                                       : rangeName(settings.range, unit) + " range";
    }
    const int digits = meterDigits(settings.nplc);

    if (overloaded || std::isnan(reading) || std::fabs(reading) >= kOverloadValue) {
        out.value = reading < 0 ? "-OVLD" : "OVLD";
        out.unit = settings.math ? "MX+B" : std::string(unit.unit) + unit.kind;
        return out;
    }

    if (settings.math || !validRange) {
        // A math result has a scale of its own: its prefix and digits follow its magnitude.
        const Prefix& p = prefixFor(std::fabs(reading));
        const int decimals = std::max(0, digits - integerDigits(std::fabs(reading) / p.scale));
        out.value = fixed(reading / p.scale, decimals, reading < 0 || unit.signedReading);
        out.unit = settings.math ? std::string(p.symbol) + (*p.symbol != '\0' ? " " : "") + "MX+B"
                                 : std::string(p.symbol) + unit.unit + unit.kind;
        return out;
    }

    const Prefix& p = prefixFor(settings.range);
    const int decimals = std::clamp(std::min(digits - integerDigits(settings.range / p.scale),
                                             resolutionDecimals(settings.resolution, p.scale)),
                                    0, 9);
    out.value = fixed(reading / p.scale, decimals, unit.signedReading);
    out.unit = std::string(p.symbol) + unit.unit + unit.kind;
    return out;
}
