// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What converting a reading list costs at the least: std::from_chars for each number and one
// step over each separator. Like every SCPI client it steps over the leading '+' that
// from_chars refuses. The reference the driver's fetch is compared with.

#include <charconv>
#include <cstddef>
#include <string_view>

namespace rxbench {

// Converts the readings of `text` into `readings`, at most `capacity`; returns how many.
inline std::size_t parseReadings(std::string_view text, double* readings, std::size_t capacity) {
    const char* p = text.data();
    const char* const end = p + text.size();
    std::size_t n = 0;
    while (n < capacity) {
        if (p < end && *p == '+') ++p;
        const auto [next, ec] = std::from_chars(p, end, readings[n]);
        if (ec != std::errc()) break;
        ++n;
        p = next;
        if (p == end || *p != ',') break;
        ++p;
    }
    return n;
}

}  // namespace rxbench
