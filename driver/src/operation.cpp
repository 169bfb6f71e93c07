// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "operation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "real_text.h"

namespace kprx4160 {
namespace {

// Common body of sendf and sendAndCheck, which own the va_start and va_end around it. The length
// passed on leaves out the terminator, so that is not written to the instrument.
ViStatus vsendf(ViSession vi, const char* format, va_list args) {
    ViChar sendBuf[kprx4160_SEND_BUFF_SIZE];
    // vsnprintf returns the length the whole text needs, without the terminator, so a result equal
    // to the buffer size already means a cut command.
    const int length = std::vsnprintf(sendBuf, sizeof sendBuf, format, args);
    // Every command format of the driver fits; a cut command must never reach the instrument.
    if (length < 0 || length >= static_cast<int>(sizeof sendBuf)) return VI_ERROR_INV_PARAMETER;
    return kprx4160_sendWSCmd(vi, sendBuf, static_cast<ViUInt32>(length));
}

// The conversion each result type takes.
ViStatus convert(const char* reply, ViInt16* result) {
    // Conversion stops at the first character that is not part of an integer, so the line feed
    // after "50\n" does no harm. On failure the result is left as it was.
    long long value = 0;
    KPRX4160_TRY(toInteger(reply, &value));
    *result = static_cast<ViInt16>(value);
    return VI_SUCCESS;
}
ViStatus convert(const char* reply, ViBoolean* result) {
    long long value = 0;
    KPRX4160_TRY(toInteger(reply, &value));
    *result = static_cast<ViBoolean>(value);
    return VI_SUCCESS;
}
// A 32-bit result goes through the real conversion, so "1.2E+01" gives 12 here but 1 in the two
// integer overloads above.
ViStatus convert(const char* reply, ViInt32* result) { return toCount(reply, result); }
ViStatus convert(const char* reply, ViReal64* result) { return toReal(reply, result); }

// The type of the result pointer picks the convert overload, and with it the reply formats
// accepted. The event status is left for the caller to ask for.
template <typename T>
ViStatus queryConverted(ViSession vi, const char* query, T* result) {
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(queryReply(vi, query, readBuf, sizeof readBuf));
    return convert(readBuf, result);
}

// printf promotes ViBoolean and ViInt16 to int; "%ld" takes a long, wider than ViInt32; a real
// goes in as its text ("%s").
int formatArgument(ViBoolean value) { return value; }
int formatArgument(ViInt16 value) { return value; }
long formatArgument(ViInt32 value) { return value; }
// Returned by value: the temporary lives until the end of the caller's full expression, long
// enough for the send to format its text.
RealText formatArgument(ViReal64 value) { return realText(value); }
const char* printed(const RealText& real) { return real.text; }
// Passes plain numbers through unchanged. For a RealText the non-template overload above matches
// equally well and is preferred, so a class object does not reach the variadic call.
template <typename T>
T printed(T value) {
    return value;
}

}  // namespace

// Decides which error wins when both the session and an argument are bad. Without SessionFirst, a
// null session is found later by kprx4160_sendWSCmd, after the argument checks.
ViStatus checkSessionFirst(SessionCheck check, ViSession vi) {
    return check == SessionCheck::SessionFirst ? kprx4160_invalidSession(vi) : VI_SUCCESS;
}

// Positions count from 1 with the session as the first, so the first argument after it is 2.
ViStatus parameterError(int position) {
    switch (position) {
        case 1: return VI_ERROR_PARAMETER1;
        case 2: return VI_ERROR_PARAMETER2;
        case 3: return VI_ERROR_PARAMETER3;
        case 4: return VI_ERROR_PARAMETER4;
        case 5: return VI_ERROR_PARAMETER5;
        case 6: return VI_ERROR_PARAMETER6;
        case 7: return VI_ERROR_PARAMETER7;
        default: return VI_ERROR_INV_PARAMETER;
    }
}

ViStatus validate(ViBoolean value, ViBoolean min, ViBoolean max, int position) {
    // A ViBoolean is checked as a 16-bit signed value, so 0xFFFF is -1 and out of 0..1.
    return kprx4160_invalidIntegerRange(static_cast<ViInt16>(value), static_cast<ViInt16>(min),
                                        static_cast<ViInt16>(max), parameterError(position));
}

ViStatus validate(ViInt16 value, ViInt16 min, ViInt16 max, int position) {
    return kprx4160_invalidIntegerRange(value, min, max, parameterError(position));
}

ViStatus validate(ViInt32 value, ViInt32 min, ViInt32 max, int position) {
    return kprx4160_invalidLongIntegerRange(value, min, max, parameterError(position));
}

ViStatus validate(ViReal64 value, ViReal64 min, ViReal64 max, int position) {
    return kprx4160_invalidRealRange(value, min, max, parameterError(position));
}

// Writes the command and nothing more; after a query the caller still has to read the reply and
// check the event status.
ViStatus sendf(ViSession vi, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const ViStatus status = vsendf(vi, format, args);
    va_end(args);
    return status;
}

ViStatus sendAndCheck(ViSession vi, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const ViStatus status = vsendf(vi, format, args);
    va_end(args);
    // The argument list is closed before this early return, as every va_start needs its va_end.
    KPRX4160_TRY(status);
    return kprx4160_checkInstrError(vi);
}

// The size counts the terminator. No event status is asked for here, so callers can read several
// replies before one check.
ViStatus queryReply(ViSession vi, const char* query, ViChar* reply, ViUInt32 size) {
    // The query goes in as data, so a percent sign in it would not be taken for a conversion.
    KPRX4160_TRY(sendf(vi, "%s", query));
    return kprx4160_readInstrBuff(vi, reply, size);
}

// Leading white space is skipped and text after the number ignored. The value is written only on
// success.
ViStatus toInteger(const char* reply, long long* value) {
    char* end = nullptr;
    const long long converted = std::strtoll(reply, &end, 10);  // saturates to LLONG_MIN/MAX
    if (end == reply) return VI_ERROR_INV_RESPONSE;
    *value = converted;
    return VI_SUCCESS;
}

ViStatus toReal(const char* reply, ViReal64* value) {
    char* end = nullptr;
    const ViReal64 converted = std::strtod(reply, &end);
    // An unmoved end pointer means no number was found, as with an empty reply; a genuine zero
    // moves it.
    if (end == reply) return VI_ERROR_INV_RESPONSE;
    *value = converted;
    return VI_SUCCESS;
}

// Turns a count written as an integer or a real into 32 bits, dropping the fraction and saturating
// at the limits: "2.7" gives 2, "-2.7" gives -2 and "3E+09" gives 2147483647.
ViStatus toCount(const char* reply, ViInt32* value) {
    ViReal64 real = 0.0;
    KPRX4160_TRY(toReal(reply, &real));
    const double truncated = std::trunc(real);
    // NaN is handled first because it fails both comparisons below and would reach the cast, which
    // is undefined for it. Infinities are caught by the limits.
    if (std::isnan(truncated)) {
        *value = 0;
    } else if (truncated <= std::numeric_limits<ViInt32>::min()) {
        *value = std::numeric_limits<ViInt32>::min();
    } else if (truncated >= std::numeric_limits<ViInt32>::max()) {
        *value = std::numeric_limits<ViInt32>::max();
    } else {
        *value = static_cast<ViInt32>(truncated);
    }
    return VI_SUCCESS;
}

// Second half of a query whose command carries arguments: the caller sends it with sendf, then
// reads the reply here.
ViStatus readReal(ViSession vi, ViReal64* result) {
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(kprx4160_readInstrBuff(vi, readBuf, sizeof readBuf));
    return toReal(readBuf, result);
}

ViStatus queryInteger(ViSession vi, const char* query, ViInt16* result) {
    return queryConverted(vi, query, result);
}

ViStatus queryInteger(ViSession vi, const char* query, ViBoolean* result) {
    return queryConverted(vi, query, result);
}

ViStatus queryReal(ViSession vi, const char* query, ViReal64* result) {
    return queryConverted(vi, query, result);
}

// The ViInt32 result selects toCount, so exponent form is accepted and large values saturate.
ViStatus queryCount(ViSession vi, const char* query, ViInt32* result) {
    return queryConverted(vi, query, result);
}

// Yields the index of the reply in table[0..last]; a name that is not there is an error.
ViStatus queryName(ViSession vi, const char* query, const ViChar* const table[], ViInt16 last,
                   ViInt16* result) {
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(queryReply(vi, query, readBuf, sizeof readBuf));
    return kprx4160_findIndex(table, last, readBuf, result);
}

ViStatus send(ViSession vi, const Command& command) {
    KPRX4160_TRY(checkSessionFirst(command.check, vi));
    return sendAndCheck(vi, "%s", command.text);
}

ViStatus query(ViSession vi, const RealQuery& query, ViReal64* result) {
    // The null result is refused before the session is looked at.
    if (result == nullptr) return VI_ERROR_PARAMETER2;
    // The result is stored before the event status is known, so an error return can come with a
    // changed value.
    KPRX4160_TRY(queryReal(vi, query.text, result));
    return kprx4160_checkInstrError(vi);
}

template <typename T>
ViStatus set(ViSession vi, const Setting<T>& setting, T value) {
    KPRX4160_TRY(checkSessionFirst(setting.setCheck, vi));
    // Position 2, because the value directly follows the session in the exported functions.
    KPRX4160_TRY(validate(value, setting.min, setting.max, 2));
    // The setting's format must suit the promoted type: a ViInt16 of 60 becomes an int, and
    // "CAL:LFR %d\n" is sent as "CAL:LFR 60\n".
    return sendAndCheck(vi, setting.command, printed(formatArgument(value)));
}

template <typename T>
ViStatus get(ViSession vi, const Setting<T>& setting, T* value) {
    KPRX4160_TRY(checkSessionFirst(setting.queryCheck, vi));
    if (value == nullptr) return VI_ERROR_PARAMETER2;
    KPRX4160_TRY(queryConverted(vi, setting.query, value));
    return kprx4160_checkInstrError(vi);
}

// The template bodies are in this source file, so other files can link only to the types
// instantiated here. A further type also needs its own validate, convert and formatArgument
// overloads.
template ViStatus set(ViSession, const Setting<ViBoolean>&, ViBoolean);
template ViStatus set(ViSession, const Setting<ViInt16>&, ViInt16);
template ViStatus set(ViSession, const Setting<ViInt32>&, ViInt32);
template ViStatus set(ViSession, const Setting<ViReal64>&, ViReal64);
template ViStatus get(ViSession, const Setting<ViBoolean>&, ViBoolean*);
template ViStatus get(ViSession, const Setting<ViInt16>&, ViInt16*);
template ViStatus get(ViSession, const Setting<ViInt32>&, ViInt32*);
template ViStatus get(ViSession, const Setting<ViReal64>&, ViReal64*);

ViStatus set(ViSession vi, const NamedSetting& setting, ViInt16 index) {
    KPRX4160_TRY(checkSessionFirst(setting.setCheck, vi));
    // The last index is inclusive, and the check must come before the table is read. For the input
    // source, index 1 sends "INP:SOUR B\n".
    KPRX4160_TRY(validate(index, ViInt16{0}, setting.last, 2));
    return sendAndCheck(vi, setting.command, setting.table[index]);
}

ViStatus get(ViSession vi, const NamedSetting& setting, ViInt16* index) {
    KPRX4160_TRY(checkSessionFirst(setting.queryCheck, vi));
    if (index == nullptr) return VI_ERROR_PARAMETER2;
    KPRX4160_TRY(queryName(vi, setting.query, setting.table, setting.last, index));
    return kprx4160_checkInstrError(vi);
}

ViStatus set(ViSession vi, const AutoOrValue& setting, ViBoolean automatic, ViReal64 value) {
    KPRX4160_TRY(checkSessionFirst(setting.check, vi));
    KPRX4160_TRY(validate(automatic, ViBoolean{0}, ViBoolean{1}, 2));
    // With automatic on, value is neither checked nor sent, so the caller may pass anything for
    // it.
    if (automatic == 1) return sendAndCheck(vi, "%s", setting.autoOn);
    KPRX4160_TRY(validate(value, setting.min, setting.max, 3));
    return sendAndCheck(vi, setting.valueCommand, realText(value).text);
}

ViStatus get(ViSession vi, const AutoOrValue& setting, ViBoolean* automatic, ViReal64* value) {
    KPRX4160_TRY(checkSessionFirst(setting.check, vi));
    if (automatic == nullptr) return VI_ERROR_PARAMETER2;
    if (value == nullptr) return VI_ERROR_PARAMETER3;
    // The value is fetched first, then the automatic flag. A failure in the second query leaves
    // value already updated.
    KPRX4160_TRY(queryReal(vi, setting.valueQuery, value));
    KPRX4160_TRY(queryInteger(vi, setting.autoQuery, automatic));
    return kprx4160_checkInstrError(vi);
}

}  // namespace kprx4160
