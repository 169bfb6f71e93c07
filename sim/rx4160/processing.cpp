// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/processing.h"

#include <algorithm>

#include "scpi/format.h"

namespace sim::rx4160 {

// Takes readings one at a time through the math and calculate stages, keeps the results in a
// bounded memory and turns that memory into text on request. process() updates the statistics, the
// limit bits and the last inputs that the accessors return, and its Outcome names the TTL lines to
// pulse. A full memory or FIFO is reported for the first reading lost, then not again until
// start(). start() leaves the last math and calculate inputs alone; reset() forgets them too.
void ReadingProcessor::start() {
    memory_.clear();
    fifo_.clear();
    memoryReported_ = false;
    fifoReported_ = false;
    questionable_ = 0;
    clearStatistics();
}

void ReadingProcessor::reset() {
    start();
    lastMathInput_.reset();
    lastCalcInput_.reset();
}

void ReadingProcessor::calculateChanged() {
    questionable_ = 0;
    clearStatistics();
}

// A zero count_ marks the other three as meaningless: the accessors then give kNotANumber, and
// process() seeds max_ and min_ from the first reading instead of comparing with these zeros.
void ReadingProcessor::clearStatistics() {
    count_ = 0;
    sum_ = 0;
    max_ = 0;
    min_ = 0;
}

ReadingProcessor::Outcome ReadingProcessor::process(const Reading& reading,
                                                    const Settings& settings) {
    Outcome outcome;
    if (settings.traceFeed == TraceFeed::Register &&
        !fifo_.push(reading.value, reading.scaleCode, reading.overload)) {
        outcome.fifoFull = !fifoReported_;
        fifoReported_ = true;
    }

    double value = reading.value;
    // An overload has no usable value, so it skips the math and leaves the last inputs at those of
    // the latest normal reading.
    if (reading.overload == 0) {
        lastMathInput_ = value;
        // With factor 2 and offset 1, a reading of 3 goes on as 7; lastMathInput_ is then 3 and
        // lastCalcInput_ 7.
        if (settings.mathState) value = value * settings.mathFactor + settings.mathOffset;
        lastCalcInput_ = value;
    }
    if (settings.calcState) {
        switch (settings.calcFunction) {
            case CalcFunction::Null:
                if (reading.overload == 0) value -= settings.nullOffset;
                break;
            case CalcFunction::Limit: {
                const bool low =
                    reading.overload < 0 || (reading.overload == 0 && value < settings.lowerLimit);
                const bool high =
                    reading.overload > 0 || (reading.overload == 0 && value > settings.upperLimit);
                // Assigned, not accumulated: the bits describe the latest reading only, and one
                // within limits clears them.
                questionable_ = static_cast<std::uint16_t>((low ? kLowerLimitFailed : 0) |
                                                           (high ? kUpperLimitFailed : 0));
                // kNoTtlLine is negative, and a shift by a negative count is undefined.
                if (low && settings.lowerLimitTtl >= 0)
                    outcome.ttlPulses |= static_cast<std::uint8_t>(1u << settings.lowerLimitTtl);
                if (high && settings.upperLimitTtl >= 0)
                    outcome.ttlPulses |= static_cast<std::uint8_t>(1u << settings.upperLimitTtl);
                break;
            }
            case CalcFunction::Average:
                if (reading.overload == 0) {
                    max_ = count_ ? std::max(max_, value) : value;
                    min_ = count_ ? std::min(min_, value) : value;
                    sum_ += value;
                    ++count_;
                }
                break;
        }
    }
    for (int line = 0; line < kTtlLines; ++line) {
        if (settings.ttlOutput[static_cast<std::size_t>(line)])
            outcome.ttlPulses |= static_cast<std::uint8_t>(1u << line);
    }

    // Once full, the memory keeps its earliest readings and drops later ones, which have still
    // counted in the statistics and limit test above.
    if (memory_.size() < kMemory) {
        memory_.push_back(Stored{value, reading.overload});
    } else {
        outcome.memoryFull = !memoryReported_;
        memoryReported_ = true;
    }
    return outcome;
}

std::string ReadingProcessor::formatReadings(OverflowFormat format) const {
    std::string text;
    text.reserve(memory_.size() * 17);
    for (const Stored& stored : memory_) {
        if (!text.empty()) text += ',';
        double value = stored.value;
        if (stored.overload != 0 && format != OverflowFormat::None) {
            value = format == OverflowFormat::Bipolar && stored.overload < 0 ? -kOverloadValue
                                                                             : kOverloadValue;
        }
        text += scpi::formatReal(value);
    }
    return text;
}

}  // namespace sim::rx4160
