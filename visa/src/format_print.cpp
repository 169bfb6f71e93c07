// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The writing half of the format engine (VISA formatted output, VPP-4.3 6.2). Each conversion is
// rebuilt as a C conversion and formatted by snprintf into a stack buffer, so the numbers look
// exactly as C prints them.
#include "format.h"

#include "format_directive.h"

#include <cstdio>
#include <string>

namespace visa {
namespace {

// A width or precision beyond this is refused as an invalid format rather than a request to
// allocate without bound.
constexpr long kMaxFieldSize = 1 << 16;

class Printer {
  public:
    Printer(PrintOutput& out, VaArgs& args) : out_(out), args_(args) {}

    ViStatus run(const char* f) {
        while (*f) {
            if (*f == '\n') {
                if (ViStatus s = out_.put("\n"); s < 0) return s;
                if (ViStatus s = out_.endOfMessage(); s < 0) return s;
                ++f;
                continue;
            }
            if (*f != '%') {
                const char* start = f;
                while (*f && *f != '%' && *f != '\n') ++f;
                if (ViStatus s = out_.put(std::string_view(start, f - start)); s < 0) return s;
                continue;
            }
            if (f[1] == '%') {
                if (ViStatus s = out_.put("%"); s < 0) return s;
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
        if (d.widthFromArgument) d.width = va_arg(args_.list, int);
        if (d.precisionFromArgument) d.precision = va_arg(args_.list, int);
        if (d.width > kMaxFieldSize || d.width < -kMaxFieldSize || d.precision > kMaxFieldSize)
            return VI_ERROR_INV_FMT;

        // The directive rebuilt for snprintf, with the widths that came from arguments in place.
        char spec[32];
        int n = std::snprintf(spec, sizeof spec, "%%%.*s", static_cast<int>(d.flags.size()),
                              d.flags.data());
        if (d.widthFromArgument || d.width >= 0)
            n += std::snprintf(spec + n, sizeof spec - n, "%ld", d.width);
        // A negative precision from an argument is taken as omitted.
        if (d.precision >= 0) n += std::snprintf(spec + n, sizeof spec - n, ".%ld", d.precision);
        std::snprintf(spec + n, sizeof spec - n, "%s%c", lengthText(d.length), d.conversion);

        const FormatLength length = d.length;
        switch (d.conversion) {
            case 'd':
            case 'i':
                if (length == FormatLength::LongLong)
                    return emit(spec, va_arg(args_.list, long long));
                if (length == FormatLength::Long) return emit(spec, va_arg(args_.list, long));
                if (length == FormatLength::Size)
                    return emit(spec, va_arg(args_.list, std::size_t));
                return emit(spec, va_arg(args_.list, int));
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (length == FormatLength::LongLong)
                    return emit(spec, va_arg(args_.list, unsigned long long));
                if (length == FormatLength::Long)
                    return emit(spec, va_arg(args_.list, unsigned long));
                if (length == FormatLength::Size)
                    return emit(spec, va_arg(args_.list, std::size_t));
                return emit(spec, va_arg(args_.list, unsigned int));
            case 'c': return emit(spec, va_arg(args_.list, int));
            case 's': {
                const char* text = va_arg(args_.list, const char*);
                if (!text) return VI_ERROR_USER_BUF;
                if (d.flags.empty() && d.width < 0 && d.precision < 0) return out_.put(text);
                return emit(spec, text);
            }
            default:  // a real: parseDirective lets nothing else through
                if (length == FormatLength::LongDouble)
                    return emit(spec, va_arg(args_.list, long double));
                return emit(spec, va_arg(args_.list, double));
        }
    }

    template <class T>
    ViStatus emit(const char* spec, T value) {
        char buffer[256];
        int len = std::snprintf(buffer, sizeof buffer, spec, value);
        if (len < 0) return VI_ERROR_INV_FMT;
        if (static_cast<std::size_t>(len) < sizeof buffer)
            return out_.put(std::string_view(buffer, static_cast<std::size_t>(len)));
        std::string large(static_cast<std::size_t>(len) + 1, '\0');
        std::snprintf(large.data(), large.size(), spec, value);
        large.resize(static_cast<std::size_t>(len));
        return out_.put(large);
    }

    PrintOutput& out_;
    VaArgs& args_;
};

}  // namespace

ViStatus printFormatted(PrintOutput& out, const char* format, VaArgs& args) {
    if (!format) return VI_ERROR_USER_BUF;
    Printer printer(out, args);
    return printer.run(format);
}

}  // namespace visa
