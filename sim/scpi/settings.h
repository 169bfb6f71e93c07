// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Rows for plain settings: one call adds the command that sets a value and the query that
// answers it, so a setting needs no code of its own beyond reading and storing its value.

#include <functional>
#include <string>
#include <vector>

#include "scpi/call.h"
#include "scpi/engine.h"

namespace sim::scpi {

// "<pattern> <number>|MIN|MAX|DEF" and "<pattern>? [MIN|MAX|DEF]".
struct NumericSetting {
    std::string pattern;
    NumericSpec spec;
    std::function<double(Call&)> get;
    std::function<void(Call&, double)> set;  // may refuse with call.fail()
};
void addNumericSetting(Engine& engine, NumericSetting setting);

// "<pattern> ON|OFF|1|0" and "<pattern>?" answering 1 or 0.
void addBooleanSetting(Engine& engine, std::string pattern, std::function<bool(Call&)> get,
                       std::function<void(Call&, bool)> set);

// "<pattern> <keyword>" and "<pattern>?" answering the short form of the keyword in use.
void addChoiceSetting(Engine& engine, std::string pattern, std::vector<Choice> choices,
                      std::function<int(Call&)> get, std::function<void(Call&, int)> set);

}  // namespace sim::scpi
