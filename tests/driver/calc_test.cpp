// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <cmath>
#include <string>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

using CalcMath = ScriptedInstrument;

using LastOrValueSetter = ViStatus (*)(ViSession, ViBoolean, ViReal64);

// Tests the driver's calculate and math calls against a scripted instrument. Most tests fill a
// table of Exchange rows, each with a call, the scripted replies, the messages the driver should
// send and, for a call that should fail, its status, and pass it to RUN_EXCHANGES. The two average
// tests set `replies` and check the results themselves. Where messages are listed, a successful
// call ends with *ESR?, whereas a call refused for its parameter sends nothing.
struct LastOrValueMember {
    const char* name;
    LastOrValueSetter set;
    std::string header;
};

const LastOrValueMember kLastOrValueMembers[] = {
    {"lower limit", kprx4160_calcLowerLimit, "CALC:LIM:LOW"},
    {"upper limit", kprx4160_calcUpperLimit, "CALC:LIM:UPP"},
    {"null offset", kprx4160_calcNullOffset, "CALC:NULL:OFFS"},
    {"math factor", kprx4160_mathFactor, "MATH:FACT"},
    {"math offset", kprx4160_mathOffset, "MATH:OFFS"},
};

// The setters share one contract, so the same rows run for each of them with the expected text
// built from its header. The flag must be 0 or 1: 2 is refused as parameter 2. The value is not
// checked against a range, so 1e300 is sent as it is and a refusal comes from the instrument: the
// reply +16 to *ESR? has the execution error bit (0x10) set and becomes kprx4160_INSTRUMENT_ERROR.
TEST_F(CalcMath, ValuesOrTheLastReading) {
    for (const LastOrValueMember& m : kLastOrValueMembers) {
        SCOPED_TRACE(m.name);
        // The lambdas hold `m` by reference, so the table is built and run within one pass of the
        // loop.
        const Exchange exchanges[] = {
            {"LAST ignores even a value that is no number",
             [&](ViSession s) { return m.set(s, 1, std::nan("")); },
             {},
             {m.header + " LAST\n", "*ESR?"}},
            {"a value",
             [&](ViSession s) { return m.set(s, 0, -0.5); },
             {},
             {m.header + " -0.5\n", "*ESR?"}},
            {"any value is the instrument's to judge",
             [&](ViSession s) { return m.set(s, 0, 1e300); },
             {},
             {m.header + " 1e+300\n", "*ESR?"}},
            {"useLast 2", [&](ViSession s) { return m.set(s, 2, 0); }, {}, {}, VI_ERROR_PARAMETER2},
            {"refused by the instrument",
             [&](ViSession s) { return m.set(s, 0, 1.0); },
             {{"*ESR?", "+16\n"}},
             {m.header + " 1\n", "*ESR?"},
             kprx4160_INSTRUMENT_ERROR},
        };
        RUN_EXCHANGES(exchanges);
    }
}

TEST_F(CalcMath, LimitAndOffsetQueries) {
    // Shared by the three single-value queries. The rows run in order, so at the end it holds the
    // null offset's 0.125.
    ViReal64 value = 0;
    ViReal64 factor = 0;
    ViReal64 offset = 0;
    const Exchange exchanges[] = {
        {"lower limit",
         [&](ViSession s) { return kprx4160_calcLowerLimit_Q(s, &value); },
         {{"CALC:LIM:LOW?\n", "-1.5\n"}},
         {"CALC:LIM:LOW?\n", "*ESR?"}},
        {"upper limit",
         [&](ViSession s) { return kprx4160_calcUpperLimit_Q(s, &value); },
         {{"CALC:LIM:UPP?\n", "2.5\n"}},
         {"CALC:LIM:UPP?\n", "*ESR?"}},
        {"null offset",
         [&](ViSession s) { return kprx4160_calcNullOffset_Q(s, &value); },
         {{"CALC:NULL:OFFS?\n", "0.125\n"}},
         {"CALC:NULL:OFFS?\n", "*ESR?"}},
        {"factor then offset",
         [&](ViSession s) { return kprx4160_mathFactorOffset_Q(s, &factor, &offset); },
         {{"MATH:FACT?\n", "2\n"}, {"MATH:OFFS?\n", "-3\n"}},
         {"MATH:FACT?\n", "MATH:OFFS?\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
    EXPECT_DOUBLE_EQ(value, 0.125);
    EXPECT_DOUBLE_EQ(factor, 2.0);
    EXPECT_DOUBLE_EQ(offset, -3.0);
}

// The setter rows sit on both edges of the range: -1 goes out as OFF, 0 and 7 go out as numbers,
// and -2 and 8 are refused before anything is sent.
TEST_F(CalcMath, LimitLinesAreALineNumberOrOff) {
    ViInt16 line = 99;
    // Wraps a query so that its result is checked inside the call, as the rows share `line`. The
    // returned lambda outlives the parameters `get` and `expected` and therefore copies them;
    // `line` belongs to the test body, so a reference to it is enough.
    auto lineQuery = [&line](ViStatus (*get)(ViSession, ViPInt16), ViInt16 expected) {
        return [&line, get, expected](ViSession s) {
            // 99 is not a line number and not the -1 of OFF. Setting it before each query lets the
            // rows that expect 99 prove that a failed query left the output untouched.
            line = 99;
            const ViStatus status = get(s, &line);
            EXPECT_EQ(line, expected);
            return status;
        };
    };
    // For a reply that cannot be read, the call returns VI_ERROR_INV_RESPONSE without asking
    // *ESR?, so the messages of those rows stop at the query.
    const Exchange exchanges[] = {
        {"upper off",
         [](ViSession s) { return kprx4160_calcUpperLimitTtlt(s, -1); },
         {},
         {"CALC:LIM:UPP:TTLT OFF\n", "*ESR?"}},
        {"upper 7",
         [](ViSession s) { return kprx4160_calcUpperLimitTtlt(s, 7); },
         {},
         {"CALC:LIM:UPP:TTLT 7\n", "*ESR?"}},
        {"upper 8",
         [](ViSession s) { return kprx4160_calcUpperLimitTtlt(s, 8); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"upper -2",
         [](ViSession s) { return kprx4160_calcUpperLimitTtlt(s, -2); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"lower 0",
         [](ViSession s) { return kprx4160_calcLowerLimitTtlt(s, 0); },
         {},
         {"CALC:LIM:LOW:TTLT 0\n", "*ESR?"}},
        {"lower off",
         [](ViSession s) { return kprx4160_calcLowerLimitTtlt(s, -1); },
         {},
         {"CALC:LIM:LOW:TTLT OFF\n", "*ESR?"}},
        {"a line number",
         lineQuery(kprx4160_calcLowerLimitTtlt_Q, 3),
         {{"CALC:LIM:LOW:TTLT?\n", "3\n"}},
         {"CALC:LIM:LOW:TTLT?\n", "*ESR?"}},
        {"OFF is -1",
         lineQuery(kprx4160_calcLowerLimitTtlt_Q, -1),
         {{"CALC:LIM:LOW:TTLT?\n", "OFF\n"}},
         {"CALC:LIM:LOW:TTLT?\n", "*ESR?"}},
        {"upper line number",
         lineQuery(kprx4160_calcUpperLimitTtlt_Q, 5),
         {{"CALC:LIM:UPP:TTLT?\n", "5\n"}},
         {"CALC:LIM:UPP:TTLT?\n", "*ESR?"}},
        {"a reply that is neither a number nor a word stores nothing",
         lineQuery(kprx4160_calcUpperLimitTtlt_Q, 99),
         {{"CALC:LIM:UPP:TTLT?\n", "#!garbage\n"}},
         {"CALC:LIM:UPP:TTLT?\n"},
         VI_ERROR_INV_RESPONSE},
        {"a short reply without a digit stores nothing",
         lineQuery(kprx4160_calcUpperLimitTtlt_Q, 99),
         {{"CALC:LIM:UPP:TTLT?\n", "x\n"}},
         {"CALC:LIM:UPP:TTLT?\n"},
         VI_ERROR_INV_RESPONSE},
    };
    RUN_EXCHANGES(exchanges);
}

TEST_F(CalcMath, ModeAndStates) {
    // Starts as neither 0 nor 1. The calculate query stores 1 and the later math query 0, so the
    // check after the table sees the result of the last row.
    ViBoolean state = 9;
    // The function mode is a number in the driver and a word on the instrument: 2 is sent as NULL,
    // and the reply LIM comes back as kprx4160_CALC_FUNC_LIM.
    const Exchange exchanges[] = {
        {"null mode",
         [](ViSession s) { return kprx4160_calcFunc(s, 2); },
         {},
         {"CALC:FUNC NULL\n", "*ESR?"}},
        {"limit mode read back",
         [](ViSession s) {
             // Local to the lambda, so it is checked there; the odd start value shows up if the
             // query stores nothing.
             ViInt16 mode = -9;
             const ViStatus status = kprx4160_calcFunc_Q(s, &mode);
             EXPECT_EQ(mode, kprx4160_CALC_FUNC_LIM);
             return status;
         },
         {{"CALC:FUNC?\n", "LIM\n"}},
         {"CALC:FUNC?\n", "*ESR?"}},
        {"calculate on",
         [](ViSession s) { return kprx4160_calcState(s, 1); },
         {},
         {"CALC:STAT 1\n", "*ESR?"}},
        {"calculate 2",
         [](ViSession s) { return kprx4160_calcState(s, 2); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"calculate state",
         [&](ViSession s) { return kprx4160_calcState_Q(s, &state); },
         {{"CALC:STAT?\n", "1\n"}},
         {"CALC:STAT?\n", "*ESR?"}},
        {"math on", [](ViSession s) { return kprx4160_math(s, 1); }, {}, {"MATH 1\n", "*ESR?"}},
        {"math state",
         [&](ViSession s) { return kprx4160_math_Q(s, &state); },
         {{"MATH?\n", "0\n"}},
         {"MATH?\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
    EXPECT_EQ(state, 0);
}

TEST_F(CalcMath, AverageStatisticsInTheirOrder) {
    // The instrument gives the count in real notation, and the driver must turn 1.0E+01 into the
    // integer 10.
    replies = {{"CALC:AVER:COUN?\n", "1.0E+01\n"},
               {"CALC:AVER:AVER?\n", "+1.5E+00\n"},
               {"CALC:AVER:MAX?\n", "+2.0E+00\n"},
               {"CALC:AVER:MIN?\n", "+1.0E+00\n"}};
    ViInt32 count = 0;
    ViReal64 average = 0, maximum = 0, minimum = 0;
    EXPECT_EQ(kprx4160_average_Q(vi, &count, &average, &maximum, &minimum), VI_SUCCESS);
    EXPECT_EQ(count, 10);
    EXPECT_DOUBLE_EQ(average, 1.5);
    EXPECT_DOUBLE_EQ(maximum, 2.0);
    EXPECT_DOUBLE_EQ(minimum, 1.0);
    // Four queries go out in the order of the output parameters, with a single *ESR? after the
    // last instead of one for each.
    EXPECT_EQ(written(), (Messages{"CALC:AVER:COUN?\n", "CALC:AVER:AVER?\n", "CALC:AVER:MAX?\n",
                                   "CALC:AVER:MIN?\n", "*ESR?"}));
}

TEST_F(CalcMath, AverageKeepsTheResultsStoredBeforeAFailure) {
    replies = {
        {"CALC:AVER:COUN?\n", "4\n"}, {"CALC:AVER:AVER?\n", "0.5\n"}, {"CALC:AVER:MAX?\n", "1\n"}};
    // The third read is the one for the maximum, so it times out even though a reply is scripted.
    // Count and average have been stored by then and keep 4 and 0.5.
    device->timeoutAtRead(3);
    ViInt32 count = 0;
    // -7 is in none of the replies, so finding it in `maximum` afterwards means that the failed
    // query wrote nothing there.
    ViReal64 average = 0, maximum = -7, minimum = -7;
    EXPECT_EQ(kprx4160_average_Q(vi, &count, &average, &maximum, &minimum), VI_ERROR_TMO);
    EXPECT_EQ(count, 4);
    EXPECT_DOUBLE_EQ(average, 0.5);
    EXPECT_DOUBLE_EQ(maximum, -7);
}

}  // namespace
}  // namespace driver_test
