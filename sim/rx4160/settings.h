// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The RX4160A's settings: the volatile ones that *RST restores, with their reset values, and the
// non-volatile memory (calibration, line frequency, security, manufacturing-test values) that
// survives *RST.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rx4160/functions.h"

namespace sim::rx4160 {

// Trigger sources in the order the instrument lists them; TTLT0 to TTLT7 follow Immediate.
enum class TriggerSource {
    Bus,
    External,
    Hold,
    Immediate,
    Ttl0,
    Ttl1,
    Ttl2,
    Ttl3,
    Ttl4,
    Ttl5,
    Ttl6,
    Ttl7
};
inline int ttlLineOf(TriggerSource source) {
    return static_cast<int>(source) - static_cast<int>(TriggerSource::Ttl0);
}

enum class Slope { Negative, Positive };
enum class SampleSource { Immediate, Timer };
enum class TraceFeed { Off, Register };
enum class CalcFunction { Average, Limit, Null };
// How an overload reading is reported: NONE clips it to the range's overload limit, BIP gives
// +9.9E37 or -9.9E37 by its sign, UNIP gives +9.9E37 whatever its sign.
enum class OverflowFormat { None, Bipolar, Unipolar };

inline constexpr int kNoTtlLine = -1;
inline constexpr int kTtlLines = 8;

struct QuantitySettings {
    bool autoRange = true;
    std::size_t integration = kDefaultIntegration;
    bool rangeDelayAuto = true;
    double rangeDelay = 0.0005;  // seconds, used while rangeDelayAuto is off
};

// Two- and four-wire resistance measure on the same ranges: both keep their range here.
inline std::size_t rangeSlot(Function function) {
    return index(function == Function::FourWireResistance ? Function::Resistance : function);
}

struct Settings {
    Function function = Function::VoltageDc;
    std::array<std::size_t, kFunctionCount>
        range{};  // by rangeSlot(): index into the function's ranges
    std::array<QuantitySettings, kQuantityCount> quantity{};
    double bandwidth = 20;  // AC detector bandwidth, Hz
    Channel input = Channel::A;
    OverflowFormat overflow = OverflowFormat::Bipolar;

    TriggerSource triggerSource = TriggerSource::Immediate;
    long long triggerCount = 1;
    bool triggerDelayAuto = true;
    double triggerDelay = 1e-6;  // seconds, used while triggerDelayAuto is off
    Slope triggerSlope = Slope::Negative;
    bool triggerBuffer = false;
    long long sampleCount = 1;
    SampleSource sampleSource = SampleSource::Immediate;
    double sampleTimer = 0.001;  // seconds between sample starts with SAMP:SOUR TIM
    std::array<bool, kTtlLines> ttlOutput{};
    Slope outputPolarity = Slope::Negative;
    TraceFeed traceFeed = TraceFeed::Off;

    bool calcState = false;
    CalcFunction calcFunction = CalcFunction::Null;
    double lowerLimit = 0;
    double upperLimit = 0;
    int lowerLimitTtl = kNoTtlLine;
    int upperLimitTtl = kNoTtlLine;
    double nullOffset = 0;
    bool noRead = false;

    bool mathState = false;
    double mathFactor = 1;
    double mathOffset = 0;

    Settings();  // every fixed range starts on its function's top range
    const QuantitySettings& of(Function f) const { return quantity[index(quantityOf(f))]; }
    QuantitySettings& of(Function f) { return quantity[index(quantityOf(f))]; }
};

// Conversion constants of one function and range: reading = signal * gain + offset.
struct ConversionConstants {
    double gain = 1;
    double offset = 0;
};

struct CalibrationSet {
    std::array<std::vector<ConversionConstants>, kFunctionCount>
        constants;                 // per function and range
    std::array<double, 5> zero{};  // per DC voltage range: subtracted from its readings
    CalibrationSet();              // the default calibration
};

inline constexpr int kMfgTests = 36;         // MFGTEST 0 to 35
inline constexpr int kMfgTableEntries = 16;  // tests 10, 11 and 12 take an entry index

struct NonVolatile {
    CalibrationSet working;  // the constants in use
    CalibrationSet stored;   // what CAL:STOR saved last
    long long calibrationCount = 0;
    int lineFrequency = 60;
    bool secured = true;
    std::string securityCode;
    std::array<double, kMfgTests> mfg{};
    std::array<std::array<long long, kMfgTableEntries>, 3> mfgTables{};  // tests 10, 11, 12
};

}  // namespace sim::rx4160
