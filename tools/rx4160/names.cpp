// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "names.h"

#include <cctype>

namespace rx4160 {

// Compares and lists names without regard to case by lowering copies of them byte by byte; the
// lookups walk a driver table whose first count entries must all be valid strings.
std::string lowerCase(const std::string& text) {
    std::string out = text;
    // tolower is undefined for negative values other than EOF, which a plain char can hold.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(const std::string& a, const std::string& b) { return lowerCase(a) == lowerCase(b); }

int indexOfName(const ViChar* const table[], int count, const std::string& name) {
    for (int i = 0; i < count; ++i) {
        if (sameName(name, table[i])) return i;
    }
    return -1;
}

std::string namesOf(const ViChar* const table[], int count) {
    std::string names;
    for (int i = 0; i < count; ++i) names += (i ? ", " : "") + lowerCase(table[i]);
    return names;
}

}  // namespace rx4160
