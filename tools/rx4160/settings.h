// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Every setting of the instrument that the driver can set and query, as one table: its key in
// a configuration file, its kind, and how the driver sets and reads it. The table's order is
// the order in which a configuration is restored.

#include <string>
#include <vector>

#include <vpptype.h>

namespace rx4160 {

enum class Kind {
    Real,        // JSON number
    Bool,        // true / false
    Integer,     // whole JSON number
    Name,        // one of the driver's keyword texts, in lower case
    RealOrAuto,  // "auto" or a number
    Line,        // "off" or a TTL trigger line 0 to 7
};

struct Value {
    bool isAuto = false;  // RealOrAuto "auto", Line "off"
    double number = 0.0;  // the real, or the index, count, line or 0/1 of the other kinds
};

struct Family;

struct Setting {
    std::string key;
    Kind kind;
    const ViChar* const* names;  // Name: the driver's text table ...
    int nameCount;               // ... and its length
    // A derived setting follows from others (resolution and aperture from range, NPLC and line
    // frequency): it is saved for reference but neither restored nor verified.
    bool derived;
    ViStatus (*get)(ViSession, const Setting&, Value&);
    ViStatus (*set)(ViSession, const Setting&, const Value&);
    const Family* family = nullptr;  // the quantity of a per-quantity setting
};

const std::vector<Setting>& settings();
const Setting* findSetting(const std::string& key);

// True when a value read back is the one that was set: exact for the discrete kinds, within the
// ten significant digits the instrument answers for reals.
bool sameValue(const Setting& setting, const Value& a, const Value& b);

}  // namespace rx4160
