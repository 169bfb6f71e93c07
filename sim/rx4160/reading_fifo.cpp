// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rx4160/reading_fifo.h"

#include <cmath>

namespace sim::rx4160 {
namespace {

// Packs each reading into two 16-bit words and hands the words out oldest first. push() converts
// the value to a raw count by the row of its scale code. highWord() only looks at the front entry
// while takeLowWord() removes it, so the high word has to be read first.
constexpr double kBipolar = 4194304;  // 2^22: the raw value of a zero reading
constexpr ScaleCode kScaleCodes[32] = {
    {0, 0.0},           {kBipolar, 3e-8}, {kBipolar, 3e-7}, {kBipolar, 3e-6}, {kBipolar, 3e-5},
    {kBipolar, 7.5e-5}, {0, 1.5e-8},      {0, 1.5e-7},      {0, 1.5e-6},      {0, 1.5e-5},
    {0, 3.7e-5},        {0, 2.5e-6},      {0, 2.5e-5},      {0, 2.5e-4},      {0, 2.5e-3},
    {0, 0.025},         {0, 0.25},        {0, 2.5},         {0, 2.5e-6},      {0, 2.5e-5},
    {0, 2.5e-4},        {0, 2.5e-3},      {0, 0.025},       {0, 0.25},        {0, 2.5},
    {0, 2.5e-4},        {kBipolar, 3e-9}, {kBipolar, 3e-8}, {kBipolar, 3e-7}, {0, 1.5e-9},
    {0, 1.5e-8},        {0, 1.5e-7},
};
constexpr long long kRawMax = 0xFFFFFF;

}  // namespace

// The mask keeps every index within the 32 rows: code 33 reads row 1.
const ScaleCode& scaleCode(int code) { return kScaleCodes[code & 31]; }

bool ReadingFifo::push(double value, int code, int overload) {
    if (overflowed_) return false;
    if (entries_.size() >= kCapacity) return false;
    const ScaleCode& sc = scaleCode(code);
    long long raw = 0;
    std::uint16_t flags = 0;
    if (overload > 0) {
        raw = kRawMax;
        flags = kPositiveOverload;
    } else if (overload < 0) {
        raw = 0;
        flags = kNegativeOverload;
    } else if (sc.scale > 0) {
        // Row 0 has scale 0 and does not get here, so there is no division by zero and its raw
        // value stays 0.
        raw = std::llround(value / sc.scale + sc.offset);
        raw = raw < 0 ? 0 : raw > kRawMax ? kRawMax : raw;
    }
    // For 0.03 with code 1, raw is 1000000 + 4194304 = 5194304 (0x4F4240), which makes the high
    // word 0x014F and the low word 0x4240.
    const auto high = static_cast<std::uint16_t>(((raw >> 16) & 0xFF) | ((code & 31) << 8) | flags);
    entries_.push_back(Entry{high, static_cast<std::uint16_t>(raw & 0xFFFF)});
    return true;
}

std::uint16_t ReadingFifo::highWord() const { return entries_.empty() ? 0 : entries_.front().high; }

std::uint16_t ReadingFifo::takeLowWord() {
    if (entries_.empty()) return 0;
    const std::uint16_t low = entries_.front().low;
    entries_.pop_front();
    return low;
}

}  // namespace sim::rx4160
