// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "core/device_clock.h"

#include <limits>

namespace sim {
namespace {

// Device time saturates here rather than overflow (about 290 years).
constexpr double kLastNanosecond = 9.0e18;

}  // namespace

DeviceClock::DeviceClock(double scale) : start_(Clock::now()), scale_(scale) {}

DeviceClock DeviceClock::manual() {
    DeviceClock clock;
    clock.manual_ = true;
    return clock;
}

DeviceClock::Duration DeviceClock::now() const {
    if (manual_) return manualNow_;
    const double real = std::chrono::duration<double, std::nano>(Clock::now() - start_).count();
    const double device = real * scale_;
    return Duration(
        static_cast<Duration::rep>(device < kLastNanosecond ? device : kLastNanosecond));
}

Clock::time_point DeviceClock::realTimeOf(Duration deviceTime) const {
    if (manual_) return Clock::time_point::max();
    const double real = static_cast<double>(deviceTime.count()) / scale_;
    if (real >= kLastNanosecond) return Clock::time_point::max();
    return start_ +
           std::chrono::duration_cast<Clock::duration>(
               std::chrono::duration<double, std::nano>(real)) +
           Clock::duration(1);  // never wake a moment early
}

void DeviceClock::advance(Duration step) {
    if (manual_ && step.count() > 0) manualNow_ += step;
}

}  // namespace sim
