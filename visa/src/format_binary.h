// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The elements of the binary conversions (%b %B %y): their size by length modifier and their
// bytes in the byte order a directive asks for, whatever the host's own order is.

#include "format_directive.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace visa {

// The bytes of one element: 1 without a length, 2 for 'h', 4 for 'l' and 'z', 8 for 'll' and 'Z'.
constexpr std::size_t binaryElementSize(FormatLength length) {
    switch (length) {
        case FormatLength::Short: return 2;
        case FormatLength::Long:
        case FormatLength::Real32: return 4;
        case FormatLength::LongLong:
        case FormatLength::Real64: return 8;
        default: return 1;
    }
}

// Copies one element of `size` bytes from `from` to `to`, reversing it when the wanted order is
// not the host's. The same step turns host order into wire order and back.
inline void copyElement(const void* from, void* to, std::size_t size, bool littleEndian) {
    const bool hostLittle = std::endian::native == std::endian::little;
    if (hostLittle == littleEndian || size == 1) {
        std::memcpy(to, from, size);
        return;
    }
    const auto* in = static_cast<const unsigned char*>(from);
    auto* out = static_cast<unsigned char*>(to);
    for (std::size_t i = 0; i < size; ++i) out[i] = in[size - 1 - i];
}

}  // namespace visa
