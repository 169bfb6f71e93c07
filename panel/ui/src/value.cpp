// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "value.h"

#include <cstring>
#include <limits>

#include "userint.h"

namespace rxui {

// Converts between the value a program passes, the data type a control declares and the variable a
// caller reads into. toControlType checks and converts towards the control, storeValue and
// storeText towards the caller. Whole numbers widen to double, a double is never turned into a
// whole number, and text goes only with text. Outputs are written only on success, except that
// storeText also delivers a text it had to cut.
const char* dataTypeName(DataType type) {
    switch (type) {
        case DataType::None: return "none";
        case DataType::Int: return "int";
        case DataType::Short: return "short";
        case DataType::Double: return "double";
        case DataType::Text: return "text";
    }
    return "?";
}

int dataTypeCode(DataType type) {
    switch (type) {
        case DataType::None: return VAL_NO_TYPE;
        case DataType::Int: return VAL_INTEGER;
        case DataType::Short: return VAL_SHORT_INTEGER;
        case DataType::Double: return VAL_DOUBLE;
        case DataType::Text: return VAL_STRING;
    }
    return VAL_NO_TYPE;
}

namespace {

// The result stays a 64-bit whole number whatever the control type; only the range differs. 40000
// passes for Int but is out of range for Short, whose highest value is 32767.
int checkedInteger(const Value& in, std::int64_t low, std::int64_t high, Value& out) {
    const auto* whole = std::get_if<std::int64_t>(&in);
    if (whole == nullptr) return UIETypeMismatch;
    if (*whole < low || *whole > high) return UIEValueOutOfRange;
    out = *whole;
    return UIENoError;
}

// The comparison runs in signed 64 bits before the cast, so nothing wraps: for unsigned short, -1
// is below 0 and 70000 is above 65535, and both are refused. An unsigned 64-bit T would make the
// comparison unsigned and let -1 through.
template <typename T>
int storeInteger(const Value& value, T* out) {
    if (out == nullptr) return UIEBadArgument;
    const auto* whole = std::get_if<std::int64_t>(&value);
    if (whole == nullptr) return UIETypeMismatch;
    if (*whole < std::numeric_limits<T>::min() || *whole > std::numeric_limits<T>::max()) {
        return UIEValueOutOfRange;
    }
    *out = static_cast<T>(*whole);
    return UIENoError;
}

}  // namespace

int toControlType(DataType type, const Value& in, Value& out) {
    switch (type) {
        case DataType::Int:
            return checkedInteger(in, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), out);
        case DataType::Short:
            return checkedInteger(in, std::numeric_limits<std::int16_t>::min(),
                                  std::numeric_limits<std::int16_t>::max(), out);
        case DataType::Double:
            // Whole numbers beyond 2^53 may be rounded here, as a double cannot hold them all.
            if (const auto* whole = std::get_if<std::int64_t>(&in)) {
                out = static_cast<double>(*whole);
                return UIENoError;
            }
            if (const auto* real = std::get_if<double>(&in)) {
                out = *real;
                return UIENoError;
            }
            return UIETypeMismatch;
        case DataType::Text:
            if (!std::holds_alternative<std::string>(in)) return UIETypeMismatch;
            out = in;
            return UIENoError;
        // A control without a data type takes no value at all.
        case DataType::None: return UIETypeMismatch;
    }
    return UIETypeMismatch;
}

int storeValue(const Value& value, int* out) { return storeInteger(value, out); }
int storeValue(const Value& value, short* out) { return storeInteger(value, out); }
int storeValue(const Value& value, unsigned short* out) { return storeInteger(value, out); }

// An integer value can be read into a double, but a double read into an integer variable is a type
// mismatch, even 5.0.
int storeValue(const Value& value, double* out) {
    if (out == nullptr) return UIEBadArgument;
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        *out = static_cast<double>(*whole);
        return UIENoError;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        *out = *real;
        return UIENoError;
    }
    return UIETypeMismatch;
}

int storeText(const std::string& text, char* buffer, std::size_t capacity) {
    // With no capacity there is not even room for the terminator.
    if (buffer == nullptr || capacity == 0) return UIEBadArgument;
    // Strictly less, because the terminator needs a byte: 7 bytes of text fit a buffer of 8, not
    // one of 7.
    if (text.size() < capacity) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return UIENoError;
    }
    // `cut` indexes the first byte dropped. If that is a UTF-8 continuation byte, its character
    // began earlier, so the cut moves back to the lead byte and drops the whole character. "5 µV"
    // is 5 bytes; with capacity 4 the cut starts at 3, inside the µ, moves to 2 and leaves "5 ".
    std::size_t cut = capacity - 1;
    // Never leave half of a multi-byte UTF-8 character behind.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::memcpy(buffer, text.data(), cut);
    buffer[cut] = '\0';
    return UIETextTruncated;
}

}  // namespace rxui
