// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Calibration constants and calibration security, kept in the instrument's non-volatile memory.
// Which commands are refused while the instrument is secured is the command table's business;
// this class keeps the state and checks codes.

#include <cstddef>
#include <string>
#include <string_view>

#include "rx4160/settings.h"

namespace sim::rx4160 {

class Calibration {
  public:
    static constexpr std::size_t kMaxCodeLength = 12;

    explicit Calibration(NonVolatile& memory) : memory_(memory) {}

    bool secured() const { return memory_.secured; }
    // Unsecures when `code` is the security code; false (and still secured) otherwise.
    bool unsecure(std::string_view code);
    void secure() { memory_.secured = true; }
    // Takes a new code of 1 to kMaxCodeLength characters; false for any other length.
    bool setCode(std::string_view code);
    const std::string& code() const { return memory_.securityCode; }

    long long count() const { return memory_.calibrationCount; }
    // CAL:STOR: the constants in use become the stored ones; the count goes up.
    void store();
    // CAL:DEF: the default calibration (gain 1, offset 0, zero values 0) in use.
    void loadDefaults() { memory_.working = CalibrationSet(); }
    // CAL:RES: the stored constants in use again.
    void restoreStored() { memory_.working = memory_.stored; }

    ConversionConstants& constants(Function function, std::size_t range) {
        return memory_.working.constants[index(function)][range];
    }
    double zero(std::size_t dcVoltageRange) const { return memory_.working.zero[dcVoltageRange]; }
    void setZero(std::size_t dcVoltageRange, double value) {
        memory_.working.zero[dcVoltageRange] = value;
    }

    // The reading the converter gives for `signal` on a range with the constants in use.
    double convert(Function function, std::size_t range, double signal) const;

    int lineFrequency() const { return memory_.lineFrequency; }
    void setLineFrequency(int hertz) { memory_.lineFrequency = hertz; }

  private:
    NonVolatile& memory_;
};

}  // namespace sim::rx4160
