// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/rx4160_device.h"

#include "core/device_clock.h"
#include "core/message_device.h"
#include "rx4160/commands.h"
#include "rx4160/model.h"
#include "rx4160/options.h"
#include "scpi/common_commands.h"
#include "sim/rx4160.h"
#include "sim/rx4160_identity.h"

namespace sim {
namespace {

using rx4160::Model;

// Joins a clock, the multimeter model, a SCPI engine and a fault plan into one device. SCPI
// commands, FIFO registers and the test controls all act on the same model_, and the controls that
// touch the model or the clock open a Transaction first. Time moves in the model only when
// catchUp() brings it to the clock's time; nextChange() tells when the next event falls due in
// real time.
class Rx4160Device final : public MessageDevice, public Rx4160Controls, private scpi::Instrument {
  public:
    explicit Rx4160Device(const rx4160::DeviceOptions& options)
        : MessageDevice(options.identity, options.recordLimit),
          clock_(options.manualClock ? DeviceClock::manual() : DeviceClock(options.timeScale)),
          engine_(*this),
          model_(options.model, engine_.status()),
          faults_(options.faults) {
        scpi::addCommonCommands(engine_);
        rx4160::addSenseCommands(engine_, model_);
        rx4160::addTriggerCommands(engine_, model_);
        rx4160::addCalculateCommands(engine_, model_);
        rx4160::addCalibrationCommands(engine_, model_);
        // The base class is constructed before engine_, faults_ and clock_, so they can be
        // attached only here, once they exist.
        attachEngine(engine_);
        attachFaults(faults_, clock_);
        // The model learns only whether the fault strikes; the fault plan itself stays with the
        // device.
        model_.fifoOverflowFault = [this] {
            return strikeFault(FaultKind::FifoOverflow) != nullptr;
        };
    }
    // Called here because in the base destructor the members and overrides of this class would
    // already be gone.
    ~Rx4160Device() override { shutdown(); }

    // Rx4160Controls
    void setInput(Channel channel, Function function, double value) override {
        Transaction transaction(*this);
        model_.inputs.set(channel, function, rx4160::InputSignal::constant(value));
    }
    double input(Channel channel, Function function) const override {
        Transaction transaction(const_cast<Rx4160Device&>(*this));
        return model_.inputs.of(channel, function);
    }
    void externalTriggerEdge(bool rising) override {
        Transaction transaction(*this);
        model_.externalTriggerEdge(rising);
    }
    void pulseTtlTrigger(int line) override {
        Transaction transaction(*this);
        // A line out of range is ignored, and so is the result: a pulse that nothing waits for is
        // no error.
        if (line >= 0 && line < rx4160::kTtlLines) model_.trigger(rx4160::TriggerEvent::Ttl, line);
    }
    std::uint64_t ttlPulsesDriven(int line) const override {
        Transaction transaction(const_cast<Rx4160Device&>(*this));
        return line >= 0 && line < rx4160::kTtlLines ? model_.ttlPulsesDriven(line) : 0;
    }
    void advanceClock(std::chrono::nanoseconds step) override {
        Transaction transaction(*this);
        // Moves only the clock; the model follows when catchUp() runs.
        clock_.advance(step);
    }
    std::chrono::nanoseconds deviceTime() const override {
        Transaction transaction(const_cast<Rx4160Device&>(*this));
        return model_.now();
    }
    std::vector<std::string> receivedMessages() const override { return received(); }

  private:
    // MessageDevice
    void catchUp() override {
        const rx4160::Duration target = clock_.now();
        // Stops at each event instead of jumping to the target, so that the engine can resume at
        // the event's own time. With events at 2 and 5 ms and a target of 9 ms, it resumes at 2, 5
        // and 9 ms. The next event is asked for anew each time, since the last step may have
        // changed it.
        for (auto event = model_.nextEvent(); event && *event <= target;
             event = model_.nextEvent()) {
            model_.advanceTo(*event);
            engine_.resume();
        }
        model_.advanceTo(target);
        engine_.resume();
    }
    Clock::time_point nextChange() override {
        const auto event = model_.nextEvent();
        // With no event pending, the largest time point stands for no change to wait for.
        return event ? clock_.realTimeOf(*event) : Clock::time_point::max();
    }
    void onBusTrigger() override {
        if (!model_.trigger(rx4160::TriggerEvent::Bus))
            engine_.status().pushError(scpi::Error::TriggerIgnored);
    }
    bool readDeviceRegister(std::uint32_t offset, std::uint16_t& value) override {
        rx4160::ReadingFifo& fifo = model_.processor.fifo();
        switch (offset) {
            case 0x20: value = fifo.highWord(); return true;
            case 0x22: value = fifo.takeLowWord(); return true;
            case 0x24: value = fifo.statusWord(); return true;
            default: return false;
        }
    }

    // scpi::Instrument
    std::string identification() override {
        return std::string(identity::kMakerName) + "," + identity::kMultimeterModel + "," +
               model_.serial() + "," + identity::kMultimeterFirmware;
    }
    void reset() override { model_.reset(); }
    // Started with `begin` set, then asked again without it until a result comes; nullopt means
    // still busy. The fault plan is consulted only after the busy time, so polls during it cannot
    // strike the fault, and a struck fault's result replaces the model's.
    std::optional<int> selfTest(bool begin) override {
        if (begin) model_.beginBusy(rx4160::kSelfTestTime);
        if (model_.busy()) return std::nullopt;
        if (const Fault* fault = strikeFault(FaultKind::SelfTestFailure)) return fault->result;
        return model_.selfTestResult();
    }
    bool operationPending() override { return model_.initiated(); }
    void busTrigger(scpi::Call& call) override {
        // Unlike onBusTrigger(), this reports through the call, so the command itself is marked as
        // failed.
        if (!model_.trigger(rx4160::TriggerEvent::Bus)) call.fail(scpi::Error::TriggerIgnored);
    }

    // Members are constructed in this order: model_ is given the status of engine_, so engine_
    // must stay ahead of it.
    DeviceClock clock_;
    scpi::Engine engine_;
    Model model_;
    FaultPlan faults_;
};

}  // namespace

std::shared_ptr<Device> createRx4160(const DeviceConfig& config, std::string& error) {
    rx4160::DeviceOptions options;
    if (!rx4160::readOptions(config, options, error)) return nullptr;
    return std::make_shared<Rx4160Device>(options);
}

}  // namespace sim
