// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The converter: what one reading of the present function gives for the simulated input, with
// auto ranging, noise that shrinks with the integration time, the calibration constants in use,
// overload detection and quantisation to the resolution.

#include <array>
#include <cstdint>
#include <random>

#include "rx4160/calibration.h"
#include "rx4160/input_signal.h"
#include "rx4160/settings.h"

namespace sim::rx4160 {

class InputSignals {
  public:
    double of(Channel channel, Function function) const {
        return value_[static_cast<std::size_t>(channel)][index(function)];
    }
    void set(Channel channel, Function function, InputSignal input) {
        const std::size_t c = static_cast<std::size_t>(channel);
        value_[c][index(function)] = input.at(std::chrono::nanoseconds(0), nullptr);
        signal_[c][index(function)] = std::move(input);
        varying_ = false;
        for (const auto& perFunction : signal_) {
            for (const InputSignal& each : perFunction) varying_ = varying_ || !each.isConstant();
        }
    }
    // Brings the values to device time `at`; noise is drawn from `random` when there is one. The
    // device is brought to the present on every operation, and the inputs are mostly constant.
    void sample(std::chrono::nanoseconds at, std::mt19937_64* random) {
        if (!varying_) return;
        for (std::size_t c = 0; c < signal_.size(); ++c) {
            for (std::size_t f = 0; f < kFunctionCount; ++f) {
                if (!signal_[c][f].isConstant()) value_[c][f] = signal_[c][f].at(at, random);
            }
        }
    }

  private:
    // Per channel and function: volts (rms for AC), amperes, ohms; the value at the last
    // sample() of its signal.
    std::array<std::array<double, kFunctionCount>, 2> value_{};
    std::array<std::array<InputSignal, kFunctionCount>, 2> signal_{};
    bool varying_ = false;  // a signal is not constant
};

struct Reading {
    double value = 0;  // quantised; for an overload the overload limit with its sign
    int overload = 0;  // -1 below, +1 above the range, else 0
    std::size_t range = 0;
    int scaleCode = 0;  // the FIFO code of the function and range
};

class Converter {
  public:
    // `noisePpm`: standard deviation of the noise at 1 NPLC in parts per million of the range.
    Converter(std::uint64_t seed, double noisePpm);

    Reading measure(const Settings& settings, const Calibration& calibration,
                    const InputSignals& inputs);

    // The range the function measures on now: its fixed range, or under auto ranging the
    // smallest range that holds the present input.
    std::size_t rangeInUse(const Settings& settings, const InputSignals& inputs,
                           Function function) const;
    // The step readings are quantised to: the resolution, as a whole number of FIFO counts.
    static double quantum(Function function, std::size_t range, std::size_t integration);

  private:
    std::mt19937_64 random_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    double noisePpm_;
};

}  // namespace sim::rx4160
