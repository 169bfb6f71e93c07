// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What happens to a reading after the converter: the math stage (factor and offset), the
// calculate stage (null offset, limit test or statistics), the reading memory that FETC?
// answers from, and, with TRAC:FEED REG, the reading FIFO. The FIFO takes the converter's
// reading itself, before math and calculate, since its scale codes describe the range.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rx4160/measurement.h"
#include "rx4160/reading_fifo.h"
#include "rx4160/settings.h"

namespace sim::rx4160 {

class ReadingProcessor {
  public:
    static constexpr std::size_t kMemory = 20000;             // readings the reading memory holds
    static constexpr std::uint16_t kLowerLimitFailed = 2048;  // questionable condition bits
    static constexpr std::uint16_t kUpperLimitFailed = 4096;
    static constexpr double kOverloadValue = 9.9e37;  // SCPI's overload and "not a number" values
    static constexpr double kNotANumber = 9.91e37;

    struct Outcome {
        std::uint8_t ttlPulses = 0;  // bit n: a pulse on TTL trigger line n
        bool memoryFull = false;  // the reading could not be kept (reported once per measurement)
        bool fifoFull = false;
    };

    // A new measurement: empties the memory, the FIFO and the statistics.
    void start();
    Outcome process(const Reading& reading, const Settings& settings);

    // The readings, comma separated, overloads as `format` says.
    std::string formatReadings(OverflowFormat format) const;

    void clearStatistics();
    // The calculate stage was switched or changed its function: no limit result, no statistics.
    void calculateChanged();
    long long averageCount() const { return count_; }
    // Statistics of the readings taken in average mode; kNotANumber while there are none.
    double average() const { return count_ ? sum_ / static_cast<double>(count_) : kNotANumber; }
    double maximum() const { return count_ ? max_ : kNotANumber; }
    double minimum() const { return count_ ? min_ : kNotANumber; }

    std::uint16_t questionableCondition() const { return questionable_; }

    // The last value that entered the math stage and the calculate stage (for LAST).
    std::optional<double> lastMathInput() const { return lastMathInput_; }
    std::optional<double> lastCalcInput() const { return lastCalcInput_; }

    ReadingFifo& fifo() { return fifo_; }
    // Forgets everything, as at power-on and *RST.
    void reset();

  private:
    struct Stored {
        double value;
        int overload;
    };
    std::vector<Stored> memory_;
    ReadingFifo fifo_;
    bool memoryReported_ = false;
    bool fifoReported_ = false;
    long long count_ = 0;
    double sum_ = 0;
    double max_ = 0;
    double min_ = 0;
    std::uint16_t questionable_ = 0;
    std::optional<double> lastMathInput_;
    std::optional<double> lastCalcInput_;
};

}  // namespace sim::rx4160
