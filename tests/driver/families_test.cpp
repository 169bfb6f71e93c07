// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Every member of the range, aperture, NPLC, resolution and delay families, written from the
// command tables of the instrument: its command text, limits, session check and query.
#include <cmath>
#include <string>

#include "scripted_instrument.h"

namespace driver_test {
namespace {

using RealSetter = ViStatus (*)(ViSession, ViReal64);
using RealGetter = ViStatus (*)(ViSession, ViPReal64);
using SwitchSetter = ViStatus (*)(ViSession, ViBoolean);
using SwitchGetter = ViStatus (*)(ViSession, ViPBoolean);
using PairSetter = ViStatus (*)(ViSession, ViBoolean, ViReal64);
using PairGetter = ViStatus (*)(ViSession, ViPBoolean, ViPReal64);

struct RealMember {
    const char* name;
    RealSetter set;
    RealGetter get;
    double min;
    double max;
    std::string header;  // the command is header, a blank, the value by %lg, a line feed
    bool sessionFirst;   // the setter and the query check the session before anything else
};

const RealMember kRealMembers[] = {
    {"voltDcAper", kprx4160_voltDcAper, kprx4160_voltDcAper_Q, 0.0005, 2.0, "VOLT:APER", true},
    {"voltAcAper shares the DC command", kprx4160_voltAcAper, kprx4160_voltAcAper_Q, 0.0005, 2.0,
     "VOLT:APER", true},
    {"currDcAper", kprx4160_currDcAper, kprx4160_currDcAper_Q, 0.0005, 2.0, "CURR:APER", true},
    {"currAcAper", kprx4160_currAcAper, kprx4160_currAcAper_Q, 0.0005, 2.0, "CURR:APER", true},
    {"resAper", kprx4160_resAper, kprx4160_resAper_Q, 0.0005, 2.0, "RES:APER", false},
    {"voltDcNplc", kprx4160_voltDcNplc, kprx4160_voltDcNplc_Q, 0.03, 100.0, "VOLT:NPLC", true},
    {"voltAcNplc", kprx4160_voltAcNplc, kprx4160_voltAcNplc_Q, 0.03, 100.0, "VOLT:NPLC", true},
    {"currDcNplc", kprx4160_currDcNplc, kprx4160_currDcNplc_Q, 0.03, 100.0, "CURR:NPLC", true},
    {"currAcNplc", kprx4160_currAcNplc, kprx4160_currAcNplc_Q, 0.03, 100.0, "CURR:NPLC", true},
    {"resNplc", kprx4160_resNplc, kprx4160_resNplc_Q, 0.03, 100.0, "RES:NPLC", false},
    {"voltDcRes", kprx4160_voltDcRes, kprx4160_voltDcRes_Q, 1e-07, 0.1, "VOLT:RES", true},
    {"voltAcRes puts AC last", kprx4160_voltAcRes, kprx4160_voltAcRes_Q, 1e-07, 0.1, "VOLT:RES:AC",
     true},
    {"currDcRes", kprx4160_currDcRes, kprx4160_currDcRes_Q, 1e-08, 0.0001, "CURR:RES", true},
    {"currAcRes", kprx4160_currAcRes, kprx4160_currAcRes_Q, 1e-08, 0.0001, "CURR:RES:AC", true},
    {"resRes", kprx4160_resRes, kprx4160_resRes_Q, 1e-05, 1000.0, "RES:RES", false},
    {"bandDet", kprx4160_bandDet, kprx4160_bandDet_Q, 1.0, 1510000.0, "BAND:DET", false},
};

struct SwitchMember {
    const char* name;
    SwitchSetter set;
    SwitchGetter get;
    std::string header;
    bool setSessionFirst;
    bool getSessionFirst;
};

const SwitchMember kSwitchMembers[] = {
    {"voltDcRangDelAuto", kprx4160_voltDcRangDelAuto, kprx4160_voltDcRangDelAuto_Q,
     "VOLT:RANG:DEL:AUTO", true, true},
    {"voltAcRangDelAuto", kprx4160_voltAcRangDelAuto, kprx4160_voltAcRangDelAuto_Q,
     "VOLT:RANG:DEL:AUTO", true, true},
    {"currDcRangDelAuto", kprx4160_currDcRangDelAuto, kprx4160_currDcRangDelAuto_Q,
     "CURR:RANG:DEL:AUTO", true, true},
    {"currAcRangDelAuto checks its argument first", kprx4160_currAcRangDelAuto,
     kprx4160_currAcRangDelAuto_Q, "CURR:RANG:DEL:AUTO", false, true},
    {"resRangDelAuto", kprx4160_resRangDelAuto, kprx4160_resRangDelAuto_Q, "RES:RANG:DEL:AUTO",
     false, false},
    {"rangAuto", kprx4160_rangAuto, kprx4160_rangAuto_Q, "RANG:AUTO", false, false},
};

struct PairMember {
    const char* name;
    PairSetter set;
    PairGetter get;
    double min;
    double max;
    const char* autoOn;
    std::string valueHeader;
    const char* valueQuery;
    const char* autoQuery;
    bool sessionFirst;
};

const PairMember kPairMembers[] = {
    {"voltDcRang", kprx4160_voltDcRang, kprx4160_voltDcRang_Q, 0.1, 300.0, "VOLT:RANG:AUTO ON\n",
     "VOLT:RANG", "VOLT:RANG?\n", "VOLT:RANG:AUTO?\n", true},
    {"voltAcRang puts AC before RANG", kprx4160_voltAcRang, kprx4160_voltAcRang_Q, 0.1, 300.0,
     "VOLT:RANG:AUTO ON\n", "VOLT:AC:RANG", "VOLT:AC:RANG?\n", "VOLT:RANG:AUTO?\n", true},
    {"currDcRang", kprx4160_currDcRang, kprx4160_currDcRang_Q, 0.01, 1.0, "CURR:RANG:AUTO ON\n",
     "CURR:DC:RANG", "CURR:DC:RANG?\n", "CURR:RANG:AUTO?\n", true},
    {"currAcRang", kprx4160_currAcRang, kprx4160_currAcRang_Q, 0.01, 1.0, "CURR:RANG:AUTO ON\n",
     "CURR:AC:RANG", "CURR:AC:RANG?\n", "CURR:RANG:AUTO?\n", true},
    {"resRang", kprx4160_resRang, kprx4160_resRang_Q, 20.0, 20000000.0, "RES:RANG:AUTO ON\n",
     "RES:RANG", "RES:RANG?\n", "RES:RANG:AUTO?\n", false},
    {"rangDel", kprx4160_rangDel, kprx4160_rangDel_Q, 1e-06, 2000.0, "RANG:DEL:AUTO ON\n",
     "RANG:DEL", "RANG:DEL?\n", "RANG:DEL:AUTO?\n", false},
    {"trigDel", kprx4160_trigDel, kprx4160_trigDel_Q, 1e-06, 2100.0, "TRIG:DEL:AUTO ON\n",
     "TRIG:DEL", "TRIG:DEL?\n", "TRIG:DEL:AUTO?\n", true},
};

std::string lg(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lg", value);
    return text;
}

double below(double value) { return std::nextafter(value, -INFINITY); }
double above(double value) { return std::nextafter(value, INFINITY); }

using Families = ScriptedInstrument;

TEST_F(Families, RealMembersSendTheirValueAndReadItBack) {
    for (const RealMember& m : kRealMembers) {
        SCOPED_TRACE(m.name);
        const std::string query = m.header + "?\n";
        const Exchange exchanges[] = {
            {"minimum",
             [&](ViSession s) { return m.set(s, m.min); },
             {},
             {m.header + " " + lg(m.min) + "\n", "*ESR?"}},
            {"maximum",
             [&](ViSession s) { return m.set(s, m.max); },
             {},
             {m.header + " " + lg(m.max) + "\n", "*ESR?"}},
            {"below the minimum",
             [&](ViSession s) { return m.set(s, below(m.min)); },
             {},
             {},
             VI_ERROR_PARAMETER2},
            {"above the maximum",
             [&](ViSession s) { return m.set(s, above(m.max)); },
             {},
             {},
             VI_ERROR_PARAMETER2},
            {"not a number",
             [&](ViSession s) { return m.set(s, std::nan("")); },
             {},
             {},
             VI_ERROR_PARAMETER2},
            {"null session with a bad value",
             [&](ViSession) { return m.set(VI_NULL, above(m.max)); },
             {},
             {},
             nullSessionStatus(m.sessionFirst, VI_ERROR_PARAMETER2)},
            {"query",
             [&](ViSession s) {
                 ViReal64 value = 0;
                 const ViStatus status = m.get(s, &value);
                 EXPECT_DOUBLE_EQ(value, 0.25);
                 return status;
             },
             {{query, "+2.500000E-01\n"}},
             {query, "*ESR?"}},
            {"query without a session",
             [&](ViSession) {
                 ViReal64 v;
                 return m.get(VI_NULL, &v);
             },
             {},
             {},
             VI_ERROR_INV_OBJECT},
        };
        RUN_EXCHANGES(exchanges);
    }
}

TEST_F(Families, LargeValuesGoOutInExponentForm) {
    const Exchange exchanges[] = {
        {"bandwidth",
         [](ViSession s) { return kprx4160_bandDet(s, 1510000.0); },
         {},
         {"BAND:DET 1.51e+06\n", "*ESR?"}},
        {"resistance range",
         [](ViSession s) { return kprx4160_resRang(s, 0, 20000000.0); },
         {},
         {"RES:RANG 2e+07\n", "*ESR?"}},
        {"voltage range keeps six digits",
         [](ViSession s) { return kprx4160_voltDcRang(s, 0, 300.0); },
         {},
         {"VOLT:RANG 300\n", "*ESR?"}},
    };
    RUN_EXCHANGES(exchanges);
}

TEST_F(Families, SwitchMembersSendZeroOrOne) {
    for (const SwitchMember& m : kSwitchMembers) {
        SCOPED_TRACE(m.name);
        const std::string query = m.header + "?\n";
        const Exchange exchanges[] = {
            {"on", [&](ViSession s) { return m.set(s, 1); }, {}, {m.header + " 1\n", "*ESR?"}},
            {"off", [&](ViSession s) { return m.set(s, 0); }, {}, {m.header + " 0\n", "*ESR?"}},
            {"two", [&](ViSession s) { return m.set(s, 2); }, {}, {}, VI_ERROR_PARAMETER2},
            {"null session with 2",
             [&](ViSession) { return m.set(VI_NULL, 2); },
             {},
             {},
             nullSessionStatus(m.setSessionFirst, VI_ERROR_PARAMETER2)},
            {"query",
             [&](ViSession s) {
                 ViBoolean value = 7;
                 const ViStatus status = m.get(s, &value);
                 EXPECT_EQ(value, 1);
                 return status;
             },
             {{query, "1\n"}},
             {query, "*ESR?"}},
            {"null output",
             [&](ViSession s) { return m.get(s, nullptr); },
             {},
             {},
             VI_ERROR_PARAMETER2},
        };
        RUN_EXCHANGES(exchanges);
        EXPECT_EQ(m.get(VI_NULL, nullptr),
                  nullSessionStatus(m.getSessionFirst, VI_ERROR_PARAMETER2));
    }
}

TEST_F(Families, PairMembersSendAutoOrTheValueAndReadTheValueFirst) {
    for (const PairMember& m : kPairMembers) {
        SCOPED_TRACE(m.name);
        const Exchange exchanges[] = {
            {"automatic ignores the value",
             [&](ViSession s) { return m.set(s, 1, 1e30); },
             {},
             {m.autoOn, "*ESR?"}},
            {"minimum",
             [&](ViSession s) { return m.set(s, 0, m.min); },
             {},
             {m.valueHeader + " " + lg(m.min) + "\n", "*ESR?"}},
            {"maximum",
             [&](ViSession s) { return m.set(s, 0, m.max); },
             {},
             {m.valueHeader + " " + lg(m.max) + "\n", "*ESR?"}},
            {"above the maximum",
             [&](ViSession s) { return m.set(s, 0, above(m.max)); },
             {},
             {},
             VI_ERROR_PARAMETER3},
            {"below the minimum",
             [&](ViSession s) { return m.set(s, 0, below(m.min)); },
             {},
             {},
             VI_ERROR_PARAMETER3},
            {"automatic 2",
             [&](ViSession s) { return m.set(s, 2, m.min); },
             {},
             {},
             VI_ERROR_PARAMETER2},
            {"null session with a bad switch",
             [&](ViSession) { return m.set(VI_NULL, 2, m.min); },
             {},
             {},
             nullSessionStatus(m.sessionFirst, VI_ERROR_PARAMETER2)},
            {"query",
             [&](ViSession s) {
                 ViBoolean automatic = 7;
                 ViReal64 value = 0;
                 const ViStatus status = m.get(s, &automatic, &value);
                 EXPECT_EQ(automatic, 0);
                 EXPECT_DOUBLE_EQ(value, 10.0);
                 return status;
             },
             {{m.valueQuery, "+1.000000E+01\n"}, {m.autoQuery, "0\n"}},
             {m.valueQuery, m.autoQuery, "*ESR?"}},
        };
        RUN_EXCHANGES(exchanges);
    }
}

TEST_F(Families, APairQueryKeepsTheValueWhenTheAutoQueryFails) {
    replies = {{"VOLT:RANG?\n", "+1.000000E+02\n"}, {"VOLT:RANG:AUTO?\n", "1\n"}};
    device->timeoutAtRead(2);
    ViBoolean automatic = 7;
    ViReal64 range = 0;
    EXPECT_EQ(kprx4160_voltDcRang_Q(vi, &automatic, &range), VI_ERROR_TMO);
    EXPECT_DOUBLE_EQ(range, 100.0);
    EXPECT_EQ(automatic, 7);
}

TEST_F(Families, RangeDelayOfZeroIsRefused) {
    EXPECT_EQ(kprx4160_rangDel(vi, 0, 0.0), VI_ERROR_PARAMETER3);
    EXPECT_EQ(kprx4160_rangDel(vi, 0, 1e-06), VI_SUCCESS);
    EXPECT_EQ(written(), (Messages{"RANG:DEL 1e-06\n", "*ESR?"}));
}

}  // namespace
}  // namespace driver_test
