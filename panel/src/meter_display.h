// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A reading as a bench meter shows it: fixed-point digits whose count follows the range, the
// integration time and the resolution, an SI prefix chosen by the range, the sign, the unit, and
// the range beside it. The readings list and the saved data keep the full scientific form.

#include <string>

#include <kprx4160.h>

struct UutRecord;

// What decides the look of one reading.
struct MeterSettings {
    ViInt16 function = kprx4160_FUNC_VOLT_DC;
    ViReal64 range = 10.0;  // the range in force, also while auto-ranging
    bool autoRange = false;
    ViReal64 nplc = 1.0;
    ViReal64 resolution = 0.0;  // in the unit; 0: the digits follow the NPLC alone
    bool math = false;          // the reading is the math result m*x+b
};

struct MeterText {
    std::string value;  // "+1.234567", "-99.9980", "OVLD"
    std::string unit;   // "V DC", "kΩ", "mA AC", "MX+B"
    std::string range;  // "10 V range", "Auto: 200 kΩ"
};

// The settings of the record, as the last refresh read them.
MeterSettings meterSettings(const UutRecord& uut);

// `overloaded` is the reading's flag from a register read; a reading at the instrument's overload
// value (9.9E37 and above in magnitude) or one that is not a number is an overload too.
MeterText meterText(double reading, const MeterSettings& settings, bool overloaded = false);

// Digits the display shows at `nplc`, the half digit counted as one: 7 for 6½ digits.
int meterDigits(double nplc);
