// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <string>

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
const NumericSpec kCountSpec = NumericSpec::between(1, kMaxCount).withDefault(1).whole();

std::vector<Choice> triggerSources() {
    std::vector<Choice> choices = {{"BUS", static_cast<int>(TriggerSource::Bus)},
                                   {"EXTernal", static_cast<int>(TriggerSource::External)},
                                   {"HOLD", static_cast<int>(TriggerSource::Hold)},
                                   {"IMMediate", static_cast<int>(TriggerSource::Immediate)}};
    static constexpr std::string_view kTtl[kTtlLines] = {
        "TTLTrg0", "TTLTrg1", "TTLTrg2", "TTLTrg3", "TTLTrg4", "TTLTrg5", "TTLTrg6", "TTLTrg7"};
    for (int line = 0; line < kTtlLines; ++line) {
        choices.push_back({kTtl[line], static_cast<int>(TriggerSource::Ttl0) + line});
    }
    return choices;
}

const std::vector<Choice> kSlopes = {{"NEGative", static_cast<int>(Slope::Negative)},
                                     {"POSitive", static_cast<int>(Slope::Positive)}};

// Answers the readings once the measurement is complete; waits while it runs.
void fetchReadings(Call& call, Model& model) {
    if (model.measurementComplete()) {
        call.reply(model.processor.formatReadings(model.settings.overflow));
    } else if (model.initiated()) {
        call.hold();
    } else {
        call.fail(Error::DataCorruptOrStale, "no completed measurement");
    }
}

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

void addTriggerSettings(scpi::Engine& engine, Model& model) {
    Settings& s = model.settings;
    scpi::addChoiceSetting(
        engine, "TRIGger[:SEQuence]:SOURce", triggerSources(),
        [&s](Call&) { return static_cast<int>(s.triggerSource); },
        [&s](Call&, int source) { s.triggerSource = static_cast<TriggerSource>(source); });
    scpi::addNumericSetting(
        engine, {"TRIGger[:SEQuence]:COUNt", kCountSpec,
                 [&s](Call&) { return static_cast<double>(s.triggerCount); },
                 [&s](Call&, double count) { s.triggerCount = static_cast<long long>(count); }});
    scpi::addNumericSetting(engine, {"TRIGger[:SEQuence]:DELay",
                                     NumericSpec::between(0, 2100).withDefault(0).withUnit("S"),
                                     [&model](Call&) { return model.triggerDelay(); },
                                     [&s](Call&, double seconds) {
                                         s.triggerDelay = seconds;
                                         s.triggerDelayAuto = false;
                                     }});
    scpi::addBooleanSetting(
        engine, "TRIGger[:SEQuence]:DELay:AUTO", [&s](Call&) { return s.triggerDelayAuto; },
        [&s](Call&, bool on) { s.triggerDelayAuto = on; });
    scpi::addChoiceSetting(
        engine, "TRIGger[:SEQuence]:SLOPe", kSlopes,
        [&s](Call&) { return static_cast<int>(s.triggerSlope); },
        [&s](Call&, int slope) { s.triggerSlope = static_cast<Slope>(slope); });
    scpi::addBooleanSetting(
        engine, "TRIGger[:SEQuence]:BUFFered", [&s](Call&) { return s.triggerBuffer; },
        [&s](Call&, bool on) { s.triggerBuffer = on; });
}

void addSampleSettings(scpi::Engine& engine, Model& model) {
    Settings& s = model.settings;
    scpi::addNumericSetting(
        engine,
        {"SAMPle:COUNt", kCountSpec, [&s](Call&) { return static_cast<double>(s.sampleCount); },
         [&s](Call&, double count) { s.sampleCount = static_cast<long long>(count); }});
    scpi::addChoiceSetting(
        engine, "SAMPle:SOURce",
        {{"IMMediate", static_cast<int>(SampleSource::Immediate)},
         {"TIMer", static_cast<int>(SampleSource::Timer)}},
        [&s](Call&) { return static_cast<int>(s.sampleSource); },
        [&s](Call&, int source) { s.sampleSource = static_cast<SampleSource>(source); });
    scpi::addNumericSetting(
        engine, {"SAMPle:TIMer", NumericSpec::between(0, 2100).withDefault(0.001).withUnit("S"),
                 [&s](Call&) { return s.sampleTimer; },
                 [&s](Call&, double seconds) { s.sampleTimer = seconds; }});
}

void addOutputSettings(scpi::Engine& engine, Model& model) {
    Settings& s = model.settings;
    scpi::addBooleanSetting(
        engine, "OUTPut:TTLTrg<0-7>[:STATe]",
        [&s](Call& call) { return s.ttlOutput[static_cast<std::size_t>(call.suffix())]; },
        [&s](Call& call, bool on) { s.ttlOutput[static_cast<std::size_t>(call.suffix())] = on; });
    scpi::addChoiceSetting(
        engine, "OUTPut:TTLTrg:POLarity", kSlopes,
        [&s](Call&) { return static_cast<int>(s.outputPolarity); },
        [&s](Call&, int polarity) { s.outputPolarity = static_cast<Slope>(polarity); });
    scpi::addChoiceSetting(
        engine, "TRACe:FEED",
        {{"OFF", static_cast<int>(TraceFeed::Off)},
         {"REGister", static_cast<int>(TraceFeed::Register)}},
        [&s](Call&) { return static_cast<int>(s.traceFeed); },
        [&model](Call&, int feed) {
            if (static_cast<TraceFeed>(feed) != model.settings.traceFeed)
                model.processor.fifo().clear();
            model.settings.traceFeed = static_cast<TraceFeed>(feed);
        });
}

}  // namespace

void readMeasurement(Call& call, Model& model) {
    if (call.step == 0) {
        const TriggerSource source = model.settings.triggerSource;
        if (source == TriggerSource::Bus || source == TriggerSource::Hold) {
            // Nothing could trigger while the parser waits for the readings (SCPI-99, 21.8.9).
            call.fail(Error::TriggerDeadlock);
            return;
        }
        model.abort();
        model.initiate();
        call.step = 1;
    }
    fetchReadings(call, model);
}

void addTriggerCommands(scpi::Engine& engine, Model& model) {
    addMeasurementControl(engine, model);
    addTriggerSettings(engine, model);
    addSampleSettings(engine, model);
    addOutputSettings(engine, model);
}

}  // namespace sim::rx4160
