// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Reals as the driver writes them into commands: the shortest text that reads back as the same
// double, so that no digit the caller gave is lost on the way to the instrument ("1.234567",
// "9.999995", "4e-07", "2e+07").

#include <charconv>

namespace kprx4160 {

struct RealText {
    // The longest shortest form of a double ("-2.2250738585072014e-308") and the terminator.
    char text[32];
};

inline RealText realText(double value) {
    RealText out{};
    const std::to_chars_result result =
        std::to_chars(out.text, out.text + sizeof out.text - 1, value);
    *result.ptr = '\0';
    return out;
}

}  // namespace kprx4160
