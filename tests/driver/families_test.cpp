// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Every member of the setting families driven at its limits against the simulated instrument:
// the instrument must take each value the driver lets through without an error, and give it back.
#include <cmath>
#include <string>

#include "scripted_instrument.h"
#include "simulated_instrument.h"

namespace driver_test {
namespace {

using RealSetter = ViStatus (*)(ViSession, ViReal64);
using RealGetter = ViStatus (*)(ViSession, ViPReal64);
using SwitchSetter = ViStatus (*)(ViSession, ViBoolean);
using SwitchGetter = ViStatus (*)(ViSession, ViPBoolean);
using PairSetter = ViStatus (*)(ViSession, ViBoolean, ViReal64);
using PairGetter = ViStatus (*)(ViSession, ViPBoolean, ViPReal64);
using CountSetter = ViStatus (*)(ViSession, ViInt32);
using CountGetter = ViStatus (*)(ViSession, ViPInt32);
using NamedSetter = ViStatus (*)(ViSession, ViInt16);
using NamedGetter = ViStatus (*)(ViSession, ViPInt16);

// The instrument keeps some values exactly; resolutions it rounds to the integration times it
// has, to the value asked or finer.
enum class ReadBack { Same, NoCoarser };

// What a member's limits need of the rest of the configuration: the longest aperture exists at
// 50 Hz line frequency only, the finest resolution on the lowest range only.
using Preparation = ViStatus (*)(ViSession);
// The default preparation, which lets the table loops call `prepare` without testing for a null
// pointer.
ViStatus nothing(ViSession) { return VI_SUCCESS; }
// The longest aperture is 100 power line cycles: 100 / 50 Hz is 2 s, whereas at 60 Hz it would be
// only about 1.67 s and a setting of 2.0 would not fit.
ViStatus fiftyHertz(ViSession vi) { return kprx4160_calLfr(vi, 50); }
// Sets both the DC and the AC range because the two voltage resolution rows share it. The 0
// selects a fixed range instead of automatic. If the DC call fails, its status is returned and the
// AC range is not touched.
ViStatus lowestVoltageRanges(ViSession vi) {
    const ViStatus status = kprx4160_voltDcRang(vi, 0, 0.1);
    return status < VI_SUCCESS ? status : kprx4160_voltAcRang(vi, 0, 0.1);
}
// Does the same for the two current functions, whose lowest range is 0.01.
ViStatus lowestCurrentRanges(ViSession vi) {
    const ViStatus status = kprx4160_currDcRang(vi, 0, 0.01);
    return status < VI_SUCCESS ? status : kprx4160_currAcRang(vi, 0, 0.01);
}
// A resolution of 1e-05 needs this range; on a higher one the instrument could not provide it.
ViStatus lowestResistanceRange(ViSession vi) { return kprx4160_resRang(vi, 0, 20.0); }

// One row describes a setter and its query for a real value. The two defaulted fields come last so
// that simple rows can stop after `max`. A row that needs `NoCoarser` must therefore name its
// preparation as well.
struct RealMember {
    const char* name;
    RealSetter set;
    RealGetter get;
    double min;
    double max;
    Preparation prepare = nothing;
    ReadBack readBack = ReadBack::Same;
};

constexpr auto NoCoarser = ReadBack::NoCoarser;

// The limits serve two tests: they must be accepted as they stand, and the doubles next to them
// must be refused. They therefore have to be the driver's exact limits, not merely values inside
// the range.
const RealMember kRealMembers[] = {
    {"voltDcAper", kprx4160_voltDcAper, kprx4160_voltDcAper_Q, 0.0005, 2.0, fiftyHertz},
    {"voltAcAper", kprx4160_voltAcAper, kprx4160_voltAcAper_Q, 0.0005, 2.0, fiftyHertz},
    {"currDcAper", kprx4160_currDcAper, kprx4160_currDcAper_Q, 0.0005, 2.0, fiftyHertz},
    {"currAcAper", kprx4160_currAcAper, kprx4160_currAcAper_Q, 0.0005, 2.0, fiftyHertz},
    {"resAper", kprx4160_resAper, kprx4160_resAper_Q, 0.0005, 2.0, fiftyHertz},
    {"voltDcNplc", kprx4160_voltDcNplc, kprx4160_voltDcNplc_Q, 0.03, 100.0},
    {"voltAcNplc", kprx4160_voltAcNplc, kprx4160_voltAcNplc_Q, 0.03, 100.0},
    {"currDcNplc", kprx4160_currDcNplc, kprx4160_currDcNplc_Q, 0.03, 100.0},
    {"currAcNplc", kprx4160_currAcNplc, kprx4160_currAcNplc_Q, 0.03, 100.0},
    {"resNplc", kprx4160_resNplc, kprx4160_resNplc_Q, 0.03, 100.0},
    {"voltDcRes", kprx4160_voltDcRes, kprx4160_voltDcRes_Q, 1e-07, 0.1, lowestVoltageRanges,
     NoCoarser},
    {"voltAcRes", kprx4160_voltAcRes, kprx4160_voltAcRes_Q, 1e-07, 0.1, lowestVoltageRanges,
     NoCoarser},
    {"currDcRes", kprx4160_currDcRes, kprx4160_currDcRes_Q, 1e-08, 0.0001, lowestCurrentRanges,
     NoCoarser},
    {"currAcRes", kprx4160_currAcRes, kprx4160_currAcRes_Q, 1e-08, 0.0001, lowestCurrentRanges,
     NoCoarser},
    {"resRes", kprx4160_resRes, kprx4160_resRes_Q, 1e-05, 1000.0, lowestResistanceRange, NoCoarser},
    {"bandDet", kprx4160_bandDet, kprx4160_bandDet_Q, 1.0, 1510000.0},
    {"sampTim", kprx4160_sampTim, kprx4160_sampTim_Q, kprx4160_SAMP_TIM_MIN, kprx4160_SAMP_TIM_MAX},
};

// These setters take an automatic flag before the value, so a bad flag is reported as parameter 2
// and a bad value as parameter 3.
struct PairMember {
    const char* name;
    PairSetter set;
    PairGetter get;
    double min;
    double max;
};

// Ranges and delays share this shape: either a fixed value or automatic.
const PairMember kPairMembers[] = {
    {"voltDcRang", kprx4160_voltDcRang, kprx4160_voltDcRang_Q, 0.1, 300.0},
    {"voltAcRang", kprx4160_voltAcRang, kprx4160_voltAcRang_Q, 0.1, 300.0},
    {"currDcRang", kprx4160_currDcRang, kprx4160_currDcRang_Q, 0.01, 1.0},
    {"currAcRang", kprx4160_currAcRang, kprx4160_currAcRang_Q, 0.01, 1.0},
    {"resRang", kprx4160_resRang, kprx4160_resRang_Q, 20.0, 20000000.0},
    {"rangDel", kprx4160_rangDel, kprx4160_rangDel_Q, 1e-06, 2000.0},
    {"trigDel", kprx4160_trigDel, kprx4160_trigDel_Q, kprx4160_TRIG_DEL_MIN, kprx4160_TRIG_DEL_MAX},
};

// No limits are needed, as the valid states are always 0 and 1. `ViBoolean` is an integer type, so
// a caller can still pass 2, and that must be refused.
struct SwitchMember {
    const char* name;
    SwitchSetter set;
    SwitchGetter get;
};

const SwitchMember kSwitchMembers[] = {
    {"voltDcRangDelAuto", kprx4160_voltDcRangDelAuto, kprx4160_voltDcRangDelAuto_Q},
    {"voltAcRangDelAuto", kprx4160_voltAcRangDelAuto, kprx4160_voltAcRangDelAuto_Q},
    {"currDcRangDelAuto", kprx4160_currDcRangDelAuto, kprx4160_currDcRangDelAuto_Q},
    {"currAcRangDelAuto", kprx4160_currAcRangDelAuto, kprx4160_currAcRangDelAuto_Q},
    {"resRangDelAuto", kprx4160_resRangDelAuto, kprx4160_resRangDelAuto_Q},
    {"rangAuto", kprx4160_rangAuto, kprx4160_rangAuto_Q},
    {"trigBuff", kprx4160_trigBuff, kprx4160_trigBuff_Q},
    {"calcState", kprx4160_calcState, kprx4160_calcState_Q},
    {"math", kprx4160_math, kprx4160_math_Q},
};

// The limits must leave room for `min - 1` and `max + 1` in a `ViInt32`, since the test of refused
// values computes both.
struct CountMember {
    const char* name;
    CountSetter set;
    CountGetter get;
    ViInt32 min;
    ViInt32 max;
};

const CountMember kCountMembers[] = {
    {"trigCoun", kprx4160_trigCoun, kprx4160_trigCoun_Q, kprx4160_TRIG_COUN_MIN,
     kprx4160_TRIG_COUN_MAX},
    {"sampCoun", kprx4160_sampCoun, kprx4160_sampCoun_Q, kprx4160_SAMP_COUN_MIN,
     kprx4160_SAMP_COUN_MAX},
};

// Named settings are driven through every entry of their table, TTL line settings through every
// line and "off".
struct NamedMember {
    const char* name;
    NamedSetter set;
    NamedGetter get;
    ViInt16 last;
    // Stands after `last` so that table settings, which start at 0, can omit it. Rows that give
    // both must keep this order: with the two swapped the loop from `first` to `last` would not
    // run, and the test would pass without driving anything.
    ViInt16 first = 0;
};

// The two limit line rows begin at the "off" value, so the loop runs from "off" through the
// highest line.
const NamedMember kNamedMembers[] = {
    {"trigSlop", kprx4160_trigSlop, kprx4160_trigSlop_Q, kprx4160_TRIG_SLOP_LAST},
    {"trigSour", kprx4160_trigSour, kprx4160_trigSour_Q, kprx4160_TRIG_SOUR_LAST},
    {"sampSour", kprx4160_sampSour, kprx4160_sampSour_Q, kprx4160_SAMP_SOUR_LAST},
    {"outpPol", kprx4160_outpPol, kprx4160_outpPol_Q, kprx4160_OUTP_POL_LAST},
    {"traceMode", kprx4160_traceMode, kprx4160_traceMode_Q, kprx4160_TRAC_FEED_LAST},
    {"calcFunc", kprx4160_calcFunc, kprx4160_calcFunc_Q, kprx4160_CALC_FUNC_LAST},
    {"formatOverflow", kprx4160_formatOverflow, kprx4160_formatOverflow_Q, kprx4160_FORM_OVER_LAST},
    {"inputSour", kprx4160_inputSour, kprx4160_inputSour_Q, kprx4160_INP_SOUR_LAST},
    {"calcLowerLimitTtlt", kprx4160_calcLowerLimitTtlt, kprx4160_calcLowerLimitTtlt_Q,
     kprx4160_TTLT_LINE_MAX, kprx4160_CALC_LIMIT_LINE_OFF},
    {"calcUpperLimitTtlt", kprx4160_calcUpperLimitTtlt, kprx4160_calcUpperLimitTtlt_Q,
     kprx4160_TTLT_LINE_MAX, kprx4160_CALC_LIMIT_LINE_OFF},
};

// Gives the closest smaller double, the hardest value for a limit check to refuse. Any tolerance
// or rounding in the driver would let it through.
double below(double value) { return std::nextafter(value, -INFINITY); }
double above(double value) { return std::nextafter(value, INFINITY); }

// The instrument took a value when the setter and its query succeeded and nothing was queued:
// every command, execution, query or device-dependent error of the event status register
// queues its error as well.
class FamilyLimits : public SimulatedInstrument {
  protected:
    void expectNoInstrumentError() {
        // The setter checks the event status itself, but this reads the error queue, which also
        // holds device-dependent errors that the status check lets pass.
        const auto [code, text] = oldestError();
        EXPECT_EQ(code, 0) << text;
    }
};

TEST_F(FamilyLimits, RealMembersTakeTheirLimitsAndGiveThemBack) {
    for (const RealMember& m : kRealMembers) {
        for (const double value : {m.min, m.max}) {
            // `std::to_string` prints six decimals, so 1e-07 appears as 0.000000 in a failure
            // message. The member's name and the other limit still tell which value was meant.
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(value));
            // The configuration carries over from row to row, so the preparation runs again before
            // every value. It must come before the setter, or the instrument could refuse a limit
            // that depends on it.
            ASSERT_EQ(m.prepare(vi), VI_SUCCESS);
            ASSERT_EQ(m.set(vi, value), VI_SUCCESS);
            ViReal64 readBack = -1;
            ASSERT_EQ(m.get(vi, &readBack), VI_SUCCESS);
            if (m.readBack == ReadBack::Same) {
                EXPECT_DOUBLE_EQ(readBack, value);
            } else {
                EXPECT_GT(readBack, 0.0);
                // A smaller resolution is finer and therefore allowed. The factor leaves room for
                // rounding in the last digits only, and the check above rejects both zero and the
                // starting -1.
                EXPECT_LE(readBack, value * (1 + 1e-12));
            }
            expectNoInstrumentError();
        }
    }
}

TEST_F(FamilyLimits, PairMembersTakeTheirLimitsAndAutomatic) {
    for (const PairMember& m : kPairMembers) {
        for (const double value : {m.min, m.max}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(value));
            // A fixed value must also switch automatic off, which the flag read back below
            // confirms.
            ASSERT_EQ(m.set(vi, 0, value), VI_SUCCESS);
            // The 7 is neither state, so a query that never wrote the flag would be noticed.
            ViBoolean automatic = 7;
            ViReal64 readBack = -1;
            ASSERT_EQ(m.get(vi, &automatic, &readBack), VI_SUCCESS);
            EXPECT_EQ(automatic, 0);
            EXPECT_DOUBLE_EQ(readBack, value);
            expectNoInstrumentError();
        }
        SCOPED_TRACE(std::string(m.name) + " automatic");
        // The value 0.0 lies below the 0.1 minimum of the voltage ranges and is still accepted,
        // because it is not checked when automatic is on.
        ASSERT_EQ(m.set(vi, 1, 0.0), VI_SUCCESS);
        ViBoolean automatic = 7;
        ViReal64 value = -1;
        ASSERT_EQ(m.get(vi, &automatic, &value), VI_SUCCESS);
        // Only the flag is compared, since the instrument chooses the value itself in this mode.
        EXPECT_EQ(automatic, 1);
        expectNoInstrumentError();
    }
}

TEST_F(FamilyLimits, SwitchMembersTakeBothStates) {
    for (const SwitchMember& m : kSwitchMembers) {
        // Both states are set in turn, so a setter that did nothing would fail for at least one of
        // them.
        for (const ViBoolean state : {ViBoolean{1}, ViBoolean{0}}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(state));
            ASSERT_EQ(m.set(vi, state), VI_SUCCESS);
            ViBoolean readBack = 7;
            ASSERT_EQ(m.get(vi, &readBack), VI_SUCCESS);
            EXPECT_EQ(readBack, state);
            expectNoInstrumentError();
        }
    }
}

TEST_F(FamilyLimits, CountMembersTakeTheirLimits) {
    for (const CountMember& m : kCountMembers) {
        for (const ViInt32 value : {m.min, m.max}) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(value));
            ASSERT_EQ(m.set(vi, value), VI_SUCCESS);
            ViInt32 readBack = -1;
            ASSERT_EQ(m.get(vi, &readBack), VI_SUCCESS);
            // Counts must come back exactly, even at their largest value, where a lossy number
            // format would show.
            EXPECT_EQ(readBack, value);
            expectNoInstrumentError();
        }
    }
}

TEST_F(FamilyLimits, NamedMembersTakeEveryIndex) {
    for (const NamedMember& m : kNamedMembers) {
        for (ViInt16 index = m.first; index <= m.last; ++index) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(index));
            ASSERT_EQ(m.set(vi, index), VI_SUCCESS);
            ViInt16 readBack = -1;
            ASSERT_EQ(m.get(vi, &readBack), VI_SUCCESS);
            // The setter and its query must agree on the position of every entry, so one name out
            // of order fails at its own index.
            EXPECT_EQ(readBack, index);
            expectNoInstrumentError();
        }
    }
}

// Just outside the limits nothing reaches the instrument.
TEST_F(FamilyLimits, ValuesJustOutsideTheLimitsAreParameterErrors) {
    // Opening the session may already have sent messages, so the test compares counts instead of
    // expecting an empty list.
    const std::size_t before = controls->receivedMessages().size();
    for (const RealMember& m : kRealMembers) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.set(vi, below(m.min)), VI_ERROR_PARAMETER2);
        EXPECT_EQ(m.set(vi, above(m.max)), VI_ERROR_PARAMETER2);
        EXPECT_EQ(m.set(vi, std::nan("")), VI_ERROR_PARAMETER2);
    }
    for (const PairMember& m : kPairMembers) {
        SCOPED_TRACE(m.name);
        // The flag has to be 0 here, because with automatic on the value would be ignored and the
        // call accepted.
        EXPECT_EQ(m.set(vi, 0, below(m.min)), VI_ERROR_PARAMETER3);
        EXPECT_EQ(m.set(vi, 0, above(m.max)), VI_ERROR_PARAMETER3);
        // The value is valid in this call, which leaves the flag as the only possible cause of the
        // error.
        EXPECT_EQ(m.set(vi, 2, m.min), VI_ERROR_PARAMETER2);
    }
    for (const SwitchMember& m : kSwitchMembers) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.set(vi, 2), VI_ERROR_PARAMETER2);
    }
    for (const CountMember& m : kCountMembers) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.set(vi, m.min - 1), VI_ERROR_PARAMETER2);
        EXPECT_EQ(m.set(vi, m.max + 1), VI_ERROR_PARAMETER2);
    }
    for (const NamedMember& m : kNamedMembers) {
        SCOPED_TRACE(m.name);
        // The subtraction is done in `int`, and the cast turns the result back into the setter's
        // type.
        EXPECT_EQ(m.set(vi, static_cast<ViInt16>(m.first - 1)), VI_ERROR_PARAMETER2);
        EXPECT_EQ(m.set(vi, static_cast<ViInt16>(m.last + 1)), VI_ERROR_PARAMETER2);
    }
    EXPECT_EQ(controls->receivedMessages().size(), before);
}

using Families = ScriptedInstrument;

// The query reads the value first and the automatic flag second, so the timeout at read 2 hits the
// flag. The range has already been delivered as 100, while the flag keeps its 7 although a reply
// of 1 was scripted.
TEST_F(Families, APairQueryKeepsTheValueWhenTheAutoQueryFails) {
    replies = {{"VOLT:RANG?\n", "+1.000000E+02\n"}, {"VOLT:RANG:AUTO?\n", "1\n"}};
    device->timeoutAtRead(2);
    ViBoolean automatic = 7;
    ViReal64 range = 0;
    EXPECT_EQ(kprx4160_voltDcRang_Q(vi, &automatic, &range), VI_ERROR_TMO);
    EXPECT_DOUBLE_EQ(range, 100.0);
    EXPECT_EQ(automatic, 7);
}

}  // namespace
}  // namespace driver_test
