// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The calculate stage (average, limit test, null offset) and the math stage. Limit, offset and
// factor values are the instrument's to judge: a value it refuses shows in its event status.
#include <cctype>
#include <cstring>

#include "operation.h"
#include "real_text.h"

extern "C" {
// Maps each exported calculate and math function to a constant that holds its SCPI command text,
// so the functions themselves are thin calls to set, get or query. Which overload runs follows
// from the constant's type: LastOrValue and LimitLine are handled by the helpers here, while
// Setting, NamedSetting and RealQuery go to the shared kprx4160 templates or functions. The two
// functions that return several values, kprx4160_mathFactorOffset_Q and kprx4160_average_Q, send
// their queries directly instead. No state is kept here between calls.
const ViChar* const rx4160_calcFunc_a[] = {"AVER", "LIM", "NULL"};
}

namespace {

using kprx4160::NamedSetting;
using kprx4160::RealQuery;
using kprx4160::Setting;

// A value that the instrument's keyword "LAST" (its last reading) can stand in for.
struct LastOrValue {
    // Complete as it stands, line feed included, so it is sent as data and not as a format.
    const char* lastCommand;
    const char* valueCommand;  // "%s", the value's realText
};

// The TTL trigger line assigned to a limit, or none.
struct LimitLine {
    const char* offCommand;
    const char* lineCommand;  // "%d"
    // Answered by either a line number or a word, which is why get for a LimitLine has to tell the
    // two apart.
    const char* query;
};

constexpr LastOrValue kLowerLimit{"CALC:LIM:LOW LAST\n", "CALC:LIM:LOW %s\n"};
constexpr LastOrValue kUpperLimit{"CALC:LIM:UPP LAST\n", "CALC:LIM:UPP %s\n"};
constexpr LastOrValue kNullOffset{"CALC:NULL:OFFS LAST\n", "CALC:NULL:OFFS %s\n"};
// The math factor and offset have no RealQuery of their own because kprx4160_mathFactorOffset_Q
// reads them as a pair.
constexpr LastOrValue kMathFactor{"MATH:FACT LAST\n", "MATH:FACT %s\n"};
constexpr LastOrValue kMathOffset{"MATH:OFFS LAST\n", "MATH:OFFS %s\n"};
constexpr RealQuery kLowerLimitQuery{"CALC:LIM:LOW?\n"};
constexpr RealQuery kUpperLimitQuery{"CALC:LIM:UPP?\n"};
constexpr RealQuery kNullOffsetQuery{"CALC:NULL:OFFS?\n"};

constexpr LimitLine kLowerLimitLine{"CALC:LIM:LOW:TTLT OFF\n", "CALC:LIM:LOW:TTLT %d\n",
                                    "CALC:LIM:LOW:TTLT?\n"};
constexpr LimitLine kUpperLimitLine{"CALC:LIM:UPP:TTLT OFF\n", "CALC:LIM:UPP:TTLT %d\n",
                                    "CALC:LIM:UPP:TTLT?\n"};

// The word table and its last index belong together: a word added to rx4160_calcFunc_a needs
// kprx4160_CALC_FUNC_LAST raised to match.
constexpr NamedSetting kCalcFunction{"CALC:FUNC %s\n", "CALC:FUNC?\n", rx4160_calcFunc_a,
                                     kprx4160_CALC_FUNC_LAST};
constexpr Setting<ViBoolean> kCalcState{"CALC:STAT %d\n", "CALC:STAT?\n", 0, 1};
constexpr Setting<ViBoolean> kMathState{"MATH %d\n", "MATH?\n", 0, 1};

// With useLast at 1 the value argument is ignored. The 2 passed to validate is the position of
// useLast in the exported functions, counting the session as 1.
ViStatus set(ViSession vi, const LastOrValue& setting, ViBoolean useLast, ViReal64 value) {
    KPRX4160_TRY(kprx4160::validate(useLast, ViBoolean{0}, ViBoolean{1}, 2));
    if (useLast == 1) return kprx4160::sendAndCheck(vi, "%s", setting.lastCommand);
    // Here the command is the format itself. The realText result is used inside the same full
    // expression, so a temporary it returns outlives the send; keeping only its text pointer for a
    // later statement would leave it dangling.
    return kprx4160::sendAndCheck(vi, setting.valueCommand, kprx4160::realText(value).text);
}

// The accepted range starts at kprx4160_CALC_LIMIT_LINE_OFF, and a negative line within it selects
// the OFF command; zero and above are sent as numbers.
ViStatus set(ViSession vi, const LimitLine& setting, ViInt16 line) {
    KPRX4160_TRY(kprx4160::validate(line, ViInt16{kprx4160_CALC_LIMIT_LINE_OFF},
                                    ViInt16{kprx4160_TTLT_LINE_MAX}, 2));
    if (line < 0) return kprx4160::sendAndCheck(vi, "%s", setting.offCommand);
    return kprx4160::sendAndCheck(vi, setting.lineCommand, line);
}

// Whether `reply` is one word (IEEE 488.2 character response data: a letter, then letters, digits
// and underscores) and its line feed.
bool isWord(const char* reply) {
    // The cast matters because isalpha and isalnum are undefined for negative char values. An
    // empty reply fails here, as its terminator is not a letter.
    if (!std::isalpha(static_cast<unsigned char>(reply[0]))) return false;
    std::size_t length = 1;
    // The terminator is not alphanumeric, so the scan cannot run past the end of the string.
    while (std::isalnum(static_cast<unsigned char>(reply[length])) || reply[length] == '_')
        ++length;
    // For "OFF\n" the scan stops at length 3 with just the line feed left, which passes; "OFF 1\n"
    // stops at the space and fails. A word without its line feed passes too.
    return std::strcmp(reply + length, "\n") == 0 || reply[length] == '\0';
}

// Writes the line before the final instrument error check, so a failing status from that check can
// come with a changed *line.
ViStatus get(ViSession vi, const LimitLine& setting, ViInt16* line) {
    if (line == nullptr) return VI_ERROR_PARAMETER2;
    ViChar readBuf[kprx4160_READ_BUFF_SIZE];
    KPRX4160_TRY(kprx4160::queryReply(vi, setting.query, readBuf, sizeof readBuf));
    // A line number and its line feed, or a word such as OFF.
    if (std::strlen(readBuf) <= 2) {
        // "3\n" has length 2 and is parsed as a number, while "OFF\n" has length 4 and goes to the
        // word test. An empty reply also comes this way, leaving toInteger to judge it.
        long long number = 0;
        KPRX4160_TRY(kprx4160::toInteger(readBuf, &number));
        *line = static_cast<ViInt16>(number);
    } else {
        // Any well-formed word counts as no line, not just OFF; a longer reply that starts with a
        // digit or sign is rejected.
        if (!isWord(readBuf)) return VI_ERROR_INV_RESPONSE;
        *line = kprx4160_CALC_LIMIT_LINE_OFF;
    }
    return kprx4160_checkInstrError(vi);
}

}  // namespace

using kprx4160::get;
using kprx4160::query;
using kprx4160::set;

extern "C" {

ViStatus _VI_FUNC kprx4160_calcLowerLimit(ViSession instrHndl, ViBoolean useLast, ViReal64 limit) {
    return set(instrHndl, kLowerLimit, useLast, limit);
}
ViStatus _VI_FUNC kprx4160_calcLowerLimit_Q(ViSession instrHndl, ViPReal64 limit) {
    return query(instrHndl, kLowerLimitQuery, limit);
}
ViStatus _VI_FUNC kprx4160_calcUpperLimit(ViSession instrHndl, ViBoolean useLast, ViReal64 limit) {
    return set(instrHndl, kUpperLimit, useLast, limit);
}
ViStatus _VI_FUNC kprx4160_calcUpperLimit_Q(ViSession instrHndl, ViPReal64 limit) {
    return query(instrHndl, kUpperLimitQuery, limit);
}
ViStatus _VI_FUNC kprx4160_calcNullOffset(ViSession instrHndl, ViBoolean useLast, ViReal64 offset) {
    return set(instrHndl, kNullOffset, useLast, offset);
}
ViStatus _VI_FUNC kprx4160_calcNullOffset_Q(ViSession instrHndl, ViPReal64 offset) {
    return query(instrHndl, kNullOffsetQuery, offset);
}
ViStatus _VI_FUNC kprx4160_mathFactor(ViSession instrHndl, ViBoolean useLast, ViReal64 factor) {
    return set(instrHndl, kMathFactor, useLast, factor);
}
ViStatus _VI_FUNC kprx4160_mathOffset(ViSession instrHndl, ViBoolean useLast, ViReal64 offset) {
    return set(instrHndl, kMathOffset, useLast, offset);
}

// Both pointers are checked before anything is sent, so a null one causes no bus traffic. The
// factor is stored before the offset is queried, so it may already be overwritten when a later
// step fails.
ViStatus _VI_FUNC kprx4160_mathFactorOffset_Q(ViSession instrHndl, ViPReal64 factor,
                                              ViPReal64 offset) {
    if (factor == nullptr) return VI_ERROR_PARAMETER2;
    if (offset == nullptr) return VI_ERROR_PARAMETER3;
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, "MATH:FACT?\n", factor));
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, "MATH:OFFS?\n", offset));
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_calcLowerLimitTtlt(ViSession instrHndl, ViInt16 line) {
    return set(instrHndl, kLowerLimitLine, line);
}
ViStatus _VI_FUNC kprx4160_calcLowerLimitTtlt_Q(ViSession instrHndl, ViPInt16 line) {
    return get(instrHndl, kLowerLimitLine, line);
}
ViStatus _VI_FUNC kprx4160_calcUpperLimitTtlt(ViSession instrHndl, ViInt16 line) {
    return set(instrHndl, kUpperLimitLine, line);
}
ViStatus _VI_FUNC kprx4160_calcUpperLimitTtlt_Q(ViSession instrHndl, ViPInt16 line) {
    return get(instrHndl, kUpperLimitLine, line);
}

// The NamedSetting argument selects the shared kprx4160::set, not the local overloads used for
// limits and trigger lines.
ViStatus _VI_FUNC kprx4160_calcFunc(ViSession instrHndl, ViInt16 calcFunc) {
    return set(instrHndl, kCalcFunction, calcFunc);
}
ViStatus _VI_FUNC kprx4160_calcFunc_Q(ViSession instrHndl, ViPInt16 calcFunc) {
    return get(instrHndl, kCalcFunction, calcFunc);
}
ViStatus _VI_FUNC kprx4160_calcState(ViSession instrHndl, ViBoolean state) {
    return set(instrHndl, kCalcState, state);
}
ViStatus _VI_FUNC kprx4160_calcState_Q(ViSession instrHndl, ViPBoolean state) {
    return get(instrHndl, kCalcState, state);
}
ViStatus _VI_FUNC kprx4160_math(ViSession instrHndl, ViBoolean state) {
    return set(instrHndl, kMathState, state);
}
ViStatus _VI_FUNC kprx4160_math_Q(ViSession instrHndl, ViPBoolean state) {
    return get(instrHndl, kMathState, state);
}

// Each null check returns the error code for that argument's position, and all four run before the
// first query. The outputs are filled one by one in parameter order, so a failure partway leaves
// the earlier ones updated; the instrument's error status is checked once, after the last query.
ViStatus _VI_FUNC kprx4160_average_Q(ViSession instrHndl, ViPInt32 count, ViPReal64 average,
                                     ViPReal64 maximum, ViPReal64 minimum) {
    if (count == nullptr) return VI_ERROR_PARAMETER2;
    if (average == nullptr) return VI_ERROR_PARAMETER3;
    if (maximum == nullptr) return VI_ERROR_PARAMETER4;
    if (minimum == nullptr) return VI_ERROR_PARAMETER5;
    // The statistics exist only while the calculate stage is on in average mode; that is the
    // caller's to arrange.
    KPRX4160_TRY(kprx4160::queryCount(instrHndl, "CALC:AVER:COUN?\n", count));
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, "CALC:AVER:AVER?\n", average));
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, "CALC:AVER:MAX?\n", maximum));
    KPRX4160_TRY(kprx4160::queryReal(instrHndl, "CALC:AVER:MIN?\n", minimum));
    return kprx4160_checkInstrError(instrHndl);
}

}  // extern "C"
