// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <string>
#include <vector>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

using TriggerSystem = ScriptedInstrument;

// The whole setting goes out as one message, with a single error check behind it. With automatic
// delay on, the delay argument is neither checked nor sent: -5.0 is accepted and DEL:AUTO ON takes
// its place. Otherwise the delay is written as short as possible, 1e-06 or 2100 for example.
TEST_F(TriggerSystem, OneCommandSetsTheWholeTriggerSystem) {
    auto trigger = [](ViBoolean buffer, ViInt32 count, ViBoolean autoDelay, ViReal64 delay,
                      ViInt16 slope, ViInt16 source) {
        // Captures by value because the six arguments are gone by the time the exchange calls this
        // lambda; references to them would dangle.
        return [=](ViSession s) {
            return kprx4160_trigger(s, buffer, count, autoDelay, delay, slope, source);
        };
    };
    // Several rows hold more than one bad argument to fix the order of the checks. Buffer 2 is
    // reported ahead of the bad count, automatic delay, slope and source in the same row. Source
    // 12 with delay 0 gives parameter 7 and not 5, so the delay is checked after the source. The
    // last row pairs a null session with buffer 2 and gets parameter 2, so the arguments come
    // before the session.
    const Exchange exchanges[] = {
        {"automatic delay",
         trigger(0, 1, 1, -5.0, 1, 3),
         {},
         {"TRIG:BUFF 0;COUN 1;SLOP POS;SOUR IMM;DEL:AUTO ON\n", "*ESR?"}},
        {"delay in its shortest form",
         trigger(1, 16777215, 0, 0.25, 0, 11),
         {},
         {"TRIG:BUFF 1;COUN 16777215;SLOP NEG;SOUR TTLT7;DEL 0.25\n", "*ESR?"}},
        {"smallest delay",
         trigger(0, 1, 0, 1e-06, 0, 0),
         {},
         {"TRIG:BUFF 0;COUN 1;SLOP NEG;SOUR BUS;DEL 1e-06\n", "*ESR?"}},
        {"largest delay",
         trigger(0, 1, 0, 2100.0, 0, 0),
         {},
         {"TRIG:BUFF 0;COUN 1;SLOP NEG;SOUR BUS;DEL 2100\n", "*ESR?"}},
        {"delay 0", trigger(0, 1, 0, 0.0, 1, 3), {}, {}, VI_ERROR_PARAMETER5},
        {"buffer 2", trigger(2, 0, 2, 0.0, 2, 12), {}, {}, VI_ERROR_PARAMETER2},
        {"count above the maximum",
         trigger(0, 16777216, 0, 1.0, 0, 0),
         {},
         {},
         VI_ERROR_PARAMETER3},
        {"count 0", trigger(0, 0, 0, 1.0, 0, 0), {}, {}, VI_ERROR_PARAMETER3},
        {"automatic delay 2", trigger(0, 1, 2, 1.0, 0, 0), {}, {}, VI_ERROR_PARAMETER4},
        {"slope 2", trigger(0, 1, 0, 1.0, 2, 0), {}, {}, VI_ERROR_PARAMETER6},
        {"source before delay", trigger(0, 1, 0, 0.0, 1, 12), {}, {}, VI_ERROR_PARAMETER7},
        {"no session check first",
         [](ViSession) { return kprx4160_trigger(VI_NULL, 2, 1, 1, 1, 1, 1); },
         {},
         {},
         VI_ERROR_PARAMETER2},
    };
    RUN_EXCHANGES(exchanges);
}

// Six queries share one error check at the end. The count arrives in exponent form, so it has to
// be read as a real number first: "+1.0E+02" must give 100, where an integer parse would stop at
// the point and give 1.
TEST_F(TriggerSystem, TriggerQueryAsksSixQueriesInOrder) {
    replies = {{"TRIG:BUFF?\n", "1\n"},     {"TRIG:COUN?\n", "+1.0E+02\n"},
               {"TRIG:DEL:AUTO?\n", "0\n"}, {"TRIG:DEL?\n", "+2.5E-01\n"},
               {"TRIG:SLOP?\n", "POS\n"},   {"TRIG:SOUR?\n", "TTLT0\n"}};
    // 9 and -9 are no valid answers, so a value that passes below must have been stored by the
    // call.
    ViBoolean buffer = 9, autoDelay = 9;
    ViInt32 count = 0;
    ViReal64 delay = 0;
    ViInt16 slope = -9, source = -9;
    EXPECT_EQ(kprx4160_trigger_Q(vi, &buffer, &count, &autoDelay, &delay, &slope, &source),
              VI_SUCCESS);
    EXPECT_EQ(buffer, 1);
    EXPECT_EQ(count, 100);
    EXPECT_EQ(autoDelay, 0);
    EXPECT_DOUBLE_EQ(delay, 0.25);
    EXPECT_EQ(slope, kprx4160_TRIG_SLOP_POS);
    EXPECT_EQ(source, kprx4160_TRIG_SOUR_TTLT0);
    EXPECT_EQ(written(), (Messages{"TRIG:BUFF?\n", "TRIG:COUN?\n", "TRIG:DEL:AUTO?\n",
                                   "TRIG:DEL?\n", "TRIG:SLOP?\n", "TRIG:SOUR?\n", "*ESR?"}));
}

// Each value is stored as soon as its reply is decoded. When the sixth reply, SOFT, matches no
// known source, the count and the slope already hold their new values while the source keeps its
// -9. A caller must not take the outputs as unchanged after this error.
TEST_F(TriggerSystem, TriggerQueryKeepsWhatItStoredBeforeAnUnknownSource) {
    replies = {{"TRIG:BUFF?\n", "1\n"},     {"TRIG:COUN?\n", "5\n"},
               {"TRIG:DEL:AUTO?\n", "1\n"}, {"TRIG:DEL?\n", "+1.0E-03\n"},
               {"TRIG:SLOP?\n", "NEG\n"},   {"TRIG:SOUR?\n", "SOFT\n"}};
    ViBoolean buffer = 9, autoDelay = 9;
    ViInt32 count = 0;
    ViReal64 delay = 0;
    ViInt16 slope = -9, source = -9;
    EXPECT_EQ(kprx4160_trigger_Q(vi, &buffer, &count, &autoDelay, &delay, &slope, &source),
              kprx4160_NOT_IN_LIST_ERROR);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(slope, kprx4160_TRIG_SLOP_NEG);
    EXPECT_EQ(source, -9);
}

// The sample time is not rounded to whole microseconds: 0.0000004 goes out as 4e-07 and not as 0.
// Times below 0 or above 2100 are refused with nothing sent. Parameter numbers count the session
// as 1, so count, source and time are 2, 3 and 4.
TEST_F(TriggerSystem, SampleSetsCountSourceAndTimeInOneCommand) {
    auto sample = [](ViInt32 count, ViInt16 source, ViReal64 time) {
        return [=](ViSession s) { return kprx4160_sample(s, count, source, time); };
    };
    const Exchange exchanges[] = {
        {"timer", sample(10, 1, 0.5), {}, {"SAMP:COUN 10;SOUR TIM;TIM 0.5\n", "*ESR?"}},
        {"below a microsecond is kept",
         sample(1, 0, 0.0000004),
         {},
         {"SAMP:COUN 1;SOUR IMM;TIM 4e-07\n", "*ESR?"}},
        {"count 0", sample(0, 0, 0.0), {}, {}, VI_ERROR_PARAMETER2},
        {"source 2", sample(1, 2, 0.0), {}, {}, VI_ERROR_PARAMETER3},
        {"time above 2100", sample(1, 0, 2100.5), {}, {}, VI_ERROR_PARAMETER4},
        {"negative time", sample(1, 0, -0.1), {}, {}, VI_ERROR_PARAMETER4},
    };
    RUN_EXCHANGES(exchanges);
}

// The time is asked before the source, although the source comes first in the argument list. The
// three replies differ, so a mix-up of the outputs would show.
TEST_F(TriggerSystem, SampleQueryAsksCountThenTimeThenSource) {
    replies = {
        {"SAMP:COUN?\n", "+1.0E+01\n"}, {"SAMP:TIM?\n", "+5.0E-01\n"}, {"SAMP:SOUR?\n", "TIM\n"}};
    ViInt32 count = 0;
    ViInt16 source = -9;
    ViReal64 time = 0;
    EXPECT_EQ(kprx4160_sample_Q(vi, &count, &source, &time), VI_SUCCESS);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(source, kprx4160_SAMP_SOUR_TIM);
    EXPECT_DOUBLE_EQ(time, 0.5);
    EXPECT_EQ(written(), (Messages{"SAMP:COUN?\n", "SAMP:TIM?\n", "SAMP:SOUR?\n", "*ESR?"}));
}

using NamedSetter = ViStatus (*)(ViSession, ViInt16);
using NamedGetter = ViStatus (*)(ViSession, ViPInt16);

// One setting that is a name in the message and an index in the call. Keeping them as rows lets
// one test cover every setter and getter pair in the same way.
struct NamedMember {
    const char* name;
    NamedSetter set;
    NamedGetter get;
    // The position is the value passed to set and expected from get, so reordering the names
    // changes what is tested.
    std::vector<std::string> names;  // in index order
    // Without argument or question mark; the test adds " NAME" for the setting and "?" for the
    // query.
    std::string header;
    // Tells whether a null session is reported ahead of a bad index in set, or of a null pointer
    // in get. It only matters when both are wrong at once.
    bool setSessionFirst;
    bool getSessionFirst;
};

// The two trigger settings check the session first, the other six their argument. The overflow
// names are not in alphabetical order: NONE is 0, BIP 1 and UNIP 2.
const NamedMember kNamedMembers[] = {
    {"trigger source",
     kprx4160_trigSour,
     kprx4160_trigSour_Q,
     {"BUS", "EXT", "HOLD", "IMM", "TTLT0", "TTLT1", "TTLT2", "TTLT3", "TTLT4", "TTLT5", "TTLT6",
      "TTLT7"},
     "TRIG:SOUR",
     true,
     true},
    {"trigger slope",
     kprx4160_trigSlop,
     kprx4160_trigSlop_Q,
     {"NEG", "POS"},
     "TRIG:SLOP",
     true,
     true},
    {"sample source",
     kprx4160_sampSour,
     kprx4160_sampSour_Q,
     {"IMM", "TIM"},
     "SAMP:SOUR",
     false,
     false},
    {"output polarity",
     kprx4160_outpPol,
     kprx4160_outpPol_Q,
     {"NEG", "POS"},
     "OUTP:TTLT:POL",
     false,
     false},
    {"trace feed",
     kprx4160_traceMode,
     kprx4160_traceMode_Q,
     {"OFF", "REG"},
     "TRAC:FEED",
     false,
     false},
    {"calculate function",
     kprx4160_calcFunc,
     kprx4160_calcFunc_Q,
     {"AVER", "LIM", "NULL"},
     "CALC:FUNC",
     false,
     false},
    {"overflow format",
     kprx4160_formatOverflow,
     kprx4160_formatOverflow_Q,
     {"NONE", "BIP", "UNIP"},
     "FORM:OVER",
     false,
     false},
    {"input channel",
     kprx4160_inputSour,
     kprx4160_inputSour_Q,
     {"A", "B"},
     "INP:SOUR",
     false,
     false},
};

// The same name is sent by the setter and fed back to the getter, so the two directions cannot
// disagree about an index. For the trigger source that makes twelve indexes with two exchanges
// each.
TEST_F(TriggerSystem, NamedSettingsSendTheirNamesAndDecodeThemBack) {
    for (const NamedMember& m : kNamedMembers) {
        SCOPED_TRACE(m.name);
        const std::string query = m.header + "?\n";
        const auto count = static_cast<ViInt16>(m.names.size());
        for (ViInt16 index = 0; index < count; ++index) {
            // These lambdas capture by reference, which holds because the exchanges run within the
            // same pass of the loop, while m, index and query are alive.
            const Exchange exchanges[] = {
                {"set",
                 [&](ViSession s) { return m.set(s, index); },
                 {},
                 {m.header + " " + m.names[index] + "\n", "*ESR?"}},
                {"query",
                 [&](ViSession s) {
                     ViInt16 value = -9;
                     const ViStatus status = m.get(s, &value);
                     EXPECT_EQ(value, index);
                     return status;
                 },
                 {{query, m.names[index] + "\n"}},
                 {query, "*ESR?"}},
            };
            RUN_EXCHANGES(exchanges);
        }
        // The number of names is also the first index that is not valid: for a slope with names 0
        // and 1 it is 2. An unknown reply ends the getter before its error check, so only the
        // query is expected and no *ESR? after it.
        const Exchange edges[] = {
            {"one past the last",
             [&](ViSession s) { return m.set(s, count); },
             {},
             {},
             VI_ERROR_PARAMETER2},
            {"negative", [&](ViSession s) { return m.set(s, -1); }, {}, {}, VI_ERROR_PARAMETER2},
            {"null session with a bad index",
             [&](ViSession) { return m.set(VI_NULL, count); },
             {},
             {},
             nullSessionStatus(m.setSessionFirst, VI_ERROR_PARAMETER2)},
            {"an unknown reply",
             [&](ViSession s) {
                 ViInt16 v = -9;
                 return m.get(s, &v);
             },
             {{query, "zzz\n"}},
             {query},
             kprx4160_NOT_IN_LIST_ERROR},
        };
        RUN_EXCHANGES(edges);
        // Both arguments are bad, so the status tells which one the getter looks at first. The
        // null pointer counts as parameter 2.
        EXPECT_EQ(m.get(VI_NULL, nullptr),
                  nullSessionStatus(m.getSessionFirst, VI_ERROR_PARAMETER2));
    }
}

// Each part of the trigger and sample setup also has a call of its own, which sends a full header
// and is checked by itself. The order of checks is not the same as in the combined trigger call: a
// null session with sample count 0 gives the session error here.
TEST_F(TriggerSystem, CountsAndTimesOnTheirOwn) {
    ViInt32 count = 0;
    ViReal64 time = 0;
    ViBoolean buffer = 9;
    const Exchange exchanges[] = {
        {"trigger buffer",
         [](ViSession s) { return kprx4160_trigBuff(s, 1); },
         {},
         {"TRIG:BUFF 1\n", "*ESR?"}},
        {"trigger buffer query",
         [&](ViSession s) { return kprx4160_trigBuff_Q(s, &buffer); },
         {{"TRIG:BUFF?\n", "0\n"}},
         {"TRIG:BUFF?\n", "*ESR?"}},
        {"trigger count",
         [](ViSession s) { return kprx4160_trigCoun(s, 16777215); },
         {},
         {"TRIG:COUN 16777215\n", "*ESR?"}},
        {"trigger count 0",
         [](ViSession s) { return kprx4160_trigCoun(s, 0); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"trigger count in exponent form",
         [&](ViSession s) { return kprx4160_trigCoun_Q(s, &count); },
         {{"TRIG:COUN?\n", "1.0E+02\n"}},
         {"TRIG:COUN?\n", "*ESR?"}},
        {"trigger delay by %lg",
         [](ViSession s) { return kprx4160_trigDel(s, 0, 0.25); },
         {},
         {"TRIG:DEL 0.25\n", "*ESR?"}},
        {"sample count",
         [](ViSession s) { return kprx4160_sampCoun(s, 5); },
         {},
         {"SAMP:COUN 5\n", "*ESR?"}},
        {"sample count checks the session first",
         [](ViSession) { return kprx4160_sampCoun(VI_NULL, 0); },
         {},
         {},
         VI_ERROR_INV_OBJECT},
        {"sample count query",
         [&](ViSession s) { return kprx4160_sampCoun_Q(s, &count); },
         {{"SAMP:COUN?\n", "+5.0E+00\n"}},
         {"SAMP:COUN?\n", "*ESR?"}},
        {"sample time by %lg",
         [](ViSession s) { return kprx4160_sampTim(s, 0.0000004); },
         {},
         {"SAMP:TIM 4e-07\n", "*ESR?"}},
        {"sample time query",
         [&](ViSession s) { return kprx4160_sampTim_Q(s, &time); },
         {{"SAMP:TIM?\n", "1.5\n"}},
         {"SAMP:TIM?\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
    // Both count queries store into the same variable, so this sees the later one, 5 from
    // "+5.0E+00". Changing the order of the rows would change the expected value.
    EXPECT_EQ(count, 5);
    EXPECT_DOUBLE_EQ(time, 1.5);
    EXPECT_EQ(buffer, 0);
}

TEST_F(TriggerSystem, TtlOutputsAndMeasurementControl) {
    ViBoolean state = 9;
    const Exchange exchanges[] = {
        {"line 3 on",
         [](ViSession s) { return kprx4160_outpTtlt_M(s, 3, 1); },
         {},
         {"OUTP:TTLT3 1\n", "*ESR?"}},
        {"line 8",
         [](ViSession s) { return kprx4160_outpTtlt_M(s, 8, 1); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"state 2",
         [](ViSession s) { return kprx4160_outpTtlt_M(s, 0, 2); },
         {},
         {},
         VI_ERROR_PARAMETER3},
        {"line 7 query",
         [&](ViSession s) { return kprx4160_outpTtlt_M_Q(s, 7, &state); },
         {{"OUTP:TTLT7?\n", "1\n"}},
         {"OUTP:TTLT7?\n", "*ESR?"}},
        {"query line -1",
         [&](ViSession s) { return kprx4160_outpTtlt_M_Q(s, -1, &state); },
         {},
         {},
         VI_ERROR_PARAMETER2},
        {"initiate", kprx4160_initImm, {}, {"INIT:IMM\n", "*ESR?"}},
        {"trigger now", kprx4160_trigImm, {}, {"TRIG:IMM\n", "*ESR?"}},
        {"abort", kprx4160_abor, {}, {"ABOR\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
    EXPECT_EQ(state, 1);
    // The exchanges above have written messages. Emptying the list first makes the last check
    // speak for the null session call alone, which must not write its command or an error check.
    device->clearMessages();
    EXPECT_EQ(kprx4160_trigImm(VI_NULL), VI_ERROR_INV_OBJECT);
    EXPECT_TRUE(written().empty());
}

}  // namespace
}  // namespace driver_test
