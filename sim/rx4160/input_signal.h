// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The signal at one input of the multimeter as a function of device time: a constant, a constant
// with noise, a sine, a ramp, a step, or values replayed from a CSV file. Written in the system
// description as the value of an input key (sim/README.md has the forms):
//
//     volt_dc=5   volt_dc=sine:freq=50,amp=0.1,offset=1   volt_dc=csv:file=levels.csv

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/options.h"

namespace sim::rx4160 {

class InputSignal {
  public:
    enum class Shape { Constant, Noise, Sine, Ramp, Step, Replay };

    InputSignal() = default;
    static InputSignal constant(double value);

    // The signal at device time `at`. Noise is drawn from `random`; without one a noisy signal
    // gives its mean (for decisions outside a reading, such as the range auto ranging shows).
    double at(std::chrono::nanoseconds at, std::mt19937_64* random) const;
    bool isConstant() const { return shape_ == Shape::Constant; }

    // Reads the signal of `key` from `reader`; leaves `signal` unchanged when the key is absent.
    // A constant must lie within [low, high]; the parameters of a shape within ±high.
    static bool read(OptionReader& reader, const std::string& key, double low, double high,
                     InputSignal& signal);

    // Bounds of a replayed file.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    static constexpr std::size_t kMaxFileRows = 100000;

  private:
    // (device time in seconds, value), times rising.
    using Samples = std::vector<std::pair<double, double>>;

    Shape shape_ = Shape::Constant;
    double level_ = 0;      // constant, noise mean, sine offset, ramp start, step value before
    double size_ = 0;       // noise standard deviation, sine amplitude, ramp rate, step value after
    double frequency_ = 0;  // sine
    double phase_ = 0;      // sine, radians
    double period_ = 0;     // ramp restarts (0: never)
    double time_ = 0;       // step
    double bound_ = 0;      // a ramp or a sine stays within ±bound_ (0: a constant)
    std::shared_ptr<const Samples> samples_;
};

}  // namespace sim::rx4160
