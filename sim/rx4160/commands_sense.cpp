// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "rx4160/command_helpers.h"
#include "rx4160/commands.h"
#include "scpi/format.h"
#include "scpi/settings.h"

namespace sim::rx4160 {
namespace {

using scpi::Call;
using scpi::Choice;
using scpi::Command;
using scpi::Error;
using scpi::NumericSpec;

// The fastest integration time that gives `resolution` or better on `range`.
std::size_t integrationFor(double resolution, double range) {
    for (std::size_t i = 0; i < kIntegrationCount; ++i) {
        if (resolutionOf(i, range) <= resolution * (1 + 1e-9)) return i;
    }
    return kIntegrationCount - 1;
}

// A resolution parameter: a positive number, MIN (the finest), MAX (the coarsest) or DEF.
std::optional<std::size_t> resolutionParameter(Call& call, std::size_t i, double range) {
    if (call.isKeyword(i, "MINimum")) return kIntegrationCount - 1;
    if (call.isKeyword(i, "MAXimum")) return std::size_t{0};
    if (call.isKeyword(i, "DEFault")) return kDefaultIntegration;
    const NumericSpec spec = NumericSpec::between(1e-12, 1e12).withoutMinMax();
    const std::optional<double> value = call.number(i, spec);
    if (!value) return std::nullopt;
    return integrationFor(*value, range);
}

std::optional<Function> functionFromText(std::string_view text) {
    // The function name as a string parameter: the header path of one of the functions.
    std::string upper;
    for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!upper.empty() && upper.front() == ':') upper.erase(0, 1);
    std::vector<std::string> nodes;
    std::size_t start = 0;
    for (std::size_t colon; (colon = upper.find(':', start)) != std::string::npos;
         start = colon + 1) {
        nodes.push_back(upper.substr(start, colon - start));
    }
    nodes.push_back(upper.substr(start));
    const auto is = [&](std::size_t i, std::string_view keyword) {
        return i < nodes.size() && scpi::keywordMatches(keyword, nodes[i]);
    };
    if (nodes.size() == 1 && is(0, "FRESistance")) return Function::FourWireResistance;
    if (nodes.size() == 1 && is(0, "RESistance")) return Function::Resistance;
    for (const auto& [quantity, ac, dc] :
         {std::tuple{"VOLTage", Function::VoltageAc, Function::VoltageDc},
          std::tuple{"CURRent", Function::CurrentAc, Function::CurrentDc}}) {
        if (!is(0, quantity)) continue;
        if (nodes.size() == 1 || (nodes.size() == 2 && is(1, "DC"))) return dc;
        if (nodes.size() == 2 && is(1, "AC")) return ac;
    }
    return std::nullopt;
}

void addFunctionCommands(scpi::Engine& engine, Model& model) {
    for (std::size_t f = 0; f < kFunctionCount; ++f) {
        const auto function = static_cast<Function>(f);
        engine.add({"[SENSe:]FUNCtion:" + functionPath(function),
                    [&model, function](Call&) { model.settings.function = function; }});
    }
    engine.add({"[SENSe:]FUNCtion",
                [&model](Call& call) {
                    const std::optional<std::string> text = call.data(0, 64);
                    if (!text) return;
                    const std::optional<Function> function = functionFromText(*text);
                    if (!function) {
                        call.fail(Error::IllegalParameterValue);
                        return;
                    }
                    model.settings.function = *function;
                },
                1, 1});
    engine.add({"[SENSe:]FUNCtion?", [&model](Call& call) {
                    call.reply(scpi::quoted(functionInfo(model.settings.function).name));
                }});
}

// CONFigure:<function> [<range>|AUTO|MIN|MAX|DEF [,<resolution>|MIN|MAX|DEF]]: the function with
// the given range (auto ranging without one) and resolution (1 NPLC without one), one reading
// per INIT from an immediate trigger, calculate and math off.
bool configure(Call& call, Model& model, Function function) {
    bool autoRange = true;
    std::size_t range = functionInfo(function).ranges.size() - 1;
    if (call.has(0) && !call.isKeyword(0, "AUTO") && !call.isKeyword(0, "DEFault")) {
        const std::optional<double> value = call.number(0, rangeSpec(function));
        if (!value) return false;
        autoRange = false;
        range = rangeIndexFor(function, *value);
    }
    Settings& settings = model.settings;
    const std::size_t rangeUsed =
        autoRange ? rangeIndexFor(function, model.inputs.of(settings.input, function)) : range;
    std::size_t integration = kDefaultIntegration;
    if (call.has(1)) {
        const std::optional<std::size_t> chosen =
            resolutionParameter(call, 1, functionInfo(function).ranges[rangeUsed].range);
        if (!chosen) return false;
        integration = *chosen;
    }
    model.abort();
    settings.function = function;
    settings.of(function).autoRange = autoRange;
    if (!autoRange) settings.range[rangeSlot(function)] = range;
    settings.of(function).integration = integration;
    settings.triggerSource = TriggerSource::Immediate;
    settings.triggerCount = 1;
    settings.triggerDelayAuto = true;
    settings.sampleCount = 1;
    settings.sampleSource = SampleSource::Immediate;
    settings.calcState = false;
    settings.mathState = false;
    model.processor.calculateChanged();
    return true;
}

void addConfigureCommands(scpi::Engine& engine, Model& model) {
    for (std::size_t f = 0; f < kFunctionCount; ++f) {
        const auto function = static_cast<Function>(f);
        engine.add({"CONFigure:" + functionPath(function),
                    [&model, function](Call& call) { configure(call, model, function); }, 0, 2});
        engine.add({"MEASure:" + functionPath(function) + "?",
                    [&model, function](Call& call) {
                        if (call.step == 0 && !configure(call, model, function)) return;
                        readMeasurement(call, model);
                    },
                    0, 2});
    }
    engine.add({"CONFigure?", [&model](Call& call) {
                    const Function function = model.settings.function;
                    call.reply(scpi::quoted(std::string(functionInfo(function).name) + " " +
                                            scpi::formatReal(model.range(function)) + "," +
                                            scpi::formatReal(model.resolution(function))));
                }});
}

// The auto-range setting of a function's quantity: ON, OFF, 1, 0 or ONCE (picks the range for
// the present input and leaves auto ranging off).
void addAutoRange(scpi::Engine& engine, const std::string& pattern, Model& model,
                  std::function<Function()> function) {
    engine.add({pattern,
                [&model, function](Call& call) {
                    const Function f = function();
                    QuantitySettings& quantity = model.settings.of(f);
                    if (call.isKeyword(0, "ONCE")) {
                        model.settings.range[rangeSlot(f)] =
                            rangeIndexFor(f, model.inputs.of(model.settings.input, f));
                        quantity.autoRange = false;
                        return;
                    }
                    if (const std::optional<bool> on = call.boolean(0)) quantity.autoRange = *on;
                },
                1, 1});
    engine.add({pattern + "?", [&model, function](Call& call) {
                    call.reply(scpi::formatBoolean(model.settings.of(function()).autoRange));
                }});
}

// A numeric setting of each measurement function, "[SENSe:]<function><pattern>" and its query;
// with `presentFunction` also "[SENSe:]<pattern without its colon>" for the function in use
// (only for a setting whose spec is the same for every function).
struct FunctionSetting {
    std::string_view pattern;
    NumericSpec (*spec)(Function);
    double (*get)(const Model&, Function);
    void (*set)(Model&, Function, double);
    bool presentFunction = false;
};

// The same for an ON|OFF setting.
struct FunctionSwitch {
    std::string_view pattern;
    bool (*get)(const Model&, Function);
    void (*set)(Model&, Function, bool);
    bool presentFunction = false;
};

// The integration time for an aperture of `wanted` seconds: the first whose aperture at the
// present line frequency is not shorter, or the longest. An aperture written with six
// significant digits (0.166667 for 0.1666667) is that aperture, not the next.
std::size_t apertureIndex(const Model& model, double wanted) {
    const int line = model.calibration.lineFrequency();
    std::size_t i = 0;
    while (i + 1 < kIntegrationCount && apertureOf(i, line) < wanted * (1 - 4e-6)) ++i;
    return i;
}

const FunctionSetting kFunctionSettings[] = {
    // A fixed range ends auto ranging.
    {":RANGe[:UPPer]", rangeSpec, [](const Model& m, Function f) { return m.range(f); },
     [](Model& m, Function f, double range) {
         m.settings.range[rangeSlot(f)] = rangeIndexFor(f, range);
         m.settings.of(f).autoRange = false;
     }},
    // The range-change delay, shared by the functions of a quantity.
    {":RANGe:DELay",
     [](Function) { return NumericSpec::between(1e-6, 2000).withDefault(0.0005).withUnit("S"); },
     [](const Model& m, Function f) { return m.rangeDelay(f); },
     [](Model& m, Function f, double seconds) {
         m.settings.of(f).rangeDelay = seconds;
         m.settings.of(f).rangeDelayAuto = false;
     },
     true},
    // Integration time in power line cycles, taken up to the next the converter offers.
    {":NPLCycles",
     [](Function) {
         return NumericSpec::between(kNplc.front(), kNplc.back())
             .withDefault(kNplc[kDefaultIntegration])
             .withSteps({kNplc.begin(), kNplc.end()});
     },
     [](const Model& m, Function f) { return kNplc[m.settings.of(f).integration]; },
     [](Model& m, Function f, double nplc) {
         std::size_t i = 0;
         while (kNplc[i] < nplc) ++i;
         m.settings.of(f).integration = i;
     }},
    // Integration time in seconds, taken up to the next the line frequency allows.
    {":APERture",
     [](Function) {
         return NumericSpec::between(kAperture60Hz.front(), kAperture50Hz.back())
             .withDefault(kAperture60Hz[kDefaultIntegration])
             .withUnit("S");
     },
     [](const Model& m, Function f) { return m.aperture(f); },
     [](Model& m, Function f, double seconds) {
         m.settings.of(f).integration = apertureIndex(m, seconds);
     }},
};

const FunctionSwitch kFunctionSwitches[] = {
    {":RANGe:DELay:AUTO",
     [](const Model& m, Function f) { return m.settings.of(f).rangeDelayAuto; },
     [](Model& m, Function f, bool on) { m.settings.of(f).rangeDelayAuto = on; }, true},
};

// Adds a row for the function `which` names when the command runs.
void addFunctionSetting(scpi::Engine& engine, Model& model, const FunctionSetting& row,
                        const std::string& pattern, std::function<Function()> which) {
    scpi::addNumericSetting(
        engine, {pattern, row.spec(which()),
                 [&model, &row, which](Call&) { return row.get(model, which()); },
                 [&model, &row, which](Call&, double value) { row.set(model, which(), value); }});
}

void addFunctionSwitch(scpi::Engine& engine, Model& model, const FunctionSwitch& row,
                       const std::string& pattern, std::function<Function()> which) {
    scpi::addBooleanSetting(
        engine, pattern, [&model, &row, which](Call&) { return row.get(model, which()); },
        [&model, &row, which](Call&, bool on) { row.set(model, which(), on); });
}

void addResolution(scpi::Engine& engine, const std::string& pattern, Model& model,
                   Function function) {
    engine.add({pattern,
                [&model, function](Call& call) {
                    if (const auto integration =
                            resolutionParameter(call, 0, model.range(function))) {
                        model.settings.of(function).integration = *integration;
                    }
                },
                1, 1});
    engine.add({pattern + "?", [&model, function](Call& call) {
                    call.reply(scpi::formatReal(model.resolution(function)));
                }});
}

void addFunctionSettings(scpi::Engine& engine, Model& model, Function function) {
    const std::string prefix = "[SENSe:]" + functionPath(function);
    const auto fixed = [function] { return function; };
    for (const FunctionSetting& row : kFunctionSettings)
        addFunctionSetting(engine, model, row, prefix + std::string(row.pattern), fixed);
    for (const FunctionSwitch& row : kFunctionSwitches)
        addFunctionSwitch(engine, model, row, prefix + std::string(row.pattern), fixed);
    addAutoRange(engine, prefix + ":RANGe:AUTO", model, fixed);
    addResolution(engine, prefix + ":RESolution", model, function);
    if (functionInfo(function).ac) {
        // AC resolution is also addressed with AC after the keyword ("VOLT:RES:AC").
        const std::string quantity = function == Function::VoltageAc ? "VOLTage" : "CURRent";
        addResolution(engine, "[SENSe:]" + quantity + ":RESolution:AC", model, function);
    }
}

// The detector bandwidth, kept as sent, under either of its two headers.
const NumericRow kInputNumbers[] = {
    {"[SENSe:]BANDwidth:DETector", NumericSpec::between(1, 1510000).withDefault(20).withUnit("HZ"),
     [](const Model& m) { return m.settings.bandwidth; },
     [](Model& m, double hertz) { m.settings.bandwidth = hertz; }},
    {"[SENSe:]DETector:BANDwidth", NumericSpec::between(1, 1510000).withDefault(20).withUnit("HZ"),
     [](const Model& m) { return m.settings.bandwidth; },
     [](Model& m, double hertz) { m.settings.bandwidth = hertz; }},
};

const ChoiceRow kInputChoices[] = {
    {"INPut:SOURce",
     {{"A", static_cast<int>(Channel::A)}, {"B", static_cast<int>(Channel::B)}},
     [](const Model& m) { return static_cast<int>(m.settings.input); },
     [](Model& m, int channel) { m.settings.input = static_cast<Channel>(channel); }},
    {"FORMat:OVERflow",
     {{"NONE", static_cast<int>(OverflowFormat::None)},
      {"BIPolar", static_cast<int>(OverflowFormat::Bipolar)},
      {"UNIPolar", static_cast<int>(OverflowFormat::Unipolar)}},
     [](const Model& m) { return static_cast<int>(m.settings.overflow); },
     [](Model& m, int format) { m.settings.overflow = static_cast<OverflowFormat>(format); }},
};

void addInputCommands(scpi::Engine& engine, Model& model) {
    const auto present = [&model] { return model.settings.function; };
    addAutoRange(engine, "[SENSe:]RANGe:AUTO", model, present);
    // The settings that also address the function in use, without a function in the header.
    const auto presentPattern = [](std::string_view row) {
        return "[SENSe:]" + std::string(row.substr(1));
    };
    for (const FunctionSetting& row : kFunctionSettings) {
        if (row.presentFunction)
            addFunctionSetting(engine, model, row, presentPattern(row.pattern), present);
    }
    for (const FunctionSwitch& row : kFunctionSwitches) {
        if (row.presentFunction)
            addFunctionSwitch(engine, model, row, presentPattern(row.pattern), present);
    }
    addSettings(engine, model, kInputNumbers);
    addSettings(engine, model, kInputChoices);
}

}  // namespace

void addSenseCommands(scpi::Engine& engine, Model& model) {
    addFunctionCommands(engine, model);
    addConfigureCommands(engine, model);
    for (std::size_t f = 0; f < kFunctionCount; ++f)
        addFunctionSettings(engine, model, static_cast<Function>(f));
    addInputCommands(engine, model);
}

}  // namespace sim::rx4160
