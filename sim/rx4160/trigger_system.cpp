// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/trigger_system.h"

#include <algorithm>

namespace sim::rx4160 {

// Runs a measurement from event to event: nextEvent() derives the due time from the state, and
// step() handles one event at that time. State changes go through enter(), which calls changed_ at
// once, so the times and counts a state needs are set before it is entered. The callbacks may call
// back into the machine, so code after them must not assume the state is still the same.
void TriggerSystem::enter(State state) {
    state_ = state;
    changed_();
}

// Also restarts a running measurement. The plan is copied, so later changes to the caller's plan
// do not affect this one.
void TriggerSystem::initiate(Duration now, const TriggerPlan& plan) {
    plan_ = plan;
    complete_ = false;
    buffered_ = false;
    triggers_ = 0;
    due_ = now + plan.settle;
    enter(State::WaitingForArm);
}

// complete_ is cleared first, so changed_ already sees that there is nothing to fetch.
void TriggerSystem::reset() {
    complete_ = false;
    abort();
}

void TriggerSystem::abort() {
    buffered_ = false;
    enter(State::Idle);
}

bool TriggerSystem::trigger(Duration now, TriggerEvent event, int line) {
    bool fromSource = false;
    switch (event) {
        case TriggerEvent::Immediate:
            fromSource = true;  // TRIG:IMM triggers whatever the source
            break;
        case TriggerEvent::Bus: fromSource = plan_.source == TriggerSource::Bus; break;
        case TriggerEvent::External: fromSource = plan_.source == TriggerSource::External; break;
        case TriggerEvent::Ttl:
            fromSource = plan_.source >= TriggerSource::Ttl0 && ttlLineOf(plan_.source) == line;
            break;
    }
    if (!initiated() || !fromSource) return false;
    if (state_ == State::WaitingForTrigger) {
        accept(now);
        return true;
    }
    // A software trigger sent right after INIT reaches the instrument while it settles: it is
    // kept for the trigger layer, so that "INIT;*TRG" measures once.
    const bool software = event == TriggerEvent::Bus || event == TriggerEvent::Immediate;
    // One flag holds the early trigger, so several of them count as one. A software trigger during
    // the delay or a burst is refused.
    if ((software && state_ == State::WaitingForArm) ||
        (event == TriggerEvent::External && plan_.buffered)) {
        buffered_ = true;
        return true;
    }
    return false;
}

// The waiting state is entered even when a trigger is at hand, so its condition bit reaches the
// status registers. A buffered trigger is used up here.
void TriggerSystem::waitForTrigger(Duration now) {
    enter(State::WaitingForTrigger);
    if (plan_.source == TriggerSource::Immediate || buffered_) {
        buffered_ = false;
        accept(now);
    }
}

void TriggerSystem::accept(Duration now) {
    due_ = now + plan_.triggerDelay;
    enter(State::Delaying);
}

// Samples count from 0. With an aperture of 20 ms and a period of 50 ms, sample 2 ends 50 * 2 + 20
// = 120 ms after the burst starts. A period shorter than the aperture, 0 included, is raised to
// it, so samples cannot overlap.
Duration TriggerSystem::sampleEnd(long long sample) const {
    const Duration period = std::max(plan_.samplePeriod, plan_.aperture);
    return burstStart_ + period * sample + plan_.aperture;
}

std::optional<Duration> TriggerSystem::nextEvent() const {
    switch (state_) {
        case State::WaitingForArm:
        case State::Delaying: return due_;
        case State::Sampling: return sampleEnd(samples_);
        case State::Idle:
        case State::WaitingForTrigger: break;
    }
    return std::nullopt;
}

void TriggerSystem::advanceTo(Duration time) {
    // A step with no delay can make another event due at the same time; asking again handles it in
    // this call.
    for (std::optional<Duration> at = nextEvent(); at && *at <= time; at = nextEvent()) step(*at);
}

void TriggerSystem::step(Duration at) {
    switch (state_) {
        case State::WaitingForArm: waitForTrigger(at); break;
        case State::Delaying:
            burstStart_ = at;
            samples_ = 0;
            enter(State::Sampling);
            break;
        case State::Sampling:
            ++samples_;
            readingDue_(at);
            // readingDue_ may have aborted or restarted the measurement; the new state must then
            // be left alone.
            if (state_ != State::Sampling || samples_ < plan_.sampleCount) break;
            if (++triggers_ >= plan_.triggerCount) {
                complete_ = true;
                enter(State::Idle);
            } else {
                waitForTrigger(at);
            }
            break;
        case State::Idle:
        case State::WaitingForTrigger: break;
    }
}

std::uint16_t TriggerSystem::operationCondition() const {
    switch (state_) {
        case State::Idle: return 0;
        case State::WaitingForArm: return kMeasuring | kWaitingForArm;
        case State::WaitingForTrigger: return kMeasuring | kWaitingForTrigger;
        case State::Delaying:
        case State::Sampling: break;
    }
    return kMeasuring;
}

}  // namespace sim::rx4160
