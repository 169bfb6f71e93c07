// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The readings each instrument gave in this session, newest last, as many as the plot window
// holds: each with its number, its arrival time and whether it was an overload. Every instrument
// (by resource name) has a history of its own, so two open multimeters never mix; opening or
// closing instruments starts every history afresh.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct HistoryReading {
    std::int64_t number;  // 1 for the first reading since the last reset
    double time;          // seconds since the Unix epoch, when the reading was taken
    double value;
    bool overloaded;
};

// When each of the `count` readings of one fetch was taken, oldest first, the last at `fetched`:
// `sampleInterval` apart when the sample timer paces them (0: it does not), else spread evenly
// over the cycle from `started` to the fetch, the first one step after the start. Timer-paced
// readings that would not fit after the start (a device whose clock runs fast) are spread
// evenly too, so that times always follow those of the fetch before.
std::vector<double> readingTimes(int count, double started, double fetched, double sampleInterval);

// Now, in seconds since the Unix epoch.
double wallClockSeconds();

inline constexpr int kDefaultHistoryLength = 1000;
inline constexpr int kMaxHistoryLength = 1000000;

class ReadingHistory {
  public:
    // The reading as kept, with its number.
    HistoryReading add(double value, bool overloaded, double time);
    void clear();
    // Keeps the newest `length` readings (1 to kMaxHistoryLength), now and from now on.
    void setLength(int length);
    int length() const { return length_; }

    const std::deque<HistoryReading>& readings() const { return readings_; }
    // The values of the readings that are not overloads.
    std::vector<double> values() const;
    // Seconds of the oldest reading held, the origin of a time axis.
    double firstTime() const { return readings_.empty() ? 0.0 : readings_.front().time; }

  private:
    std::deque<HistoryReading> readings_;
    std::int64_t next_ = 1;
    int length_ = kDefaultHistoryLength;
};

// The history of the instrument at `resourceName`, made empty on first use.
ReadingHistory& historyOf(const std::string& resourceName);
// Every history's length.
void setHistoryLength(int length);
