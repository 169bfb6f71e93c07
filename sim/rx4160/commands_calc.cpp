// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <functional>
#include <optional>
#include <string>

#include "rx4160/command_helpers.h"
#include "rx4160/commands.h"
#include "scpi/format.h"
#include "scpi/settings.h"

namespace sim::rx4160 {
namespace {

using scpi::Call;
using scpi::Error;
using scpi::NumericSpec;

// Limits, offsets and factors the instrument takes.
const NumericSpec kValueSpec = NumericSpec::between(-1e15, 1e15).withDefault(0);

// "<pattern> <value>|LAST|MIN|MAX|DEF" and its query: LAST takes the last value that entered
// the stage the setting belongs to.
void addValueOrLast(scpi::Engine& engine, const std::string& pattern, NumericSpec spec,
                    std::function<double&()> value, std::function<std::optional<double>()> last) {
    // Both handlers keep their own copies of the callables, so the setting and the last reading
    // are looked up when a command runs, not when it is registered.
    engine.add({pattern,
                [value, last, spec](Call& call) {
                    // LAST is tested before the parameter is read as a number, since the spec
                    // describes only numeric values.
                    if (!call.isKeyword(0, "LAST")) {
                        // A parameter that yields no number leaves the setting as it was.
                        if (const std::optional<double> v = call.number(0, spec)) value() = *v;
                        return;
                    }
                    // An empty optional means that nothing has entered the stage yet. The command
                    // then fails and the old value stays, so a missing reading is never stored as
                    // 0.
                    const std::optional<double> reading = last();
                    if (!reading) {
                        call.fail(Error::DataCorruptOrStale, "no reading yet");
                        return;
                    }
                    value() = *reading;
                },
                1, 1});
    engine.add({pattern + "?",
                [value, spec](Call& call) {
                    // Without a parameter the query answers the setting. With one it answers the
                    // matching limit from the spec and leaves the setting alone.
                    if (!call.has(0)) {
                        call.reply(scpi::formatReal(value()));
                    } else if (const std::optional<double> limit = call.limitKeyword(0, spec)) {
                        call.reply(scpi::formatReal(*limit));
                    } else {
                        call.fail(Error::IllegalParameterValue);
                    }
                },
                0, 1});
}

// "<pattern> 0..7|OFF" and the query answering the line or OFF.
void addLimitLine(scpi::Engine& engine, const std::string& pattern, std::function<int&()> line) {
    engine.add({pattern,
                [line](Call& call) {
                    if (call.isKeyword(0, "OFF")) {
                        line() = kNoTtlLine;
                        return;
                    }
                    // The upper bound is kTtlLines - 1 because lines count from 0. A number that
                    // is not accepted leaves the present line in place.
                    if (const std::optional<long long> n = call.integer(0, 0, kTtlLines - 1))
                        line() = static_cast<int>(*n);
                },
                1, 1});
    engine.add({pattern + "?", [line](Call& call) {
                    call.reply(line() == kNoTtlLine ? std::string("OFF")
                                                    : scpi::formatInteger(line()));
                }});
}

// A change of the calculate state or function starts the statistics afresh.
const SwitchRow kCalculateSwitches[] = {
    {"CALCulate:STATe", [](const Model& m) { return m.settings.calcState; },
     [](Model& m, bool on) {
         // The comparison has to come before the assignment, or it would never see a difference.
         // Sending ON while the state is already ON keeps the statistics gathered so far.
         if (on != m.settings.calcState) m.processor.calculateChanged();
         m.settings.calcState = on;
     }},
    {"CALCulate:NORead", [](const Model& m) { return m.settings.noRead; },
     [](Model& m, bool on) { m.settings.noRead = on; }},
    {"MATH[:STATe]", [](const Model& m) { return m.settings.mathState; },
     [](Model& m, bool on) { m.settings.mathState = on; }},
};

const ChoiceRow kCalculateChoices[] = {
    {"CALCulate:FUNCtion",
     {{"AVERage", static_cast<int>(CalcFunction::Average)},
      {"LIMit", static_cast<int>(CalcFunction::Limit)},
      {"NULL", static_cast<int>(CalcFunction::Null)}},
     [](const Model& m) { return static_cast<int>(m.settings.calcFunction); },
     [](Model& m, int function) {
         // Same guard as for the state: choosing AVERage again while it is in use does not restart
         // the average, but going from AVERage to LIMit does.
         if (static_cast<CalcFunction>(function) != m.settings.calcFunction)
             m.processor.calculateChanged();
         m.settings.calcFunction = static_cast<CalcFunction>(function);
     }},
};

// The handlers capture references to the settings and the processor inside the model, so the model
// must outlive their use by the engine.
void addCalculateSettings(scpi::Engine& engine, Model& model) {
    Settings& s = model.settings;
    ReadingProcessor& processor = model.processor;
    // Shared by both limits and the null offset: for these three, LAST means the value that last
    // entered the calculate stage, read afresh on each command.
    const auto lastCalcInput = [&processor] { return processor.lastCalcInput(); };
    addValueOrLast(
        engine, "CALCulate:LIMit:LOWer[:DATA]", kValueSpec,
        [&s]() -> double& { return s.lowerLimit; }, lastCalcInput);
    addValueOrLast(
        engine, "CALCulate:LIMit:UPPer[:DATA]", kValueSpec,
        [&s]() -> double& { return s.upperLimit; }, lastCalcInput);
    addValueOrLast(
        engine, "CALCulate:NULL:OFFSet", kValueSpec, [&s]() -> double& { return s.nullOffset; },
        lastCalcInput);
    addLimitLine(engine, "CALCulate:LIMit:LOWer:TTLTrg",
                 [&s]() -> int& { return s.lowerLimitTtl; });
    addLimitLine(engine, "CALCulate:LIMit:UPPer:TTLTrg",
                 [&s]() -> int& { return s.upperLimitTtl; });

    // The four statistics queries read the processor directly, so they answer its values at the
    // time of the query and change nothing.
    engine.add({"CALCulate:AVERage:COUNt?", [&processor](Call& call) {
                    call.reply(scpi::formatInteger(processor.averageCount()));
                }});
    engine.add({"CALCulate:AVERage:AVERage?",
                [&processor](Call& call) { call.reply(scpi::formatReal(processor.average())); }});
    engine.add({"CALCulate:AVERage:MAXimum?",
                [&processor](Call& call) { call.reply(scpi::formatReal(processor.maximum())); }});
    engine.add({"CALCulate:AVERage:MINimum?",
                [&processor](Call& call) { call.reply(scpi::formatReal(processor.minimum())); }});
}

void addMathSettings(scpi::Engine& engine, Model& model) {
    Settings& s = model.settings;
    ReadingProcessor& processor = model.processor;
    // Math has its own input value, so LAST here can differ from LAST in the calculate commands.
    const auto lastMathInput = [&processor] { return processor.lastMathInput(); };
    // A copy of the common spec, changed only in its default. A factor of 1 leaves a product
    // unchanged, as an offset of 0 does a sum; the range stays -1e15 to 1e15.
    NumericSpec factor = kValueSpec;
    factor.def = 1;
    addValueOrLast(
        engine, "MATH:FACTor", factor, [&s]() -> double& { return s.mathFactor; }, lastMathInput);
    addValueOrLast(
        engine, "MATH:OFFSet", kValueSpec, [&s]() -> double& { return s.mathOffset; },
        lastMathInput);
}

}  // namespace

// Settings that fit a table row are added from the tables. Those that take LAST or OFF, and the
// statistics queries, need handlers of their own.
void addCalculateCommands(scpi::Engine& engine, Model& model) {
    addSettings(engine, model, kCalculateSwitches);
    addSettings(engine, model, kCalculateChoices);
    addCalculateSettings(engine, model);
    addMathSettings(engine, model);
}

}  // namespace sim::rx4160
