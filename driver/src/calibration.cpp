// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Calibration commands and constants; the security commands are in calibration_security.cpp.
#include <limits>

#include "operation.h"
#include "real_text.h"

namespace {

using kprx4160::Command;
using kprx4160::SessionCheck;

// Sent whole through send, with no arguments; the line feed that ends the message is part of the
// text.
constexpr Command kCalDefaults{"CAL:DEF\n"};
constexpr Command kCalReset{"CAL:RES\n"};
constexpr Command kCalZeroUpdate{"CAL:ZERO:UPD\n"};

// The limits 50 and 400 are inclusive, and set checks them before anything is written. The query
// text is used on its own by kprx4160_calLfr_Q, which needs the exponent-tolerant conversion of
// queryCount16.
constexpr kprx4160::Setting<ViInt16> kLineFrequency{"CAL:LFR %d\n", "CAL:LFR?\n", 50, 400};

// Inclusive limits of the range argument, shared by the zero command and the zero query.
constexpr ViReal64 kZeroRangeMin = 0.1;
constexpr ViReal64 kZeroRangeMax = 300.0;

// Inclusive bounds of the range argument for one measurement function.
struct RangeLimits {
    ViReal64 min;
    ViReal64 max;
};

// Indexed by the measurement function (kprx4160_FUNC_FRES ...).
constexpr RangeLimits kFunctionRanges[] = {
    {20.0, 20000000.0}, {20.0, 20000000.0}, {0.1, 300.0}, {0.1, 300.0}, {0.01, 1.0}, {0.01, 1.0},
};

// A 16-bit count the instrument may write in exponent form ("1.2E+01").
ViStatus queryCount16(ViSession vi, const char* query, ViInt16* result) {
    // Read as a 32-bit count because an integer conversion would stop at the point: "1.2E+01"
    // would give 1, while queryCount gives 12.
    ViInt32 count = 0;
    KPRX4160_TRY(kprx4160::queryCount(vi, query, &count));
    // Clamp before narrowing: 40000 becomes 32767, where a plain cast would wrap it to -25536.
    if (count > std::numeric_limits<ViInt16>::max()) count = std::numeric_limits<ViInt16>::max();
    if (count < std::numeric_limits<ViInt16>::min()) count = std::numeric_limits<ViInt16>::min();
    *result = static_cast<ViInt16>(count);
    return VI_SUCCESS;
}

}  // namespace

extern "C" {

ViStatus _VI_FUNC kprx4160_calDef(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kCalDefaults);
}
ViStatus _VI_FUNC kprx4160_calReset(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kCalReset);
}
ViStatus _VI_FUNC kprx4160_calZeroUpdate(ViSession instrHndl) {
    return kprx4160::send(instrHndl, kCalZeroUpdate);
}

// A frequency outside 50..400 comes back as VI_ERROR_PARAMETER2 with nothing sent.
ViStatus _VI_FUNC kprx4160_calLfr(ViSession instrHndl, ViInt16 lineFrequency) {
    return kprx4160::set(instrHndl, kLineFrequency, lineFrequency);
}

ViStatus _VI_FUNC kprx4160_calLfr_Q(ViSession instrHndl, ViPInt16 lineFrequency) {
    if (lineFrequency == nullptr) return VI_ERROR_PARAMETER2;
    KPRX4160_TRY(queryCount16(instrHndl, kLineFrequency.query, lineFrequency));
    // The event status is asked for after the reply has been read; a new message sent while a
    // reply is still waiting is itself a query error under IEEE 488.2.
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_calNumb_Q(ViSession instrHndl, ViPInt16 calCount) {
    if (calCount == nullptr) return VI_ERROR_PARAMETER2;
    KPRX4160_TRY(queryCount16(instrHndl, "CAL:NUMB?\n", calCount));
    return kprx4160_checkInstrError(instrHndl);
}

ViStatus _VI_FUNC kprx4160_calZero(ViSession instrHndl, ViReal64 range) {
    // A NaN fails this check too, since the range test is written to refuse it.
    KPRX4160_TRY(kprx4160::validate(range, kZeroRangeMin, kZeroRangeMax, 2));
    return kprx4160::sendAndCheck(instrHndl, "CAL:ZERO %s\n", kprx4160::realText(range).text);
}

ViStatus _VI_FUNC kprx4160_calZero_Q(ViSession instrHndl, ViReal64 range, ViPReal64 zeroValue) {
    // Arguments are checked in parameter order, so a bad range is reported even when zeroValue is
    // null as well.
    KPRX4160_TRY(kprx4160::validate(range, kZeroRangeMin, kZeroRangeMax, 2));
    if (zeroValue == nullptr) return VI_ERROR_PARAMETER3;
    KPRX4160_TRY(kprx4160::sendf(instrHndl, "CAL:ZERO? %s\n", kprx4160::realText(range).text));
    KPRX4160_TRY(kprx4160::readReal(instrHndl, zeroValue));
    return kprx4160_checkInstrError(instrHndl);
}

// Fetches gain and offset in two exchanges, either for the constants in use or for a named
// function and range.
ViStatus _VI_FUNC kprx4160_calGainOffset_Q(ViSession instrHndl, ViBoolean current, ViInt16 function,
                                           ViReal64 range, ViPReal64 gain, ViPReal64 offset) {
    KPRX4160_TRY(kprx4160::validate(current, ViBoolean{0}, ViBoolean{1}, 2));
    if (current == 0) {
        KPRX4160_TRY(kprx4160::validate(function, ViInt16{kprx4160_FUNC_MIN},
                                        ViInt16{kprx4160_FUNC_MAX}, 3));
        // The function has just been bounded, which makes it fit to index this table and
        // rx4160_func_a; both must keep the same order. Index 4, CURR:AC, allows ranges from 0.01
        // to 1.0.
        const RangeLimits& limits = kFunctionRanges[function];
        KPRX4160_TRY(kprx4160::validate(range, limits.min, limits.max, 4));
    }
    if (gain == nullptr) return VI_ERROR_PARAMETER5;
    if (offset == nullptr) return VI_ERROR_PARAMETER6;
    if (current == 1) {
        // The constants in use; function and range are not looked at.
        KPRX4160_TRY(kprx4160::queryReal(instrHndl, "CAL:CONV:GAIN?\n", gain));
        KPRX4160_TRY(kprx4160::queryReal(instrHndl, "CAL:CONV:OFFS?\n", offset));
    } else {
        const char* name = rx4160_func_a[function];
        KPRX4160_TRY(kprx4160::sendf(instrHndl, "CAL:CONV:GAIN:%s? %s\n", name,
                                     kprx4160::realText(range).text));
        // Each reply is read before the next query goes out. If the offset exchange then fails,
        // gain already holds its new value.
        KPRX4160_TRY(kprx4160::readReal(instrHndl, gain));
        KPRX4160_TRY(kprx4160::sendf(instrHndl, "CAL:CONV:OFFS:%s? %s\n", name,
                                     kprx4160::realText(range).text));
        KPRX4160_TRY(kprx4160::readReal(instrHndl, offset));
    }
    // One event status query covers both exchanges.
    return kprx4160_checkInstrError(instrHndl);
}

}  // extern "C"
