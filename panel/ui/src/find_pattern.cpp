// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "userint.h"

namespace {

// Searches a stretch of a C string for a pattern, from either end, and returns the match's index
// from the start of the buffer or -1. FindPattern() narrows the range first, so matchesAt() reads
// only bytes inside it.
bool matchesAt(const char* at, const char* pattern, std::size_t length, bool caseSensitive) {
    for (std::size_t i = 0; i < length; ++i) {
        // Unsigned, because std::tolower is undefined for negative char values.
        const auto a = static_cast<unsigned char>(at[i]);
        const auto b = static_cast<unsigned char>(pattern[i]);
        if (caseSensitive ? a != b : std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

}  // namespace

int FindPattern(const char* buffer, int startIndex, int numberOfBytes, const char* pattern,
                int caseSensitive, int startFromRight) {
    if (buffer == nullptr || pattern == nullptr || startIndex < 0 || numberOfBytes < -1) return -1;
    const std::size_t bufferLength = std::strlen(buffer);
    if (static_cast<std::size_t>(startIndex) > bufferLength) return -1;
    std::size_t end = bufferLength;
    if (numberOfBytes != -1)
        end = std::min(bufferLength, static_cast<std::size_t>(startIndex) + numberOfBytes);
    const std::size_t length = std::strlen(pattern);
    // An empty pattern finds nothing. end is at least startIndex here, so the subtraction cannot
    // wrap.
    if (length == 0 || length > end - startIndex) return -1;
    const std::size_t last = end - length;
    if (startFromRight != 0) {
        // Tests before it decrements, so i visits last down to startIndex and stops without
        // wrapping below 0. For abc in abcabc last is 3, which matches at once; from the left the
        // result is 0.
        for (std::size_t i = last + 1; i-- > static_cast<std::size_t>(startIndex);) {
            if (matchesAt(buffer + i, pattern, length, caseSensitive != 0))
                return static_cast<int>(i);
        }
        return -1;
    }
    for (std::size_t i = startIndex; i <= last; ++i) {
        if (matchesAt(buffer + i, pattern, length, caseSensitive != 0)) return static_cast<int>(i);
    }
    return -1;
}
