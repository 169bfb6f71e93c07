// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The simulated RX4160A behind its command table: settings, non-volatile memory, the converter,
// the trigger system and the reading pipeline, all in device time. Commands run at now(); the
// device moves now() forward through the events nextEvent() names.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rx4160/calibration.h"
#include "rx4160/measurement.h"
#include "rx4160/processing.h"
#include "rx4160/settings.h"
#include "rx4160/trigger_system.h"
#include "scpi/status.h"

namespace sim::rx4160 {

// What the self-test and storing the calibration constants take in device time: long enough
// that a program sees them wait, well within the usual 5 s time-out.
inline constexpr Duration kSelfTestTime = std::chrono::seconds(2);
inline constexpr Duration kCalibrationStoreTime = std::chrono::seconds(1);

// How a simulated RX4160A is built; see the device options.
struct ModelConfig {
    std::uint64_t seed = 0;
    double noisePpm = 2;
    InputSignals inputs;
    std::string serial;
    std::string securityCode;
    int lineFrequency = 60;
    long long calibrationCount = 0;
    int selfTestResult = 0;
};

class Model {
  public:
    Model(const ModelConfig& config, scpi::StatusModel& status);

    Settings settings;
    NonVolatile memory;
    Calibration calibration{memory};
    InputSignals inputs;
    ReadingProcessor processor;

    // Asked for each reading that goes into the FIFO: true when the FIFO overflows now (a fault).
    std::function<bool()> fifoOverflowFault;

    const std::string& serial() const { return serial_; }
    int selfTestResult() const { return selfTestResult_; }

    Duration now() const { return now_; }
    std::optional<Duration> nextEvent() const;
    // Moves to `time` (never backwards), taking the readings that fall due on the way.
    void advanceTo(Duration time);

    // An operation that occupies the instrument for `length` from now (the self-test, storing
    // the calibration constants): the command waits for it, holding what follows.
    void beginBusy(Duration length) { busyUntil_ = now_ + length; }
    bool busy() const { return now_ < busyUntil_; }

    // *RST: volatile settings to their reset values, the trigger system idle, readings gone.
    void reset();

    // INIT: false when the trigger system is already initiated.
    bool initiate();
    void abort();
    // A trigger from `event`; false when the trigger system did not take it.
    bool trigger(TriggerEvent event, int line = -1);
    void externalTriggerEdge(bool rising);
    bool initiated() const { return trigger_.initiated(); }
    // The readings of the last measurement are there to fetch.
    bool measurementComplete() const { return trigger_.complete(); }

    // What the present settings mean.
    std::size_t rangeInUse(Function function) const {
        return converter_.rangeInUse(settings, inputs, function);
    }
    double range(Function function) const {
        return functionInfo(function).ranges[rangeInUse(function)].range;
    }
    double aperture(Function function) const;
    double resolution(Function function) const;
    double triggerDelay() const;
    double rangeDelay(Function function) const;

    std::uint64_t ttlPulsesDriven(int line) const {
        return ttlPulses_[static_cast<std::size_t>(line)];
    }

    // Puts the trigger state and the limit test into the status conditions.
    void updateStatus();

  private:
    TriggerPlan plan() const;
    void takeReading(Duration at);

    scpi::StatusModel& status_;
    std::string serial_;
    int selfTestResult_;
    Converter converter_;
    // Draws the noise of noisy input signals (the converter's own noise has its generator).
    std::mt19937_64 inputRandom_;
    TriggerSystem trigger_;
    Duration now_{0};
    Duration busyUntil_{0};
    std::array<std::uint64_t, kTtlLines> ttlPulses_{};
};

}  // namespace sim::rx4160
