// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The reading half of the format engine (VISA formatted input, VPP-4.3 6.2).
#include "format.h"

#include "format_binary.h"
#include "format_directive.h"
#include "text_util.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace visa {
namespace {

// Longest number token read without a width; longer runs of digits are not a number a
// conversion could store anyway.
constexpr std::size_t kMaxNumberLength = 128;

// The characters of one number. A token up to kMaxNumberLength stays in place, so that a reply
// of thousands of numbers costs no allocation per number; only a longer one, which takes a
// width to read, goes to the heap.
class Token {
  public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return size_ <= kMaxNumberLength ? short_ : long_.data(); }
    char operator[](std::size_t i) const { return data()[i]; }
    operator std::string_view() const { return {data(), size_}; }

    void append(std::string_view bytes) {
        // Written so that no sum can wrap: the compiler then sees that the copy stays inside.
        if (size_ <= kMaxNumberLength && bytes.size() <= kMaxNumberLength - size_) {
            std::memcpy(short_ + size_, bytes.data(), bytes.size());
        } else {
            if (size_ <= kMaxNumberLength) long_.assign(short_, size_);
            long_.append(bytes);
        }
        size_ += bytes.size();
    }
    void push_back(char c) {
        if (size_ < kMaxNumberLength)
            short_[size_++] = c;
        else
            append(std::string_view(&c, 1));
    }

  private:
    char short_[kMaxNumberLength];
    std::string long_;
    std::size_t size_ = 0;
};

// Where the bytes of a block go: whole elements into the caller's array, as many as it holds. The
// bytes of an element that the block breaks off are never stored, nor any beyond the array.
class ElementSink {
  public:
    ElementSink(unsigned char* data, std::size_t size, std::size_t capacity)
        : data_(data), size_(size), room_(capacity * size) {}

    void add(const char* bytes, std::size_t n) {
        while (n > 0 && kept_ < room_) {
            if (partial_ == 0 && n >= size_) {
                const std::size_t whole = std::min(n - n % size_, room_ - kept_);
                if (data_) std::memcpy(data_ + kept_, bytes, whole);
                kept_ += whole;
                bytes += whole;
                n -= whole;
                continue;
            }
            pending_[partial_++] = static_cast<unsigned char>(*bytes++);
            --n;
            if (partial_ == size_) {
                if (data_) std::memcpy(data_ + kept_, pending_, size_);
                kept_ += size_;
                partial_ = 0;
            }
        }
    }
    // The elements stored.
    std::size_t elements() const { return kept_ / size_; }

  private:
    unsigned char* data_;
    std::size_t size_;
    std::size_t room_;
    std::size_t kept_ = 0;
    unsigned char pending_[8] = {};
    std::size_t partial_ = 0;
};

// What a real too large or too small for a double becomes, as strtod makes it: infinity or zero,
// of its sign. from_chars leaves its target alone then, so the token tells which: by the place of
// its first significant digit plus its exponent.
double outOfRange(std::string_view token) {
    std::size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
    long long place = 0;  // 1 for a units digit, 0 for tenths, -1 for hundredths
    bool significant = false;
    for (; i < token.size() && isDigit(token[i]); ++i) {
        significant = significant || token[i] != '0';
        if (significant) ++place;
    }
    if (i < token.size() && token[i] == '.')
        for (++i; i < token.size() && isDigit(token[i]); ++i) {
            if (significant) continue;
            significant = token[i] != '0';
            if (!significant) --place;
        }
    long long exponent = 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        const bool negative = i < token.size() && token[i] == '-';
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        for (; i < token.size() && isDigit(token[i]); ++i)
            exponent = std::min(exponent * 10 + (token[i] - '0'), 1LL << 40);
        if (negative) exponent = -exponent;
    }
    return std::copysign(place + exponent > 0 ? HUGE_VAL : 0.0, token[0] == '-' ? -1.0 : 1.0);
}

// A decimal token as a real; false when it holds none. from_chars takes a '-' but no '+'.
bool toReal(std::string_view token, double& value) {
    const char* first = token.data() + (token[0] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(first, token.data() + token.size(), value);
    if (ptr == first) return false;
    if (ec == std::errc::result_out_of_range) value = outOfRange(token);
    return true;
}

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;

// The value of the decimal digit `c`; above 9 when `c` is no digit.
constexpr unsigned digitValue(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }

// The eight bytes at `p` as the value of eight decimal digits, all in one word; false when one
// of them is no digit. The bit tricks are those of the fast float parsers (fast_float, simdjson).
bool eightDigits(const char* p, std::uint64_t& value) {
    if constexpr (std::endian::native != std::endian::little) return false;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if ((((word + 0x4646464646464646) | (word - 0x3030303030303030)) & 0x8080808080808080) != 0)
        return false;
    word -= 0x3030303030303030;
    word = word * 10 + (word >> 8);  // pairs of digits in every other byte
    constexpr std::uint64_t kPairs = 0x000000FF000000FF;
    value = ((word & kPairs) * (100 + (1000000ULL << 32)) +
             ((word >> 16) & kPairs) * (1 + (10000ULL << 32))) >>
            32;
    return true;
}

// The unsigned decimal number at `p` (a digit or a point first), of the kind instruments send,
// converted where a double holds both of its parts exactly: at most 19 digits making at most
// 2^53, times or divided by a power of ten up to 10^22. The one operation then rounds once,
// correctly, and the magnitude is the one from_chars finds. The end of the number, or null
// (nothing converted) for any other: more digits, a larger power, an exponent of more than three
// digits or of none, or no digit at all.
const char* exactShortReal(const char* p, const char* end, double& magnitude) {
    // Where intermediate results carry more precision than a double, one operation is not one
    // rounding.
    if constexpr (FLT_EVAL_METHOD != 0) return nullptr;
    std::uint64_t mantissa = 0;
    const auto takeDigits = [&] {
        const char* first = p;
        // Eight at a time only where a run of them may start: most integer parts are one digit.
        if (end - p >= 8 && isDigit(p[1]))
            for (std::uint64_t eight; end - p >= 8 && eightDigits(p, eight); p += 8)
                mantissa = mantissa * 100000000 + eight;
        for (unsigned digit; p < end && (digit = digitValue(*p)) <= 9; ++p)
            mantissa = mantissa * 10 + digit;
        return p - first;
    };
    std::ptrdiff_t digits = takeDigits();
    std::ptrdiff_t power = 0;
    if (p < end && *p == '.') {
        ++p;
        power = -takeDigits();
        digits -= power;
    }
    if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return nullptr;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negativeExponent = p < end && *p == '-';
        if (p < end && (*p == '+' || *p == '-')) ++p;
        const char* first = p;
        std::ptrdiff_t exponent = 0;
        for (unsigned digit; p < end && (digit = digitValue(*p)) <= 9; ++p) {
            if (p - first == 3) return nullptr;
            exponent = exponent * 10 + digit;
        }
        if (p == first) return nullptr;
        power += negativeExponent ? -exponent : exponent;
    }
    if (power < -kMaxExactPower || power > kMaxExactPower) return nullptr;
    magnitude = power < 0 ? static_cast<double>(mantissa) / kExactPowersOfTen[-power]
                          : static_cast<double>(mantissa) * kExactPowersOfTen[power];
    return p;
}

// The end of the number at `p`, converted into `value` where it lies (exactly as above, or by
// std::from_chars), when that is the number the general scan takes: a sign at most and then a digit
// or a point (so neither "inf" nor "nan" nor "+-1", which from_chars would read), no exponent mark
// after it
// ("1e" and "1e+" are taken whole), and an end before `end` and within the longest token. Null
// otherwise, for the general scan to decide.
const char* realInPlace(const char* p, const char* end, double& value) {
    if (end - p > static_cast<std::ptrdiff_t>(kMaxNumberLength)) end = p + kMaxNumberLength + 1;
    const char* digits = p < end && (*p == '+' || *p == '-') ? p + 1 : p;
    if (digits == end || !(isDigit(*digits) || *digits == '.')) return nullptr;
    double magnitude = 0;
    if (const char* next = exactShortReal(digits, end, magnitude)) {
        value = *p == '-' ? -magnitude : magnitude;
        return next == end ? nullptr : next;
    }
    const char* first = *p == '+' ? digits : p;
    const auto [next, ec] = std::from_chars(first, end, value);
    if (next == first || next == end || *next == 'e' || *next == 'E') return nullptr;
    if (ec == std::errc::result_out_of_range) value = outOfRange({p, next});
    return next;
}

// A reading list's own form, "%lg%c" and its kin: one real into a double, then the one
// character after it.
bool isRealThenChar(const char* f) {
    return f[0] == '%' && f[1] == 'l' && f[3] == '%' && f[4] == 'c' && f[5] == '\0' &&
           isRealConversion(f[2]);
}

class Scanner {
  public:
    Scanner(ScanInput& in, VaArgs& args) : in_(in), args_(args) {}

    ViStatus run(const char* f, bool& mismatch) {
        while (*f && !end_ && status_ == VI_SUCCESS) {
            char c = *f;
            if (isWhite(c)) {
                skipWhite();
                ++f;
            } else if (c != '%' || f[1] == '%') {
                matchLiteral(c);
                f += c == '%' ? 2 : 1;
            } else {
                Directive spec;
                if (ViStatus s = parseDirective(f, FormatDirection::Input, spec); s < 0) return s;
                convert(spec);
            }
        }
        mismatch = mismatch_;
        return status_;
    }

  private:
    bool peek(char& c) {
        ViStatus s = in_.peek(c);
        if (s == VI_SUCCESS) return true;
        if (s == kInputExhausted)
            end_ = true;
        else
            status_ = s;
        return false;
    }
    void take() {
        ++taken_;
        if (in_.advance()) end_ = true;
    }
    void skip(std::size_t count) {
        taken_ += count;
        in_.skipPlain(count);
    }
    void mismatch() {
        mismatch_ = true;
        status_ = VI_ERROR_INV_FMT;
    }

    // Skips white space of the input; false when the message ended or the input failed. A
    // message that held nothing but white space before any data of this call was consumed is
    // left behind, and the scan goes on with the next one (VPP-4.3 Obs. 6.2.12).
    bool skipWhite() {
        for (;;) {
            if (end_) return false;
            std::string_view run = in_.plainBytes();
            std::size_t white = 0;
            while (white < run.size() && isWhite(run[white])) ++white;
            if (white > 0) skip(white);
            if (white < run.size()) return true;
            char c;
            if (!peek(c)) return false;
            if (!isWhite(c)) return true;
            take();
            if (end_ && !consumed_) end_ = false;
        }
    }

    void matchLiteral(char expected) {
        if (!skipWhite()) return;
        char c;
        if (!peek(c)) return;
        if (c != expected) return mismatch();
        take();
        consumed_ = true;
    }

    template <class T>
    T* argument() {
        T* p = va_arg(args_.list, T*);
        if (!p) status_ = VI_ERROR_USER_BUF;
        return p;
    }

    void convert(const Directive& spec) {
        if (spec.conversion == 'n') return storeTaken(spec);
        if (isTextConversion(spec.conversion)) return convertText(spec);
        if (isBinaryConversion(spec.conversion)) return convertBinary(spec);
        if (spec.array)
            return forTarget(spec,
                             [&](auto type) { convertArray<typename decltype(type)::type>(spec); });
        return convertNumber(spec);
    }

    // --- Numbers ---------------------------------------------------------------------------

    struct Number {
        bool isReal = false;
        double real = 0;
        long long integer = 0;  // saturated
        bool negative = false;
        unsigned long long magnitude = 0;
    };

    // Takes the next byte into `token` when `pred` accepts it and the token has room.
    template <class Pred>
    bool accept(Token& token, std::size_t limit, Pred pred) {
        if (end_ || token.size() >= limit) return false;
        if (std::string_view run = in_.plainBytes(); !run.empty()) {
            if (!pred(run[0])) return false;
            token.push_back(run[0]);
            skip(1);
            consumed_ = true;
            return true;
        }
        char c;
        if (!peek(c) || !pred(c)) return false;
        token.push_back(c);
        take();
        consumed_ = true;
        return true;
    }

    // Takes bytes as long as `pred` accepts them and the token has room: plain bytes in runs,
    // the others one at a time.
    template <class Pred>
    void acceptRun(Token& token, std::size_t limit, Pred pred) {
        for (;;) {
            if (end_ || token.size() >= limit) return;
            std::string_view run = in_.plainBytes();
            if (run.empty()) {
                if (!accept(token, limit, pred)) return;
                continue;
            }
            const std::size_t room = limit - token.size();
            std::size_t n = 0;
            while (n < run.size() && n < room && pred(run[n])) ++n;
            if (n == 0) return;
            token.append(run.substr(0, n));
            skip(n);
            consumed_ = true;
            if (n < run.size()) return;
        }
    }

    // A decimal number that lies whole inside the plain bytes, converted where it lies: the
    // common case of a reply of many numbers. False, with nothing taken, when the number may go
    // on beyond them or beyond `limit`, or when no digit starts it; readNumber then takes it byte
    // by byte, and the bytes it takes and the value it finds are the same.
    bool decimalInPlace(std::size_t limit, bool realTarget, Number& n) {
        const std::size_t length = decimalLength(in_.plainBytes(), limit, realTarget, n);
        if (length == 0) return false;
        skip(length);
        consumed_ = true;
        return true;
    }

    // The length of the decimal number that starts `run` and ends inside it, converted into `n`
    // (as a real for a real target, whatever its form); 0 when there is none or it may go on
    // beyond `run` or beyond `limit`.
    static std::size_t decimalLength(std::string_view run, std::size_t limit, bool realTarget,
                                     Number& n) {
        // A byte beyond the limit is enough to see that the number goes on.
        if (limit < run.size()) run = run.substr(0, limit + 1);
        std::size_t i = 0;
        const auto sign = [&] {
            if (i < run.size() && (run[i] == '+' || run[i] == '-')) ++i;
        };
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < run.size() && isDigit(run[i])) ++i;
            return i - from;
        };
        sign();
        const std::size_t digitsAt = i;
        std::size_t mantissaDigits = digits();
        bool real = false;
        if (i < run.size() && run[i] == '.') {
            ++i;
            real = true;
            mantissaDigits += digits();
        }
        if (mantissaDigits == 0) return 0;
        const std::size_t mantissaEnd = i;
        if (i < run.size() && (run[i] == 'e' || run[i] == 'E')) {
            ++i;
            real = true;
            sign();
            digits();
        }
        if (i >= run.size() || i > limit) return 0;
        if (real || realTarget) {
            if (!toReal(run.substr(0, i), n.real)) return 0;
            n.isReal = true;
        } else {
            // Digits alone always convert; beyond 64 bits they saturate.
            integerDigits(run.substr(digitsAt, mantissaEnd - digitsAt), 10, run[0] == '-', n);
        }
        return i;
    }

    // Reads one number token; false on no number (a mismatch) or an input failure.
    bool readNumber(const Directive& spec, Number& n) {
        if (!skipWhite()) return false;
        std::size_t limit =
            spec.width > 0 ? static_cast<std::size_t>(spec.width) : kMaxNumberLength;
        const char conversion = spec.conversion;
        const bool realTarget = isRealConversion(conversion);
        if (conversion != 'x' && conversion != 'X' && conversion != 'o' &&
            decimalInPlace(limit, realTarget, n))
            return true;
        Token token;
        int base = 10;
        bool (*isSign)(char) = [](char c) { return c == '+' || c == '-'; };
        if (accept(token, limit, [](char c) { return c == '#'; })) {
            if (!accept(token, limit, [](char c) {
                    char u = toUpper(c);
                    return u == 'H' || u == 'Q' || u == 'B';
                }))
                return failField();
            char kind = toUpper(token[1]);
            base = kind == 'H' ? 16 : kind == 'Q' ? 8 : 2;
            bool (*digit)(char) = base == 16  ? +[](char c) { return isXDigit(c); }
                                  : base == 8 ? +[](char c) { return c >= '0' && c <= '7'; }
                                              : +[](char c) { return c == '0' || c == '1'; };
            acceptRun(token, limit, digit);
            return integerToken(std::string_view(token).substr(2), base, false, n);
        }
        accept(token, limit, isSign);
        bool negative = !token.empty() && token[0] == '-';
        std::size_t digitsAt = token.size();
        char conv = spec.conversion;
        if (conv == 'x' || conv == 'X') {
            acceptRun(token, limit, [](char c) { return isXDigit(c) || c == 'x' || c == 'X'; });
            std::string_view digits = std::string_view(token).substr(digitsAt);
            if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
                digits.remove_prefix(2);
            return integerToken(digits, 16, negative, n);
        }
        if (conv == 'o') {
            acceptRun(token, limit, [](char c) { return c >= '0' && c <= '7'; });
            return integerToken(std::string_view(token).substr(digitsAt), 8, negative, n);
        }
        // Decimal NRf: digits, an optional fraction, an optional exponent.
        acceptRun(token, limit, isDigit);
        bool real = false;
        if (accept(token, limit, [](char c) { return c == '.'; })) {
            real = true;
            acceptRun(token, limit, isDigit);
        }
        std::string_view mantissa = std::string_view(token).substr(digitsAt);
        if (mantissa.empty() || mantissa == ".") return failField();
        if (accept(token, limit, [](char c) { return c == 'e' || c == 'E'; })) {
            real = true;
            accept(token, limit, isSign);
            acceptRun(token, limit, isDigit);
        }
        if (!real && !realTarget) return integerToken(mantissa, 10, negative, n);
        if (!toReal(token, n.real)) return failField();
        n.isReal = true;
        return true;
    }

    bool failField() {
        if (status_ == VI_SUCCESS) mismatch();
        return false;
    }

    bool integerToken(std::string_view digits, int base, bool negative, Number& n) {
        return integerDigits(digits, base, negative, n) || failField();
    }

    // False when `digits` are not all digits of `base` (or there are none).
    static bool integerDigits(std::string_view digits, int base, bool negative, Number& n) {
        if (digits.empty()) return false;
        unsigned long long magnitude = 0;
        auto [ptr, ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
        if (ptr != digits.data() + digits.size()) return false;
        if (ec == std::errc::result_out_of_range) magnitude = ULLONG_MAX;
        n.negative = negative;
        n.magnitude = magnitude;
        if (negative)
            n.integer = magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1
                            ? LLONG_MIN
                            : static_cast<long long>(0ULL - magnitude);
        else
            n.integer = magnitude > static_cast<unsigned long long>(LLONG_MAX)
                            ? LLONG_MAX
                            : static_cast<long long>(magnitude);
        return true;
    }

    // The value an integer target receives: rounded half away from zero, saturated to [lo, hi].
    static long long clampInteger(const Number& n, long long lo, long long hi) {
        if (n.isReal) {
            double r = std::round(n.real);
            if (std::isnan(r)) return 0;
            if (r <= static_cast<double>(lo)) return lo;
            if (r >= static_cast<double>(hi)) return hi;
            return static_cast<long long>(r);
        }
        return n.integer < lo ? lo : n.integer > hi ? hi : n.integer;
    }

    // Unsigned targets wrap a negative value as C's strtoul does.
    static unsigned long long unsignedValue(const Number& n, unsigned long long hi) {
        if (n.isReal) {
            if (n.real < 0)
                return static_cast<unsigned long long>(clampInteger(n, LLONG_MIN, 0)) & hi;
            double r = std::round(n.real);
            if (std::isnan(r)) return 0;
            return r >= static_cast<double>(hi) ? hi : static_cast<unsigned long long>(r);
        }
        if (n.negative) return (0ULL - n.magnitude) & hi;
        return n.magnitude > hi ? hi : n.magnitude;
    }

    // The value a target of type T receives.
    template <class T>
    static T valueAs(const Number& n) {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(n.isReal ? n.real
                                           : (n.negative ? -static_cast<double>(n.magnitude)
                                                         : static_cast<double>(n.magnitude)));
        else if constexpr (std::is_signed_v<T>)
            return static_cast<T>(
                clampInteger(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        else
            return static_cast<T>(unsignedValue(n, std::numeric_limits<T>::max()));
    }

    template <class T>
    void store(const Number& n) {
        if (T* p = argument<T>()) *p = valueAs<T>(n);
    }

    template <class T>
    struct Type {
        using type = T;
    };
    // Calls `visit` with the Type a numeric conversion stores into.
    template <class Visit>
    static void forTarget(const Directive& spec, Visit visit) {
        const FormatLength length = spec.length;
        const char c = spec.conversion;
        if (isRealConversion(c)) {
            if (length == FormatLength::Long) return visit(Type<double>{});
            if (length == FormatLength::LongDouble) return visit(Type<long double>{});
            return visit(Type<float>{});
        }
        if (c == 'd' || c == 'i') {
            switch (length) {
                case FormatLength::Char: return visit(Type<signed char>{});
                case FormatLength::Short: return visit(Type<short>{});
                case FormatLength::Long: return visit(Type<long>{});
                case FormatLength::LongLong: return visit(Type<long long>{});
                default: return visit(Type<int>{});
            }
        }
        switch (length) {
            case FormatLength::Char: return visit(Type<unsigned char>{});
            case FormatLength::Short: return visit(Type<unsigned short>{});
            case FormatLength::Long: return visit(Type<unsigned long>{});
            case FormatLength::LongLong: return visit(Type<unsigned long long>{});
            default: return visit(Type<unsigned int>{});
        }
    }

    void convertNumber(const Directive& spec) {
        Number n;
        if (!readNumber(spec, n)) return;
        if (spec.suppress) return;
        forTarget(spec, [&](auto type) { store<typename decltype(type)::type>(n); });
    }

    // --- Arrays ----------------------------------------------------------------------------

    // A list of numbers separated by commas, into at most the count's elements; what follows
    // them, a further element included, stays for the next conversion. With '#' the ViInt32
    // gives the capacity and gets the count stored.
    template <class T>
    void convertArray(const Directive& spec) {
        ViInt32* countArg = nullptr;
        T* data = nullptr;
        long capacity = spec.count;
        if (!spec.suppress) {
            if (spec.countFromArgument) {
                if (!(countArg = argument<ViInt32>())) return;
                capacity = *countArg;
            }
            if (!(data = argument<T>())) return;
        } else if (spec.countFromArgument) {
            capacity = LONG_MAX;
        }
        long stored = 0;
        while (stored < capacity && status_ == VI_SUCCESS) {
            if (stored > 0 && !takeComma()) break;
            Number n;
            if (!readNumber(spec, n)) break;
            if (data) data[stored] = valueAs<T>(n);
            ++stored;
        }
        if (countArg) *countArg = static_cast<ViInt32>(stored);
    }

    // The comma before the next element, when one follows.
    bool takeComma() {
        if (!skipWhite()) return false;
        char c;
        if (!peek(c) || c != ',') return false;
        take();
        return true;
    }

    // --- Binary ----------------------------------------------------------------------------

    // %b and %B: an IEEE 488.2 block, definite "#<n><length><data>" or indefinite "#0<data>"
    // closed by END (a line feed carrying END closes it and is no data). %y: raw elements, as
    // many as the count or up to END. The count bounds what is stored; the rest of a larger
    // block is read and dropped. A definite block cut short by END does not fit the format.
    void convertBinary(const Directive& spec) {
        ViInt32* countArg = nullptr;
        unsigned char* data = nullptr;
        long capacity = spec.count;
        if (!spec.suppress) {
            if (spec.countFromArgument) {
                if (!(countArg = argument<ViInt32>())) return;
                capacity = *countArg;
            }
            if (!(data = argument<unsigned char>())) return;
        }
        const std::size_t size = binaryElementSize(spec.length);
        bool untilEnd = true;
        std::size_t length = 0;
        if (spec.conversion == 'y') {
            untilEnd = capacity < 0;
            length = capacity > 0 ? static_cast<std::size_t>(capacity) * size : 0;
        } else if (!blockHeader(untilEnd, length)) {
            return;
        }
        std::size_t got = 0;  // bytes of the block taken
        ElementSink sink(data, size, capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
        while ((untilEnd || got < length) && !end_) {
            const std::size_t want = untilEnd ? SIZE_MAX : length - got;
            if (std::string_view run = in_.plainBytes(); !run.empty()) {
                const std::size_t n = std::min(run.size(), want);
                sink.add(run.data(), n);
                got += n;
                skip(n);
                continue;
            }
            char c;
            if (!peek(c)) break;
            take();
            if (untilEnd && end_ && c == '\n' && spec.conversion != 'y') break;
            sink.add(&c, 1);
            ++got;
        }
        if (status_ != VI_SUCCESS) return;
        if (!untilEnd && got < length && spec.conversion != 'y') return mismatch();
        const std::size_t elements = sink.elements();
        for (std::size_t i = 0; data && i < elements; ++i) {
            unsigned char wire[8];
            std::memcpy(wire, data + i * size, size);
            copyElement(wire, data + i * size, size, spec.littleEndian);
        }
        if (countArg) *countArg = static_cast<ViInt32>(elements);
    }

    // The header of a block: '#', then '0' for an indefinite block or a digit n and n digits of
    // the data's length. False when it is missing (a mismatch) or the input ended or failed.
    bool blockHeader(bool& untilEnd, std::size_t& length) {
        if (!skipWhite()) return false;
        char c;
        if (!peek(c)) return false;
        if (c != '#') return failField();
        take();
        if (end_ || !peek(c) || !isDigit(c)) return failField();
        take();
        consumed_ = true;
        const int digits = c - '0';
        untilEnd = digits == 0;
        length = 0;
        for (int i = 0; i < digits; ++i) {
            if (end_ || !peek(c) || !isDigit(c)) return failField();
            take();
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        return true;
    }

    // %n: the bytes this call has taken so far.
    void storeTaken(const Directive& spec) {
        if (spec.suppress) return;
        Number n;
        n.magnitude = taken_;
        n.integer = static_cast<long long>(taken_);
        Directive asInteger = spec;
        asInteger.conversion = 'd';
        forTarget(asInteger, [&](auto type) { store<typename decltype(type)::type>(n); });
    }

    // --- Text ------------------------------------------------------------------------------

    bool inSet(const Directive& spec, char c) const {
        bool found = false;
        const char* end = spec.set.data() + spec.set.size();
        for (const char* p = spec.set.data(); p < end; ++p) {
            if (p + 2 < end && p[1] == '-') {
                if (c >= p[0] && c <= p[2]) found = true;
                p += 2;
            } else if (*p == c) {
                found = true;
            }
        }
        return found != spec.setNegated;
    }

    void convertText(const Directive& spec) {
        char conv = spec.conversion;
        int* sizeArg = nullptr;
        char* buffer = nullptr;
        if (!spec.suppress) {
            if (spec.sized && !(sizeArg = argument<int>())) return;
            if (!(buffer = argument<char>())) return;
        }
        // How many characters may be stored: %c fills its count exactly, the others keep a
        // byte for the NUL. Unbounded without a width, as in C.
        bool terminate = conv != 'c';
        long capacity = -1;
        if (spec.sized)
            capacity = sizeArg ? *sizeArg : 0;
        else if (spec.width > 0)
            capacity = spec.width;
        else if (conv == 'c')
            capacity = 1;
        if (capacity == 0 && terminate) buffer = nullptr;  // not even room for the NUL
        long storable = capacity < 0 ? LONG_MAX : (terminate ? capacity - 1 : capacity);

        if (conv == 's' && !skipWhite()) return;
        long stored = 0;
        long taken = 0;
        bool any = false;
        while (!end_) {
            if (conv == 'c' && taken >= storable) break;
            char c;
            if (!peek(c)) break;
            if (conv == 's' && isWhite(c)) break;
            if (conv == '[' && !inSet(spec, c)) break;
            take();
            any = true;
            ++taken;
            consumed_ = true;
            if (buffer && stored < storable) buffer[stored++] = c;
            if (conv == 'T' && c == '\n') break;
        }
        if (status_ != VI_SUCCESS) return;
        if (!any) {
            // Nothing at all for the conversion: the message ended before it (the scan stops
            // there) or the data does not fit it.
            if (!end_) mismatch();
            return;
        }
        if (buffer && terminate) buffer[stored] = '\0';
        if (sizeArg) *sizeArg = static_cast<int>(stored);
    }

    ScanInput& in_;
    VaArgs& args_;
    std::size_t taken_ = 0;  // bytes this call has consumed, for %n
    bool end_ = false;       // the byte that ends the message has been consumed
    bool consumed_ = false;  // this call has consumed data (not just white space)
    bool mismatch_ = false;
    ViStatus status_ = VI_SUCCESS;
};

}  // namespace

bool scanPlain(std::string_view plain, const char* format, VaArgs& args, ViStatus& status,
               std::size_t& taken) {
    if (!format || !isRealThenChar(format)) return false;
    const char* p = plain.data();
    const char* const end = p + plain.size();
    while (p < end && isWhite(*p)) ++p;
    double value = 0;
    const char* next = realInPlace(p, end, value);
    if (!next) return false;
    // A null target ends the scan where the general scan ends it: after the number.
    status = VI_ERROR_USER_BUF;
    taken = static_cast<std::size_t>(next - plain.data());
    double* reading = va_arg(args.list, double*);
    if (!reading) return true;
    *reading = value;
    char* after = va_arg(args.list, char*);
    if (!after) return true;
    *after = *next;
    ++taken;
    status = VI_SUCCESS;
    return true;
}

ViStatus scanFormatted(ScanInput& in, const char* format, VaArgs& args, bool& dataMismatch) {
    dataMismatch = false;
    if (!format) return VI_ERROR_USER_BUF;
    ViStatus status = VI_SUCCESS;
    std::size_t taken = 0;
    if (scanPlain(in.plainBytes(), format, args, status, taken)) {
        in.skipPlain(taken);
        return status;
    }
    Scanner scanner(in, args);
    return scanner.run(format, dataMismatch);
}

}  // namespace visa
