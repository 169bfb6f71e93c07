// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "reading_history.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "instrument_table.h"

namespace {

// The histories of the instruments of one table: opening or closing instruments starts afresh.
std::map<std::string, ReadingHistory>& histories() {
    static std::map<std::string, ReadingHistory> all;
    // Set on the first call, then compared on each later one. A changed generation empties the
    // map, so a reference from historyOf() must not be kept across opening or closing an
    // instrument.
    static unsigned table = uutTableGeneration();
    if (table != uutTableGeneration()) {
        all.clear();
        table = uutTableGeneration();
    }
    return all;
}

int historyLength = kDefaultHistoryLength;

}  // namespace

std::vector<double> readingTimes(int count, double started, double fetched, double sampleInterval) {
    if (count <= 0) return {};
    // A clock set back during the cycle gives a span of 0, and the readings then share the fetch
    // time.
    const double span = std::max(0.0, fetched - started);
    // The timer's spacing where the readings so spaced fit in the cycle after its start.
    const bool timerFits = sampleInterval > 0.0 && (count - 1) * sampleInterval < span;
    // Four readings from 10 s to 12 s without a timer are 0.5 s apart: 10.5, 11, 11.5 and 12. With
    // a 0.1 s timer they are 11.7, 11.8, 11.9 and 12.
    const double spacing = timerFits ? sampleInterval : span / count;
    std::vector<double> times(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) times[i] = fetched - (count - 1 - i) * spacing;
    return times;
}

double wallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

HistoryReading ReadingHistory::add(double value, bool overloaded, double time) {
    // The number goes on counting when old readings are dropped, so it is not an index into the
    // deque.
    const HistoryReading reading{next_++, time, value, overloaded};
    readings_.push_back(reading);
    while (static_cast<int>(readings_.size()) > length_) readings_.pop_front();
    return reading;
}

void ReadingHistory::clear() {
    readings_.clear();
    next_ = 1;
}

void ReadingHistory::setLength(int length) {
    length_ = std::clamp(length, 1, kMaxHistoryLength);
    while (static_cast<int>(readings_.size()) > length_) readings_.pop_front();
}

std::vector<double> ReadingHistory::values() const {
    std::vector<double> out;
    out.reserve(readings_.size());
    for (const HistoryReading& r : readings_) {
        if (!r.overloaded) out.push_back(r.value);
    }
    return out;
}

ReadingHistory& historyOf(const std::string& resourceName) {
    auto [it, added] = histories().try_emplace(resourceName);
    if (added) it->second.setLength(historyLength);
    return it->second;
}

void setHistoryLength(int length) {
    // Kept for histories made later, while the loop changes those that exist.
    historyLength = std::clamp(length, 1, kMaxHistoryLength);
    for (auto& [name, history] : histories()) history.setLength(historyLength);
}
