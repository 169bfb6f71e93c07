// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A device's own time, counted from its power-on. It runs with real time, or a fixed number of
// times faster (tests run the same state machines quicker), or only when a test advances it.
// Not thread-safe: the device's lock guards it.

#include <chrono>

#include "sim/device.h"

namespace sim {

class DeviceClock {
  public:
    using Duration = std::chrono::nanoseconds;

    // A clock that runs `scale` times as fast as real time (scale > 0).
    explicit DeviceClock(double scale = 1.0);
    // A clock that stands still until advance() moves it.
    static DeviceClock manual();

    Duration now() const;
    // The real time at which the device's clock reads `deviceTime`; time_point::max() when no
    // real time brings it there (a manual clock).
    Clock::time_point realTimeOf(Duration deviceTime) const;

    // Moves a manual clock forward; a running clock ignores it.
    void advance(Duration step);

  private:
    Clock::time_point start_;
    double scale_ = 1.0;
    bool manual_ = false;
    Duration manualNow_{0};
};

}  // namespace sim
