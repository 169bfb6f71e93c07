// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Pieces the RX4160A's command files share.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rx4160/functions.h"
#include "rx4160/model.h"
#include "scpi/call.h"
#include "scpi/engine.h"

namespace sim::rx4160 {

// The header path of a function in pattern notation ("VOLTage[:DC]").
std::string functionPath(Function function);
// A range parameter of a function: anything up to its top range, taken up to the next range;
// MIN is the smallest range, MAX and DEF the largest.
scpi::NumericSpec rangeSpec(Function function);

// Rows of the instrument's plain settings: each adds "<pattern> <value>" and "<pattern>?".
// A number, MIN, MAX or DEF as `spec` takes it.
struct NumericRow {
    std::string_view pattern;
    scpi::NumericSpec spec;
    double (*get)(const Model&);
    void (*set)(Model&, double);
};
// ON, OFF, 1 or 0.
struct SwitchRow {
    std::string_view pattern;
    bool (*get)(const Model&);
    void (*set)(Model&, bool);
};
// One of `choices`; the query answers the short form.
struct ChoiceRow {
    std::string_view pattern;
    std::vector<scpi::Choice> choices;
    int (*get)(const Model&);
    void (*set)(Model&, int);
};

void addSettings(scpi::Engine& engine, Model& model, std::span<const NumericRow> rows);
void addSettings(scpi::Engine& engine, Model& model, std::span<const SwitchRow> rows);
void addSettings(scpi::Engine& engine, Model& model, std::span<const ChoiceRow> rows);

}  // namespace sim::rx4160
