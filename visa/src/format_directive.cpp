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

FormatLength readLength(const char*& f, FormatDirection direction) {
    if (f[0] == 'h' && f[1] == 'h') return f += 2, FormatLength::Char;
    if (f[0] == 'l' && f[1] == 'l') return f += 2, FormatLength::LongLong;
    switch (*f) {
        case 'h': return ++f, FormatLength::Short;
        case 'l': return ++f, FormatLength::Long;
        case 'L': return ++f, FormatLength::LongDouble;
        case 'z':
            if (direction == FormatDirection::Output) return ++f, FormatLength::Size;
            break;
    }
    return FormatLength::None;
}

// Whether the conversion exists in the direction, with the modifiers it was given.
ViStatus checkConversion(const Directive& d, FormatDirection direction) {
    const char c = d.conversion;
    if (c == 'b' || c == 'B' || c == 'y' || c == 'Y') return VI_ERROR_NSUP_FMT;
    if (std::strchr("diuoxXfFeEgGaAcs", c)) {
        // A length makes no sense for a character or a string written out.
        if (direction == FormatDirection::Output && (c == 'c' || c == 's') &&
            d.length != FormatLength::None)
            return VI_ERROR_INV_FMT;
    } else if (direction == FormatDirection::Output || !std::strchr("tT[", c)) {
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
    } else {
        for (;; ++f) {
            if (*f == '*')
                d.suppress = true;
            else if (*f == '#')
                d.sized = true;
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
    if (*f == ',' || (output && *f == '@')) return VI_ERROR_NSUP_FMT;

    d.length = readLength(f, direction);
    d.conversion = *f;
    if (!*f) return VI_ERROR_INV_FMT;
    ++f;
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
    }
    return "";
}

}  // namespace visa
