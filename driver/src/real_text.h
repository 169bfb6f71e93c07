// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Reals as the driver writes them into commands: as "%g" would, but with as many significant
// digits as it takes for the text to read back as the same double, so that no digit the caller
// gave is lost on the way to the instrument ("1.234567", "9.999995", "4e-07"). A value that six
// digits carry keeps its "%g" text ("10", "0.0005", "1.51e+06").

#include <charconv>
#include <cstdio>

namespace kprx4160 {

struct RealText {
    // "-2.2250738585072014e-308", the longest, and the terminator.
    char text[32];
};

inline RealText realText(double value) {
    // The shortest form that reads back as `value` tells how many digits that takes.
    char shortest[32];
    const std::to_chars_result result =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    int digits = 0;
    for (const char* c = shortest; c < result.ptr && *c != 'e'; ++c) {
        if (*c >= '0' && *c <= '9') ++digits;
    }
    RealText out{};
    std::snprintf(out.text, sizeof out.text, "%.*g", digits > 6 ? digits : 6, value);
    return out;
}

}  // namespace kprx4160
