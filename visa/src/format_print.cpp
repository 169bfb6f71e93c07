// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The writing half of the format engine (VISA formatted output, VPP-4.3 6.2). Each conversion is
// rebuilt as a C conversion and formatted by snprintf into a stack buffer, so the numbers look
// exactly as C prints them; an array prints each element so, between commas. The binary
// conversions send their elements' bytes in the order the directive asks for.
#include "format.h"

#include "format_binary.h"
#include "format_directive.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <type_traits>

namespace visa {
namespace {

// A width or precision beyond this is refused as an invalid format rather than a request to
// allocate without bound.
constexpr long kMaxFieldSize = 1 << 16;
// The longest data a definite block's header can state: nine digits.
constexpr std::size_t kMaxDefiniteBlock = 999'999'999;

class Printer {
  public:
    Printer(PrintOutput& out, VaArgs& args) : out_(out), args_(args) {}

    ViStatus run(const char* f) {
        while (*f) {
            if (*f == '\n') {
                if (ViStatus s = put("\n"); s < 0) return s;
                if (ViStatus s = out_.endOfMessage(); s < 0) return s;
                ++f;
                continue;
            }
            if (*f != '%') {
                const char* start = f;
                while (*f && *f != '%' && *f != '\n') ++f;
                if (ViStatus s = put(std::string_view(start, f - start)); s < 0) return s;
                continue;
            }
            if (f[1] == '%') {
                if (ViStatus s = put("%"); s < 0) return s;
                f += 2;
                continue;
            }
            ViStatus s = conversion(f);
            if (s < 0) return s;
        }
        return VI_SUCCESS;
    }

  private:
    // Formats one conversion starting at the '%' under `f` and moves `f` past it.
    ViStatus conversion(const char*& f) {
        Directive d;
        if (ViStatus s = parseDirective(f, FormatDirection::Output, d); s < 0) return s;
        // The arguments in the order their marks stand: width, count, precision.
        if (d.widthFromArgument) d.width = va_arg(args_.list, int);
        if (d.countFromArgument) d.count = va_arg(args_.list, ViInt32);
        if (d.precisionFromArgument) d.precision = va_arg(args_.list, int);
        if (d.conversion == 'n') return storeCount(d.length);
        if (isBinaryConversion(d.conversion)) return binary(d);
        if (d.count < 0 && d.array) return VI_ERROR_INV_FMT;
        if (d.width > kMaxFieldSize || d.width < -kMaxFieldSize || d.precision > kMaxFieldSize)
            return VI_ERROR_INV_FMT;

        char spec[32];
        buildSpec(d, lengthText(d.length), d.conversion, true, spec);
        const FormatLength length = d.length;
        if (d.array) return array(d, spec);
        switch (d.conversion) {
            case 'd':
            case 'i':
                if (length == FormatLength::LongLong)
                    return value(d, spec, va_arg(args_.list, long long));
                if (length == FormatLength::Long) return value(d, spec, va_arg(args_.list, long));
                if (length == FormatLength::Size)
                    return value(d, spec, va_arg(args_.list, std::size_t));
                return value(d, spec, va_arg(args_.list, int));
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (length == FormatLength::LongLong)
                    return value(d, spec, va_arg(args_.list, unsigned long long));
                if (length == FormatLength::Long)
                    return value(d, spec, va_arg(args_.list, unsigned long));
                if (length == FormatLength::Size)
                    return value(d, spec, va_arg(args_.list, std::size_t));
                return value(d, spec, va_arg(args_.list, unsigned int));
            case 'c': return emit(spec, va_arg(args_.list, int));
            case 's': {
                const char* text = va_arg(args_.list, const char*);
                if (!text) return VI_ERROR_USER_BUF;
                if (d.flags.empty() && d.width < 0 && d.precision < 0) return put(text);
                return emit(spec, text);
            }
            default:  // a real: parseDirective lets nothing else through
                if (length == FormatLength::LongDouble)
                    return value(d, spec, va_arg(args_.list, long double));
                return value(d, spec, va_arg(args_.list, double));
        }
    }

    // The elements of an array, each formatted by `spec`; the element type follows C's rules for
    // the conversion and length, except that a real without 'l' is a float (an array's elements
    // are not promoted).
    ViStatus array(const Directive& d, const char* spec) {
        const FormatLength length = d.length;
        switch (d.conversion) {
            case 'd':
            case 'i':
                switch (length) {
                    case FormatLength::Char: return elements<signed char>(d, spec, d.count);
                    case FormatLength::Short: return elements<short>(d, spec, d.count);
                    case FormatLength::Long: return elements<long>(d, spec, d.count);
                    case FormatLength::LongLong: return elements<long long>(d, spec, d.count);
                    default: return elements<int>(d, spec, d.count);
                }
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                switch (length) {
                    case FormatLength::Char: return elements<unsigned char>(d, spec, d.count);
                    case FormatLength::Short: return elements<unsigned short>(d, spec, d.count);
                    case FormatLength::Long: return elements<unsigned long>(d, spec, d.count);
                    case FormatLength::LongLong:
                        return elements<unsigned long long>(d, spec, d.count);
                    default: return elements<unsigned int>(d, spec, d.count);
                }
            default:
                switch (length) {
                    case FormatLength::Long: return elements<double>(d, spec, d.count);
                    case FormatLength::LongDouble: return elements<long double>(d, spec, d.count);
                    default: return elements<float>(d, spec, d.count);
                }
        }
    }

    template <class T>
    ViStatus elements(const Directive& d, const char* spec, long count) {
        const T* data = va_arg(args_.list, const T*);
        if (!data && count > 0) return VI_ERROR_USER_BUF;
        for (long i = 0; i < count; ++i) {
            if (i > 0)
                if (ViStatus s = put(","); s < 0) return s;
            if (ViStatus s = value(d, spec, data[i]); s < 0) return s;
        }
        return VI_SUCCESS;
    }

    // %b: a definite block "#<digits of the length><length><data>"; %B: an indefinite block
    // "#0<data>", which only the line feed and END after it can close; %y: the data alone.
    ViStatus binary(const Directive& d) {
        const void* data = va_arg(args_.list, const void*);
        if (d.count < 0) return VI_ERROR_INV_FMT;
        if (!data && d.count > 0) return VI_ERROR_USER_BUF;
        const std::size_t size = binaryElementSize(d.length);
        const std::size_t bytes = static_cast<std::size_t>(d.count) * size;
        if (d.conversion == 'b') {
            if (bytes > kMaxDefiniteBlock) return VI_ERROR_INV_FMT;
            char length[16];
            const int digits = std::snprintf(length, sizeof length, "%zu", bytes);
            char header[24];
            const int n = std::snprintf(header, sizeof header, "#%d%s", digits, length);
            if (ViStatus s = put(std::string_view(header, static_cast<std::size_t>(n))); s < 0)
                return s;
        } else if (d.conversion == 'B') {
            if (ViStatus s = put("#0"); s < 0) return s;
        }
        if (ViStatus s = elementBytes(static_cast<const char*>(data), bytes, size, d.littleEndian);
            s < 0)
            return s;
        if (d.conversion != 'B') return VI_SUCCESS;
        if (ViStatus s = put("\n"); s < 0) return s;
        return out_.endOfMessage();
    }

    // The bytes of the elements at `data` in wire order: as they lie when that is the host's
    // order, else turned through a stack buffer.
    ViStatus elementBytes(const char* data, std::size_t bytes, std::size_t size, bool little) {
        if (size == 1 || (std::endian::native == std::endian::little) == little)
            return put(std::string_view(data, bytes));
        char chunk[512];
        std::size_t filled = 0;
        for (std::size_t at = 0; at < bytes; at += size) {
            copyElement(data + at, chunk + filled, size, little);
            filled += size;
            if (filled == sizeof chunk || at + size >= bytes) {
                if (ViStatus s = put(std::string_view(chunk, filled)); s < 0) return s;
                filled = 0;
            }
        }
        return VI_SUCCESS;
    }

    // The directive rebuilt for snprintf with the given length and conversion, and the widths
    // that came from arguments in place.
    static void buildSpec(const Directive& d, const char* length, char conversion,
                          bool withPrecision, char (&spec)[32]) {
        int n = std::snprintf(spec, sizeof spec, "%%%.*s", static_cast<int>(d.flags.size()),
                              d.flags.data());
        if (d.widthFromArgument || d.width >= 0)
            n += std::snprintf(spec + n, sizeof spec - n, "%ld", d.width);
        // A negative precision from an argument is taken as omitted.
        if (withPrecision && d.precision >= 0)
            n += std::snprintf(spec + n, sizeof spec - n, ".%ld", d.precision);
        std::snprintf(spec + n, sizeof spec - n, "%s%c", length, conversion);
    }

    // One number, as its conversion prints it or in the IEEE 488.2 form '@' asks for.
    template <class T>
    ViStatus value(const Directive& d, const char* spec, T v) {
        if (!d.numericForm) return emit(spec, v);
        char form[32];
        if (d.numericForm == '2' || d.numericForm == '3') {
            buildSpec(d, "L", d.numericForm == '2' ? 'f' : 'E', true, form);
            return emit(form, static_cast<long double>(v));
        }
        // The integer forms take a real's integer part, saturated.
        long long integer = 0;
        if constexpr (std::is_floating_point_v<T>) {
            const long double whole = std::trunc(static_cast<long double>(v));
            constexpr auto lo = static_cast<long double>(LLONG_MIN);
            constexpr auto hi = static_cast<long double>(LLONG_MAX);
            integer = std::isnan(whole) ? 0
                      : whole <= lo     ? LLONG_MIN
                      : whole >= hi     ? LLONG_MAX
                                        : static_cast<long long>(whole);
        } else {
            if (d.numericForm == '1') {
                buildSpec(d, "ll", std::is_signed_v<T> ? 'd' : 'u', false, form);
                if constexpr (std::is_signed_v<T>)
                    return emit(form, static_cast<long long>(v));
                else
                    return emit(form, static_cast<unsigned long long>(v));
            }
            integer = static_cast<long long>(v);
        }
        if (d.numericForm == '1') {
            buildSpec(d, "ll", 'd', false, form);
            return emit(form, integer);
        }
        // #H, #Q, #B: the bits of the argument's type, so that -1 from an int is #HFFFFFFFF.
        constexpr unsigned bits = std::is_floating_point_v<T> ? 64 : sizeof(T) * 8;
        unsigned long long u = static_cast<unsigned long long>(integer);
        if constexpr (bits < 64) u &= (1ULL << bits) - 1;
        const unsigned base = d.numericForm == 'H' ? 16 : d.numericForm == 'Q' ? 8 : 2;
        char digits[2 + 64];
        char* end = digits + sizeof digits;
        char* p = end;
        do {
            *--p = "0123456789ABCDEF"[u % base];
            u /= base;
        } while (u != 0);
        *--p = d.numericForm;
        *--p = '#';
        return put(std::string_view(p, static_cast<std::size_t>(end - p)));
    }

    // %n: the bytes this call has written so far, into the integer its length names.
    ViStatus storeCount(FormatLength length) {
        switch (length) {
            case FormatLength::Char: return store<signed char>();
            case FormatLength::Short: return store<short>();
            case FormatLength::Long: return store<long>();
            case FormatLength::LongLong: return store<long long>();
            default: return store<int>();
        }
    }
    template <class T>
    ViStatus store() {
        T* p = va_arg(args_.list, T*);
        if (!p) return VI_ERROR_USER_BUF;
        *p = static_cast<T>(written_);
        return VI_SUCCESS;
    }

    template <class T>
    ViStatus emit(const char* spec, T value) {
        char buffer[256];
        int len = std::snprintf(buffer, sizeof buffer, spec, value);
        if (len < 0) return VI_ERROR_INV_FMT;
        if (static_cast<std::size_t>(len) < sizeof buffer)
            return put(std::string_view(buffer, static_cast<std::size_t>(len)));
        std::string large(static_cast<std::size_t>(len) + 1, '\0');
        std::snprintf(large.data(), large.size(), spec, value);
        large.resize(static_cast<std::size_t>(len));
        return put(large);
    }

    ViStatus put(std::string_view bytes) {
        written_ += bytes.size();
        return out_.put(bytes);
    }

    PrintOutput& out_;
    VaArgs& args_;
    std::size_t written_ = 0;
};

}  // namespace

ViStatus printFormatted(PrintOutput& out, const char* format, VaArgs& args) {
    if (!format) return VI_ERROR_USER_BUF;
    Printer printer(out, args);
    return printer.run(format);
}

}  // namespace visa
