// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/model.h"

namespace sim::rx4160 {
namespace {

// Runs the instrument in device time by joining the settings, the input signals, the converter,
// the reading processor and the trigger system. initiate() hands the trigger system a plan made
// from the settings; advanceTo() then drives it, and it calls back into takeReading() for a
// reading. Methods that move the trigger system or the processor end in updateStatus(), which
// keeps the status conditions in step with both.
Duration seconds(double value) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(value));
}

}  // namespace

// The trigger callbacks capture `this`, so the model must stay at one address, and `status` must
// outlive it. The second generator gets a changed seed: one configured seed fixes both sequences,
// yet input noise does not use up the converter's draws.
Model::Model(const ModelConfig& config, scpi::StatusModel& status)
    : inputs(config.inputs),
      status_(status),
      serial_(config.serial),
      selfTestResult_(config.selfTestResult),
      converter_(config.seed, config.noisePpm),
      inputRandom_(config.seed ^ 0x5EED1A9u),
      trigger_([this](Duration at) { takeReading(at); }, [this] { updateStatus(); }) {
    memory.securityCode = config.securityCode;
    memory.lineFrequency = config.lineFrequency;
    memory.calibrationCount = config.calibrationCount;
    // Factory values of the manufacturing tests that report measured quantities: the module's
    // temperature in degrees Celsius and its reference voltage.
    memory.mfg[30] = 31.5;
    memory.mfg[31] = 6.95;
}

std::optional<Duration> Model::nextEvent() const {
    std::optional<Duration> event = trigger_.nextEvent();
    // The end of a busy period is an event too: with a trigger event at 3 s and busy until 2 s,
    // the answer is 2 s.
    if (busy() && (!event || busyUntil_ < *event)) event = busyUntil_;
    return event;
}

void Model::advanceTo(Duration time) {
    if (time < now_) return;
    // Readings taken in here get their own time as an argument, because now_ still holds the old
    // one.
    trigger_.advanceTo(time);
    now_ = time;
    // Without a generator, noisy inputs go back to their mean, so the auto range shown between
    // readings does not jump with the noise.
    inputs.sample(now_, nullptr);
    updateStatus();
}

// The non-volatile memory, the inputs, the clock and a running busy period are left alone.
void Model::reset() {
    trigger_.reset();
    settings = Settings();
    processor.reset();
    updateStatus();
}

TriggerPlan Model::plan() const {
    const Function function = settings.function;
    TriggerPlan plan;
    plan.source = settings.triggerSource;
    plan.triggerCount = settings.triggerCount;
    plan.sampleCount = settings.sampleCount;
    plan.buffered = settings.triggerBuffer;
    plan.settle = seconds(rangeDelay(function));
    plan.triggerDelay = seconds(triggerDelay());
    plan.aperture = seconds(aperture(function));
    plan.samplePeriod =
        settings.sampleSource == SampleSource::Timer ? seconds(settings.sampleTimer) : Duration(0);
    return plan;
}

bool Model::initiate() {
    if (trigger_.initiated()) return false;
    // Reached only once the call is accepted, so a refused INIT leaves the processor as it was.
    processor.start();
    trigger_.initiate(now_, plan());
    updateStatus();
    return true;
}

void Model::abort() {
    trigger_.abort();
    updateStatus();
}

bool Model::trigger(TriggerEvent event, int line) {
    const bool taken = trigger_.trigger(now_, event, line);
    updateStatus();
    return taken;
}

void Model::externalTriggerEdge(bool rising) {
    if (rising == (settings.triggerSlope == Slope::Positive)) trigger(TriggerEvent::External);
}

double Model::aperture(Function function) const {
    return apertureOf(settings.of(function).integration, memory.lineFrequency);
}

double Model::resolution(Function function) const {
    return resolutionOf(settings.of(function).integration, range(function));
}

double Model::triggerDelay() const {
    return settings.triggerDelayAuto ? functionInfo(settings.function).autoTriggerDelay
                                     : settings.triggerDelay;
}

double Model::rangeDelay(Function function) const {
    const QuantitySettings& quantity = settings.of(function);
    return quantity.rangeDelayAuto ? functionInfo(function).autoRangeDelay : quantity.rangeDelay;
}

void Model::takeReading(Duration at) {
    inputs.sample(at, &inputRandom_);
    // The fault hook may be empty, and calling an empty std::function throws. The overflow is
    // raised before the new reading is processed.
    if (settings.traceFeed == TraceFeed::Register && fifoOverflowFault && fifoOverflowFault())
        processor.fifo().overflow();
    const Reading reading = converter_.measure(settings, calibration, inputs);
    const ReadingProcessor::Outcome outcome = processor.process(reading, settings);
    for (int line = 0; line < kTtlLines; ++line) {
        if (outcome.ttlPulses & (1u << line)) ++ttlPulses_[static_cast<std::size_t>(line)];
    }
    if (outcome.memoryFull) status_.pushError(scpi::Error::TooMuchData, "reading memory full");
    if (outcome.fifoFull) status_.pushError(scpi::Error::TooMuchData, "reading FIFO full");
    updateStatus();
}

void Model::updateStatus() {
    status_.operation.setCondition(trigger_.operationCondition());
    status_.questionable.setCondition(processor.questionableCondition());
}

}  // namespace sim::rx4160
