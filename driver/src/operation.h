// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The few steps every driver operation is made of (validate, format, send, read, convert,
// check), and the setting rows that let each family member of the API be one line over them.

#include <visa.h>

#include "kprx4160_internal.h"

// Ends the calling operation with the status of `expr` when it is an error.
#define KPRX4160_TRY(expr)                              \
    do {                                                \
        const ViStatus tryStatus_ = (expr);             \
        if (tryStatus_ < VI_SUCCESS) return tryStatus_; \
    } while (0)

namespace kprx4160 {

// Which check an operation makes first: SessionFirst calls kprx4160_invalidSession before it
// validates its arguments; ArgumentsFirst validates them and meets a null session only when it
// writes its first command.
enum class SessionCheck { ArgumentsFirst, SessionFirst };

ViStatus checkSessionFirst(SessionCheck check, ViSession vi);

// The parameter error of the argument at `position`, counting the session as 1.
ViStatus parameterError(int position);

// Validators over the three argument types, each with its parameter position.
ViStatus validate(ViBoolean value, ViBoolean min, ViBoolean max, int position);
ViStatus validate(ViInt16 value, ViInt16 min, ViInt16 max, int position);
ViStatus validate(ViInt32 value, ViInt32 min, ViInt32 max, int position);
ViStatus validate(ViReal64 value, ViReal64 min, ViReal64 max, int position);

// Formats one command into a send buffer and writes it.
ViStatus sendf(ViSession vi, const char* format, ...) __attribute__((format(printf, 2, 3)));

// sendf, then the instrument error check.
ViStatus sendAndCheck(ViSession vi, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes `query` and reads its reply into `reply` (room for `size` characters).
ViStatus queryReply(ViSession vi, const char* query, ViChar* reply, ViUInt32 size);

// Reply conversions of the number a reply starts with. Integer: leading white space, an optional
// sign, the digits up to the first non-digit (saturated beyond 64 bits). Real: a decimal
// floating-point number. Count: a real truncated toward zero, so that "1.0E+02" counts 100;
// saturated to the type. A reply that does not start with a number is no answer at all (an
// instrument that lost its place, or a line that is not its own): VI_ERROR_INV_RESPONSE, and
// `value` is left as it was.
ViStatus toInteger(const char* reply, long long* value);
ViStatus toReal(const char* reply, ViReal64* value);
ViStatus toCount(const char* reply, ViInt32* value);

// Reads the reply to a query already written and converts it as a real.
ViStatus readReal(ViSession vi, ViReal64* result);

// A query and the conversion of its reply into one result; the caller ends with the check.
ViStatus queryInteger(ViSession vi, const char* query, ViInt16* result);
ViStatus queryInteger(ViSession vi, const char* query, ViBoolean* result);
ViStatus queryReal(ViSession vi, const char* query, ViReal64* result);
ViStatus queryCount(ViSession vi, const char* query, ViInt32* result);
ViStatus queryName(ViSession vi, const char* query, const ViChar* const table[], ViInt16 last,
                   ViInt16* result);

// A fixed command, sent and checked.
struct Command {
    const char* text;
    SessionCheck check = SessionCheck::ArgumentsFirst;
};
ViStatus send(ViSession vi, const Command& command);

// A query with one real result ("MEAS:VOLT?\n", "CAL:ZERO?" ...), asked and checked.
struct RealQuery {
    const char* text;
};
ViStatus query(ViSession vi, const RealQuery& query, ViReal64* result);

// One setting of a scalar type T with a set command (a printf format with one conversion of T:
// "%d" for ViBoolean and ViInt16, "%ld" for ViInt32, "%s" for ViReal64, which goes in as
// realText writes it) and a query.
template <typename T>
struct Setting {
    const char* command;
    const char* query;
    T min;
    T max;
    SessionCheck setCheck = SessionCheck::ArgumentsFirst;
    SessionCheck queryCheck = SessionCheck::ArgumentsFirst;
};
template <typename T>
ViStatus set(ViSession vi, const Setting<T>& setting, T value);
template <typename T>
ViStatus get(ViSession vi, const Setting<T>& setting, T* value);

// A setting named by an index into a text table ("TRIG:SOUR %s\n" with "BUS" ...).
struct NamedSetting {
    const char* command;
    const char* query;
    const ViChar* const* table;
    ViInt16 last;
    SessionCheck setCheck = SessionCheck::ArgumentsFirst;
    SessionCheck queryCheck = SessionCheck::ArgumentsFirst;
};
ViStatus set(ViSession vi, const NamedSetting& setting, ViInt16 index);
ViStatus get(ViSession vi, const NamedSetting& setting, ViInt16* index);

// A setting that is either automatic or a value: the ranges, the range-change delay and the
// trigger delay. The setter sends `autoOn` when `automatic` is 1 and ignores the value, else it
// validates the value (as parameter 3) and sends `valueCommand` ("%s", the value's realText).
// The query asks the value first and the automatic state second; the results stand the other
// way round.
struct AutoOrValue {
    SessionCheck check;
    ViReal64 min;
    ViReal64 max;
    const char* autoOn;
    const char* valueCommand;
    const char* valueQuery;
    const char* autoQuery;
};
ViStatus set(ViSession vi, const AutoOrValue& setting, ViBoolean automatic, ViReal64 value);
ViStatus get(ViSession vi, const AutoOrValue& setting, ViBoolean* automatic, ViReal64* value);

}  // namespace kprx4160
