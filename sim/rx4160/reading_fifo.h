// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The reading FIFO behind the A16 registers. Each reading is a 24-bit raw value with a scale
// code; its value is (raw - offset) x scale by the code's row of the scale-code table.
//   0x20: bits 0-7 raw bits 16-23, bits 8-12 scale code, bit 13 negative overload, bit 14 positive
//   0x22: raw bits 0-15; reading it takes the reading out of the FIFO
//   0x24: bit 0 set while the FIFO is empty

#include <cstddef>
#include <cstdint>
#include <deque>

namespace sim::rx4160 {

struct ScaleCode {
    double offset;
    double scale;
};
// The scale code table, indexed by code.
const ScaleCode& scaleCode(int code);

class ReadingFifo {
  public:
    static constexpr std::size_t kCapacity = 20000;
    static constexpr std::uint16_t kNegativeOverload = 0x2000;
    static constexpr std::uint16_t kPositiveOverload = 0x4000;
    static constexpr std::uint16_t kEmpty = 0x0001;

    // Adds a reading; `overload` is -1, 0 or +1. False when the FIFO is full (it is dropped).
    bool push(double value, int code, int overload);
    void clear() {
        entries_.clear();
        overflowed_ = false;
    }
    // Makes the FIFO take no more readings until it is cleared, as if it were full (a fault).
    void overflow() { overflowed_ = true; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    std::uint16_t highWord() const;  // 0x20, 0 when empty
    std::uint16_t takeLowWord();     // 0x22, 0 when empty
    std::uint16_t statusWord() const { return entries_.empty() ? kEmpty : 0; }

  private:
    struct Entry {
        std::uint16_t high;
        std::uint16_t low;
    };
    std::deque<Entry> entries_;
    bool overflowed_ = false;
};

}  // namespace sim::rx4160
