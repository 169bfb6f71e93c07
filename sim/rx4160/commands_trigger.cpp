// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <string>

#include "rx4160/command_helpers.h"
#include "rx4160/commands.h"
#include "scpi/format.h"
#include "scpi/settings.h"

namespace sim::rx4160 {
namespace {

using scpi::Call;
using scpi::Choice;
using scpi::Error;
using scpi::NumericSpec;

constexpr long long kMaxCount = 16777215;
// The shortest trigger delay the instrument takes: one microsecond. The sample timer starts at 0,
// a sample as soon as the last one is done.
constexpr double kShortestDelay = 1e-6;
// Must be defined before kTriggerNumbers, which copies it: objects in one source file are
// initialised in the order they are written. Only whole counts are accepted, and a double holds
// each integer up to kMaxCount exactly, so the casts to long long in the setters lose nothing.
const NumericSpec kCountSpec = NumericSpec::between(1, kMaxCount).withDefault(1).whole();

std::vector<Choice> triggerSources() {
    std::vector<Choice> choices = {{"BUS", static_cast<int>(TriggerSource::Bus)},
                                   {"EXTernal", static_cast<int>(TriggerSource::External)},
                                   {"HOLD", static_cast<int>(TriggerSource::Hold)},
                                   {"IMMediate", static_cast<int>(TriggerSource::Immediate)}};
    // The names are indexed by line number. With a larger kTtlLines the last names would be empty;
    // with a smaller one the list would not compile.
    static constexpr std::string_view kTtl[kTtlLines] = {
        "TTLTrg0", "TTLTrg1", "TTLTrg2", "TTLTrg3", "TTLTrg4", "TTLTrg5", "TTLTrg6", "TTLTrg7"};
    for (int line = 0; line < kTtlLines; ++line) {
        choices.push_back({kTtl[line], static_cast<int>(TriggerSource::Ttl0) + line});
    }
    return choices;
}

// Used by both the trigger slope and the output polarity rows, and defined ahead of
// kTriggerChoices so that it is filled when the table copies it.
const std::vector<Choice> kSlopes = {{"NEGative", static_cast<int>(Slope::Negative)},
                                     {"POSitive", static_cast<int>(Slope::Positive)}};

// Answers the readings once the measurement is complete; waits while it runs.
void fetchReadings(Call& call, Model& model) {
    // Completion is tested first, so finished readings are answered without holding the call.
    if (model.measurementComplete()) {
        call.reply(model.processor.formatReadings(model.settings.overflow));
    } else if (model.initiated()) {
        // No reply is made yet. The handler is run again later, which is why readMeasurement keeps
        // its progress in call.step.
        call.hold();
    } else {
        // Nothing is running and nothing has finished, so waiting could go on for ever; the query
        // fails instead.
        call.fail(Error::DataCorruptOrStale, "no completed measurement");
    }
}

// The model decides whether a start or a trigger fits its present state. A refusal comes back as
// false and is turned into the matching SCPI error here.
void addMeasurementControl(scpi::Engine& engine, Model& model) {
    engine.add({"INITiate[:IMMediate]", [&model](Call& call) {
                    if (!model.initiate()) call.fail(Error::InitIgnored);
                }});
    engine.add({"ABORt", [&model](Call&) { model.abort(); }});
    engine.add({"TRIGger[:SEQuence][:IMMediate]", [&model](Call& call) {
                    if (!model.trigger(TriggerEvent::Immediate)) call.fail(Error::TriggerIgnored);
                }});
    engine.add({"FETCh?", [&model](Call& call) { fetchReadings(call, model); }});
    engine.add({"READ?", [&model](Call& call) { readMeasurement(call, model); }});
}

const NumericRow kTriggerNumbers[] = {
    {"TRIGger[:SEQuence]:COUNt", kCountSpec,
     [](const Model& m) { return static_cast<double>(m.settings.triggerCount); },
     [](Model& m, double count) { m.settings.triggerCount = static_cast<long long>(count); }},
    // The query answers the delay in use, the automatic one while that is on.
    {"TRIGger[:SEQuence]:DELay",
     NumericSpec::between(kShortestDelay, 2100).withDefault(kShortestDelay).withUnit("S"),
     [](const Model& m) { return m.triggerDelay(); },
     [](Model& m, double seconds) {
         // A delay sent by the user also ends the automatic delay; otherwise the query would go on
         // answering the automatic one. Sending 0.5 stores 0.5 and sets the flag to false. Turning
         // AUTO on later changes only the flag, so the stored 0.5 is kept.
         m.settings.triggerDelay = seconds;
         m.settings.triggerDelayAuto = false;
     }},
    {"SAMPle:COUNt", kCountSpec,
     [](const Model& m) { return static_cast<double>(m.settings.sampleCount); },
     [](Model& m, double count) { m.settings.sampleCount = static_cast<long long>(count); }},
    {"SAMPle:TIMer", NumericSpec::between(0, 2100).withDefault(0.001).withUnit("S"),
     [](const Model& m) { return m.settings.sampleTimer; },
     [](Model& m, double seconds) { m.settings.sampleTimer = seconds; }},
};

const SwitchRow kTriggerSwitches[] = {
    {"TRIGger[:SEQuence]:DELay:AUTO", [](const Model& m) { return m.settings.triggerDelayAuto; },
     [](Model& m, bool on) { m.settings.triggerDelayAuto = on; }},
    {"TRIGger[:SEQuence]:BUFFered", [](const Model& m) { return m.settings.triggerBuffer; },
     [](Model& m, bool on) { m.settings.triggerBuffer = on; }},
};

const ChoiceRow kTriggerChoices[] = {
    {"TRIGger[:SEQuence]:SOURce", triggerSources(),
     [](const Model& m) { return static_cast<int>(m.settings.triggerSource); },
     [](Model& m, int source) { m.settings.triggerSource = static_cast<TriggerSource>(source); }},
    {"TRIGger[:SEQuence]:SLOPe", kSlopes,
     [](const Model& m) { return static_cast<int>(m.settings.triggerSlope); },
     [](Model& m, int slope) { m.settings.triggerSlope = static_cast<Slope>(slope); }},
    {"SAMPle:SOURce",
     {{"IMMediate", static_cast<int>(SampleSource::Immediate)},
      {"TIMer", static_cast<int>(SampleSource::Timer)}},
     [](const Model& m) { return static_cast<int>(m.settings.sampleSource); },
     [](Model& m, int source) { m.settings.sampleSource = static_cast<SampleSource>(source); }},
    {"OUTPut:TTLTrg:POLarity", kSlopes,
     [](const Model& m) { return static_cast<int>(m.settings.outputPolarity); },
     [](Model& m, int polarity) { m.settings.outputPolarity = static_cast<Slope>(polarity); }},
    // A change of the feed empties the FIFO.
    {"TRACe:FEED",
     {{"OFF", static_cast<int>(TraceFeed::Off)},
      {"REGister", static_cast<int>(TraceFeed::Register)}},
     [](const Model& m) { return static_cast<int>(m.settings.traceFeed); },
     [](Model& m, int feed) {
         // Compared before the new feed is stored, so that sending the present feed again keeps
         // the FIFO's contents.
         if (static_cast<TraceFeed>(feed) != m.settings.traceFeed) m.processor.fifo().clear();
         m.settings.traceFeed = static_cast<TraceFeed>(feed);
     }},
};

// OUTPut:TTLTrg<n>: whether each reading pulses TTL trigger line n.
void addTtlOutputs(scpi::Engine& engine, Model& model) {
    // One pair of handlers serves all eight lines. The suffix is read from each call, and the
    // <0-7> in the header keeps the array index in that range.
    Settings& s = model.settings;
    scpi::addBooleanSetting(
        engine, "OUTPut:TTLTrg<0-7>[:STATe]",
        [&s](Call& call) { return s.ttlOutput[static_cast<std::size_t>(call.suffix())]; },
        [&s](Call& call, bool on) { s.ttlOutput[static_cast<std::size_t>(call.suffix())] = on; });
}

}  // namespace

// Used by READ? and, after its configure step, by MEASure?. Step 0 starts a measurement and step 1
// only waits for it, so a held call can be run many times for one start.
void readMeasurement(Call& call, Model& model) {
    if (call.step == 0) {
        const TriggerSource source = model.settings.triggerSource;
        if (source == TriggerSource::Bus || source == TriggerSource::Hold) {
            // Nothing could trigger while the parser waits for the readings (SCPI-99, 21.8.9).
            call.fail(Error::TriggerDeadlock);
            // Leaves before the abort, so a refused query does not disturb a measurement already
            // under way.
            return;
        }
        // Any measurement in progress is dropped first, so the readings answered come from the one
        // started here.
        model.abort();
        model.initiate();
        // Without this each further run of a held call would abort and start again, and the
        // readings might never be completed. MEASure? also tests the step, so as to configure only
        // once.
        call.step = 1;
    }
    fetchReadings(call, model);
}

void addTriggerCommands(scpi::Engine& engine, Model& model) {
    addMeasurementControl(engine, model);
    addSettings(engine, model, kTriggerChoices);
    addSettings(engine, model, kTriggerNumbers);
    addSettings(engine, model, kTriggerSwitches);
    addTtlOutputs(engine, model);
}

}  // namespace sim::rx4160
