// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The trigger and sample system as a state machine in device time. INIT leaves idle for
// waiting-for-arm, where the input settles for the range-change delay; then it waits for a
// trigger from its source (an immediate source triggers at once); a trigger starts the trigger
// delay, then the samples of one burst, each one integration time long; after the trigger count
// of bursts it is idle again and the measurement is complete. A software trigger that comes
// while it waits for arm, and an external one that comes early with buffering on, are kept for
// the next wait for a trigger. Nothing runs by itself: the owner
// asks for the next event time and advances the machine to it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "rx4160/settings.h"

namespace sim::rx4160 {

using Duration = std::chrono::nanoseconds;

// What a measurement runs with; taken when it is initiated.
struct TriggerPlan {
    TriggerSource source = TriggerSource::Immediate;
    long long triggerCount = 1;
    long long sampleCount = 1;
    bool buffered = false;  // an external trigger that comes early is kept for later
    Duration settle{0};     // time spent waiting for arm
    Duration triggerDelay{0};
    Duration aperture{0};
    Duration samplePeriod{0};  // from the start of one sample to the next; 0: back to back
};

// Where a trigger comes from.
enum class TriggerEvent { Bus, Immediate, External, Ttl };

class TriggerSystem {
  public:
    enum class State { Idle, WaitingForArm, WaitingForTrigger, Delaying, Sampling };

    // Operation condition bits (SCPI operation status register).
    static constexpr std::uint16_t kMeasuring = 16;
    static constexpr std::uint16_t kWaitingForTrigger = 32;
    static constexpr std::uint16_t kWaitingForArm = 64;

    // `readingDue` is called at the device time each sample ends, `changed` after every change
    // of state (so that each one reaches the status registers, also those that last no time).
    TriggerSystem(std::function<void(Duration)> readingDue, std::function<void()> changed)
        : readingDue_(std::move(readingDue)), changed_(std::move(changed)) {}

    State state() const { return state_; }
    bool initiated() const { return state_ != State::Idle; }
    // The last measurement ran to its end (and was not aborted or restarted since).
    bool complete() const { return complete_; }

    void initiate(Duration now, const TriggerPlan& plan);
    // ABOR: back to idle; the readings of a completed measurement stay valid.
    void abort();
    // *RST: idle, and no measurement to fetch.
    void reset();
    // A trigger at `now`; TTL triggers name their line. True when it was taken (or buffered).
    bool trigger(Duration now, TriggerEvent event, int line = -1);

    std::optional<Duration> nextEvent() const;
    // Processes every event due at or before `time`.
    void advanceTo(Duration time);

    std::uint16_t operationCondition() const;

  private:
    void waitForTrigger(Duration now);
    void accept(Duration now);
    void step(Duration at);
    Duration sampleEnd(long long sample) const;

    void enter(State state);

    std::function<void(Duration)> readingDue_;
    std::function<void()> changed_;
    State state_ = State::Idle;
    TriggerPlan plan_;
    bool complete_ = false;
    bool buffered_ = false;  // an early trigger waits for the trigger layer
    Duration due_{0};        // the end of waiting for arm or of the trigger delay
    Duration burstStart_{0};
    long long samples_ = 0;   // taken in this burst
    long long triggers_ = 0;  // bursts done
};

}  // namespace sim::rx4160
