// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/command_helpers.h"

#include <string_view>
#include <vector>

#include "scpi/settings.h"

namespace sim::rx4160 {
namespace {

// In the order of Function.
constexpr std::string_view kFunctionPaths[kFunctionCount] = {
    "FRESistance", "RESistance", "VOLTage:AC", "VOLTage[:DC]", "CURRent:AC", "CURRent[:DC]",
};

// Resistance leaves the switch by `break`, so the last return serves it and every path returns a
// unit.
const char* unitOf(Function function) {
    switch (quantityOf(function)) {
        case Quantity::Voltage: return "V";
        case Quantity::Current: return "A";
        case Quantity::Resistance: break;
    }
    return "OHM";
}

}  // namespace

// The table is read by index, so a new or moved Function value needs the same change in
// kFunctionPaths.
std::string functionPath(Function function) { return std::string(kFunctionPaths[index(function)]); }

// Takes the first range as the smallest and the last as the largest, so the function's list must
// be ascending and not empty.
scpi::NumericSpec rangeSpec(Function function) {
    std::vector<double> ranges;
    for (const RangeInfo& range : functionInfo(function).ranges) ranges.push_back(range.range);
    scpi::NumericSpec spec;
    spec.min = 0;
    spec.max = ranges.back();
    // 0 is accepted as a number, but the word MIN must name a real range.
    spec.minKeyword = ranges.front();
    spec.def = ranges.back();
    spec.unit = unitOf(function);
    // Moved last, because front() and back() above still read the vector.
    spec.steps = std::move(ranges);
    return spec;
}

// The handlers keep a reference to the row, so the array behind `rows` must live as long as the
// engine can call them; a temporary array would leave them dangling.
void addSettings(scpi::Engine& engine, Model& model, std::span<const NumericRow> rows) {
    for (const NumericRow& row : rows) {
        scpi::addNumericSetting(
            engine, {std::string(row.pattern), row.spec,
                     [&model, &row](scpi::Call&) { return row.get(model); },
                     [&model, &row](scpi::Call&, double value) { row.set(model, value); }});
    }
}

// Holds references to the rows, with the same lifetime rule as the numeric rows.
void addSettings(scpi::Engine& engine, Model& model, std::span<const SwitchRow> rows) {
    for (const SwitchRow& row : rows) {
        scpi::addBooleanSetting(
            engine, std::string(row.pattern),
            [&model, &row](scpi::Call&) { return row.get(model); },
            [&model, &row](scpi::Call&, bool on) { row.set(model, on); });
    }
}

// The getters and setters refer to the rows later, so these too must outlive the engine's
// handlers.
void addSettings(scpi::Engine& engine, Model& model, std::span<const ChoiceRow> rows) {
    for (const ChoiceRow& row : rows) {
        scpi::addChoiceSetting(
            engine, std::string(row.pattern), row.choices,
            [&model, &row](scpi::Call&) { return row.get(model); },
            [&model, &row](scpi::Call&, int value) { row.set(model, value); });
    }
}

}  // namespace sim::rx4160
