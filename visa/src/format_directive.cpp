// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "format_directive.h"

#include "text_util.h"

#include <climits>
#include <cstring>

namespace visa {
namespace {

// A printed width or precision beyond this is refused as an invalid format rather than taken as
// a request to allocate without bound; a scanned width only has to fit an int.
constexpr long kMaxOutputField = 1 << 16;
constexpr long kMaxInputField = INT_MAX;
// Room for the flags of one output directive, so that it can be rebuilt for snprintf.
constexpr std::size_t kMaxFlags = 7;

// Digits at `f` into `value` (left alone when there are none); false past `max`.
bool readField(const char*& f, long max, long& value) {
    if (!isDigit(*f)) return true;
    value = 0;
    while (isDigit(*f)) {
        value = value * 10 + (*f++ - '0');
        if (value > max) return false;
    }
    return true;
}

FormatLength readLength(const char*& f) {
    if (f[0] == 'h' && f[1] == 'h') return f += 2, FormatLength::Char;
    if (f[0] == 'l' && f[1] == 'l') return f += 2, FormatLength::LongLong;
    switch (*f) {
        case 'h': return ++f, FormatLength::Short;
        case 'l': return ++f, FormatLength::Long;
        case 'L': return ++f, FormatLength::LongDouble;
        case 'z': return ++f, FormatLength::Size;
        case 'Z': return ++f, FormatLength::Real64;
    }
    return FormatLength::None;
}

// A byte-order modifier at `f`, taken into `d`; false when there is none.
bool readByteOrder(const char*& f, Directive& d) {
    if (f[0] != '!' || f[1] != 'o' || (f[2] != 'b' && f[2] != 'l')) return false;
    d.littleEndian = f[2] == 'l';
    f += 3;
    return true;
}

// The count after an array's ',': digits, or the direction's mark for one from an argument.
bool readCount(const char*& f, FormatDirection direction, Directive& d) {
    const char fromArgument = direction == FormatDirection::Output ? '*' : '#';
    if (*f == fromArgument) {
        d.countFromArgument = true;
        ++f;
        return true;
    }
    if (!isDigit(*f)) return false;
    return readField(f, kMaxInputField, d.count);
}

// Whether the conversion exists in the direction, with the modifiers it was given.
ViStatus checkConversion(const Directive& d, FormatDirection direction) {
    const char c = d.conversion;
    const bool output = direction == FormatDirection::Output;
    const bool binary = isBinaryConversion(c);
    const bool counted = d.count >= 0 || d.countFromArgument;
    if (binary) {
        // Skipping a block needs no count: the block's own header has it.
        if (d.array || (!counted && !d.suppress)) return VI_ERROR_INV_FMT;
        switch (d.length) {
            case FormatLength::None:
            case FormatLength::Short:
            case FormatLength::Long:
            case FormatLength::LongLong:
            case FormatLength::Real32:
            case FormatLength::Real64: return VI_SUCCESS;
            default: return VI_ERROR_INV_FMT;
        }
    }
    if (d.length == FormatLength::Real64 || (!output && d.length == FormatLength::Size))
        return VI_ERROR_INV_FMT;
    if (d.numericForm && (!std::strchr("diufFeEgGaA", c) || d.length == FormatLength::Size))
        return VI_ERROR_INV_FMT;
    if (d.array) {
        // An array of numbers only, and one whose elements are of a known size.
        if (!counted || d.sized || !std::strchr("diuoxXfFeEgGaA", c) ||
            d.length == FormatLength::Size)
            return VI_ERROR_INV_FMT;
        return VI_SUCCESS;
    }
    if (c == 'n') return d.width < 0 && d.precision < 0 && !d.sized ? VI_SUCCESS : VI_ERROR_INV_FMT;
    if (std::strchr("diuoxXfFeEgGaAcs", c)) {
        // A length makes no sense for a character or a string written out.
        if (output && (c == 'c' || c == 's') && d.length != FormatLength::None)
            return VI_ERROR_INV_FMT;
    } else if (output || !std::strchr("tT[", c)) {
        return VI_ERROR_INV_FMT;
    }
    if (d.sized && !isTextConversion(c)) return VI_ERROR_INV_FMT;
    return VI_SUCCESS;
}

}  // namespace

ViStatus parseDirective(const char*& f, FormatDirection direction, Directive& d) {
    const bool output = direction == FormatDirection::Output;
    ++f;  // the '%'
    if (output) {
        const char* flags = f;
        while (*f && std::strchr("-+ 0#", *f)) ++f;
        if (static_cast<std::size_t>(f - flags) > kMaxFlags) return VI_ERROR_INV_FMT;
        d.flags = std::string_view(flags, static_cast<std::size_t>(f - flags));
        readByteOrder(f, d);
    } else {
        for (;; ++f) {
            if (*f == '*')
                d.suppress = true;
            else if (*f == '#')
                d.sized = true;
            else if (readByteOrder(f, d))
                --f;  // the loop steps past the last byte of it
            else
                break;
        }
    }

    const long maxField = output ? kMaxOutputField : kMaxInputField;
    if (output && *f == '*') {
        d.widthFromArgument = true;
        ++f;
    } else if (!readField(f, maxField, d.width) || d.width == 0) {
        return VI_ERROR_INV_FMT;
    }
    if (*f == ',') {
        ++f;
        d.array = true;
        if (!readCount(f, direction, d)) return VI_ERROR_INV_FMT;
    }
    if (output && *f == '.') {
        ++f;
        if (*f == '*') {
            d.precisionFromArgument = true;
            ++f;
        } else {
            d.precision = 0;
            if (!readField(f, maxField, d.precision)) return VI_ERROR_INV_FMT;
        }
    }
    if (output && *f == '@') {
        if (!f[1] || !std::strchr("123HQB", f[1])) return VI_ERROR_INV_FMT;
        d.numericForm = f[1];
        f += 2;
    }
    readByteOrder(f, d);

    d.length = readLength(f);
    d.conversion = *f;
    if (!*f) return VI_ERROR_INV_FMT;
    ++f;
    if (isBinaryConversion(d.conversion)) {
        // The width (or its argument) of a binary conversion is its element count.
        if (d.length == FormatLength::Size) d.length = FormatLength::Real32;
        d.count = d.width;
        d.countFromArgument = output ? d.widthFromArgument : d.sized;
        d.width = -1;
        d.widthFromArgument = false;
        d.sized = false;
    }
    if (!output && d.conversion == '[') {
        if (*f == '^') {
            d.setNegated = true;
            ++f;
        }
        const char* members = f;
        if (*f == ']') ++f;  // a leading ']' is a member
        while (*f && *f != ']') ++f;
        if (!*f) return VI_ERROR_INV_FMT;
        d.set = std::string_view(members, static_cast<std::size_t>(f - members));
        ++f;
    }
    return checkConversion(d, direction);
}

const char* lengthText(FormatLength length) {
    switch (length) {
        case FormatLength::None: return "";
        case FormatLength::Char: return "hh";
        case FormatLength::Short: return "h";
        case FormatLength::Long: return "l";
        case FormatLength::LongLong: return "ll";
        case FormatLength::LongDouble: return "L";
        case FormatLength::Size: return "z";
        case FormatLength::Real32: return "z";
        case FormatLength::Real64: return "Z";
    }
    return "";
}

}  // namespace visa
