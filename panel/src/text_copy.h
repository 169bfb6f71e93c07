// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

#include <cstddef>
#include <cstring>

// Copies as much of `text` as `target` holds and terminates it inside its capacity.
template <std::size_t N>
void copyText(char (&target)[N], const char* text) {
    const std::size_t length = strnlen(text, N - 1);
    std::memcpy(target, text, length);
    target[length] = '\0';
}
