// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The writing half of the format engine (VISA formatted output, VPP-4.3 6.2). Each conversion is
// rebuilt as a C conversion and formatted by snprintf into a stack buffer, so the numbers look
// exactly as C prints them.
#include "format.h"

#include "text_util.h"

#include <climits>
#include <cstdio>
#include <cstring>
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
        char spec[32];
        std::size_t n = 0;
        spec[n++] = *f++;
        while (std::strchr("-+ 0#", *f) && *f) {
            if (n >= 8) return VI_ERROR_INV_FMT;
            spec[n++] = *f++;
        }
        int width = -1, precision = -1;
        bool starWidth = false, starPrecision = false;
        if (*f == '*') {
            starWidth = true;
            ++f;
        } else if (!readNumber(f, width)) {
            return VI_ERROR_INV_FMT;
        }
        if (*f == '.') {
            ++f;
            if (*f == '*') {
                starPrecision = true;
                ++f;
            } else {
                precision = 0;
                if (!readNumber(f, precision)) return VI_ERROR_INV_FMT;
            }
        }
        if (*f == ',' || *f == '@') return VI_ERROR_NSUP_FMT;
        char length[3] = {0, 0, 0};
        if ((f[0] == 'h' && f[1] == 'h') || (f[0] == 'l' && f[1] == 'l')) {
            length[0] = f[0];
            length[1] = f[1];
            f += 2;
        } else if (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'z') {
            length[0] = *f++;
        }
        char conv = *f;
        if (!conv) return VI_ERROR_INV_FMT;
        ++f;

        if (starWidth) width = va_arg(args_.list, int);
        if (starPrecision) precision = va_arg(args_.list, int);
        if (width > kMaxFieldSize || width < -kMaxFieldSize || precision > kMaxFieldSize)
            return VI_ERROR_INV_FMT;
        if (starWidth || width >= 0) n += std::snprintf(spec + n, sizeof spec - n, "%d", width);
        if (starPrecision || precision >= 0)
            n += std::snprintf(spec + n, sizeof spec - n, ".%d", precision < 0 ? 0 : precision);
        if (starPrecision && precision < 0) n -= 2;  // a negative precision is taken as omitted
        for (char l : length)
            if (l) spec[n++] = l;
        spec[n++] = conv;
        spec[n] = '\0';

        switch (conv) {
            case 'd':
            case 'i':
                if (length[0] == 'l' && length[1] == 'l')
                    return emit(spec, va_arg(args_.list, long long));
                if (length[0] == 'l') return emit(spec, va_arg(args_.list, long));
                if (length[0] == 'z') return emit(spec, va_arg(args_.list, std::size_t));
                return emit(spec, va_arg(args_.list, int));
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (length[0] == 'l' && length[1] == 'l')
                    return emit(spec, va_arg(args_.list, unsigned long long));
                if (length[0] == 'l') return emit(spec, va_arg(args_.list, unsigned long));
                if (length[0] == 'z') return emit(spec, va_arg(args_.list, std::size_t));
                return emit(spec, va_arg(args_.list, unsigned int));
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (length[0] == 'L') return emit(spec, va_arg(args_.list, long double));
                return emit(spec, va_arg(args_.list, double));
            case 'c':
                if (length[0]) return VI_ERROR_INV_FMT;
                return emit(spec, va_arg(args_.list, int));
            case 's': {
                if (length[0]) return VI_ERROR_INV_FMT;
                const char* text = va_arg(args_.list, const char*);
                if (!text) return VI_ERROR_USER_BUF;
                if (width < 0 && precision < 0 && n == 2) return out_.put(text);  // plain "%s"
                return emit(spec, text);
            }
            case 'b':
            case 'B':
            case 'y':
            case 'Y': return VI_ERROR_NSUP_FMT;
            default: return VI_ERROR_INV_FMT;
        }
    }

    static bool readNumber(const char*& f, int& out) {
        if (!isDigit(*f)) return true;
        long value = 0;
        while (isDigit(*f)) {
            value = value * 10 + (*f++ - '0');
            if (value > kMaxFieldSize) return false;
        }
        out = static_cast<int>(value);
        return true;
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
