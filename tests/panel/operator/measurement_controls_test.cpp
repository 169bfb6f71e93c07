// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The measurement configuration controls: set, read back, compare, report, redraw.
#include <Rxpanel.h>
#include <userint.h>
#include <visa.h>

#include "acquisition.h"
#include "calc_math_controls.h"
#include "calibration_panel.h"
#include "instrument_table.h"
#include "measurement_controls.h"
#include "operator_fixture.h"
#include "startup.h"

namespace {

// Items of the voltage range ring.
constexpr int k10VoltRange = 2;
// The auto range entry has no range of its own to compare, so choosing it sends the auto flag
// instead of a number.
constexpr int kAutoRangeItem = 5;

// A query exactly as it is sent, line end included, and the answer to give in place of the
// instrument's own.
struct Reply {
    std::string query;
    std::string answer;
};

// Title and text of a box, reduced to what the tests compare.
struct Popup {
    std::string title;
    std::string text;
    // The defaulted comparison also makes whole vectors of boxes comparable, so one EXPECT_EQ
    // checks number, order and text.
    bool operator==(const Popup&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, as it is in the namespace of Popup, and
// prints readable boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Popup& p) {
    return out << p.title << ": " << p.text;
}

// One choice in the range ring: the replaced read-backs, the first command it must send and the
// boxes it must raise, in their order.
struct RangeCase {
    const char* name;
    int item;
    std::vector<Reply> repliesOnce;  // to the read-back of the callback itself
    std::string sent;
    std::vector<Popup> popups;
};

// The pairs sit on both sides of the tolerance: 1.00000000001E+01 is 1e-10 away from 10 and
// passes, 1.0000001E+01 is 1e-6 away and raises the box. In the auto case the answer 300 is
// ignored. In the last case 1 against 10 and auto 1 against 0 are reported separately, the range
// first.
const RangeCase kRangeCases[] = {
    {"auto range sends the flag and compares no range",
     kAutoRangeItem,
     {{"VOLT:RANG?\n", "+3.0E+02\n"}},
     "VOLT:RANG:AUTO ON\n",
     {}},
    {"a range within the tolerance matches",
     k10VoltRange,
     {{"VOLT:RANG?\n", "+1.00000000001E+01\n"}},
     "VOLT:RANG 10\n",
     {}},
    {"a range beyond the tolerance is a range error",
     k10VoltRange,
     {{"VOLT:RANG?\n", "+1.0000001E+01\n"}},
     "VOLT:RANG 10\n",
     {{"Range Error",
       "Range query does not match set value \n Set Value = 10.000000 \n Query response = "
       "10.000001"}}},
    {"an instrument that stays in auto range shows both boxes",
     k10VoltRange,
     {{"VOLT:RANG?\n", "+1.0E+00\n"}, {"VOLT:RANG:AUTO?\n", "1\n"}},
     "VOLT:RANG 10\n",
     {{"Range Error",
       "Range query does not match set value \n Set Value = 10.000000 \n Query response = "
       "1.000000"},
      {"Auto Range Error",
       "Auto Range query does not match set value \n Set Value = 0 \n Query response = 1"}}},
};

// Turns the recorded boxes into Popup values so that they can be compared with a table row.
std::vector<Popup> shown(std::vector<rxui::RecordedPopup> recorded) {
    std::vector<Popup> popups;
    for (const auto& p : recorded) popups.push_back({p.title, p.text});
    return popups;
}

}  // namespace

using MeasurementControlsTest = OperatorTest;

TEST_F(MeasurementControlsTest, RangeComparesTheRangeAndTheAutoRangeStateOnTheirOwn) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    for (const RangeCase& c : kRangeCases) {
        SCOPED_TRACE(c.name);
        // Queued before the choice, so that the callback's own read-back takes them; the refresh
        // that follows gets the instrument's true answers.
        for (const Reply& r : c.repliesOnce) dmm.answerOnce(r.query, r.answer);
        dmm.clearMessages();

        op::chooseItem(panelHandle, PANEL_RANGE, c.item);

        // Guards the access to the first message below.
        ASSERT_FALSE(dmm.messages().empty());
        EXPECT_EQ(dmm.messages()[0], c.sent);
        EXPECT_EQ(shown(popups()), c.popups);
        EXPECT_TRUE(dmm.received("CONF?\n")) << "the main panel is refreshed after a mismatch too";
    }
}

TEST_F(MeasurementControlsTest, FourWireResistanceGoesToTheResistanceFunctions) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // Choosing the function also changes the labels of the range ring; the asserts confirm this
    // before item 4 is used as 2 kOhm.
    op::chooseItem(panelHandle, PANEL_FUNCTION, kprx4160_FUNC_FRES);
    ASSERT_EQ(uutList[0].function, kprx4160_FUNC_FRES);
    ASSERT_EQ(itemLabels(panelHandle, PANEL_RANGE)[4], "2K Ohm");

    dmm.clearMessages();
    op::chooseItem(panelHandle, PANEL_RANGE, 4);
    op::typeAndConfirm(panelHandle, PANEL_NPLC, "10");
    op::typeAndConfirm(panelHandle, PANEL_APERTURE, "0.0005");

    EXPECT_TRUE(popups().empty());
    // With the four-wire function selected, the range, integration time and aperture commands
    // still go out under RES.
    EXPECT_TRUE(dmm.received("RES:RANG 2000\n"));
    EXPECT_TRUE(dmm.received("RES:NPLC 10\n"));
    EXPECT_TRUE(dmm.received("RES:APER 0.0005\n"));
    EXPECT_EQ(uutList[0].range, 2000.0);
    EXPECT_EQ(doubleValue(panelHandle, PANEL_RANGE), 2000.0);
    EXPECT_EQ(doubleValue(panelHandle, PANEL_APERTURE), 0.0005);
}

TEST_F(MeasurementControlsTest, RealSettingsCompareWithinTheToleranceOrExactly) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    op::chooseItem(panelHandle, PANEL_FUNCTION, kprx4160_FUNC_VOLT_AC);

    // 1/60 s of integration: 0.01666667 within 2e-10 is no aperture error.
    dmm.answerOnce("VOLT:APER?\n", "+1.66666700001E-02\n");
    // The answer is 0.0166666700001 against 0.01666667, a difference of 1e-13 and so inside the
    // tolerance.
    op::typeAndConfirm(panelHandle, PANEL_APERTURE, "0.01666667");
    EXPECT_TRUE(popups().empty());

    // The bandwidth is compared exactly: a difference in the last digit shows.
    dmm.answerOnce("BAND:DET?\n", "+2.000000001E+02\n");
    // The answer 200.0000001 is only 1e-7 away from the typed 200 and is still reported.
    op::typeAndConfirm(panelHandle, PANEL_BANDWIDTH, "200");
    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Bandwidth Detect Error");
    // With six decimals both values would read 200.000000; the box has to print enough digits to
    // tell them apart.
    EXPECT_EQ(boxes[0].text,
              "Bandwidth Detect query query does not match set value \n Set Value = 200 \n "
              "Query response = 200.0000001")
        << "the digits that differ show";
}

TEST_F(MeasurementControlsTest, ReadTypeKeepsTheChosenIndexEvenWhenTheDriverCallFails) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // Fails just the next write, which is the trace command of the first choice; the second choice
    // below gets through.
    dmm.device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);

    op::chooseItem(panelHandle, PANEL_READ_TYPE, 1);

    // The chosen index is in the record although the instrument never took the command.
    EXPECT_EQ(uutList[0].traceFeedIndex, 1);
    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "RX4160A Error!");
    EXPECT_EQ(
        boxes[0].text.rfind(
            "Function Origin: setReadType\nDriver Function Called: kprx4160_traceMode\n\n", 0),
        0u)
        << boxes[0].text;

    // Choosing the same item again works as a retry: the command is sent even though the index
    // already is 1.
    op::chooseItem(panelHandle, PANEL_READ_TYPE, 1);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm.received("TRAC:FEED REG\n"));
    EXPECT_EQ(uutList[0].traceFeed, kprx4160_TRAC_FEED_REG);
    EXPECT_TRUE(visible(panelHandle, PANEL_OVERFLOW))
        << "the overflow lamp shows with the register feed";
}

TEST_F(MeasurementControlsTest, FunctionAndChannelAreReadBackAndMismatchesReported) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();

    // Answers the read-back with another function than the one set. The box gives both as numbers
    // of the driver: 2 for the AC voltage that was set, 5 for the current that was answered.
    dmm.answerOnce("FUNC?\n", "\"CURR\"\n");
    op::chooseItem(panelHandle, PANEL_FUNCTION, kprx4160_FUNC_VOLT_AC);
    auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Function Error");
    EXPECT_EQ(boxes[0].text,
              "Function query does not match set value \n Set Value = 2 \n Query response = 5");

    // Switched on, the input control stands for source B, and the read-back agrees, so no box
    // appears.
    setSwitch(panelHandle, PANEL_INPUT, true);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm.received("INP:SOUR B\n"));
    EXPECT_EQ(intValue(panelHandle, PANEL_INPUT), kprx4160_INP_SOUR_B);
}

// Every control callback of the main panel acts on the commit only.
TEST_F(MeasurementControlsTest, CallbacksSendNothingForEventsOtherThanCommit) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    const struct {
        CtrlCallbackPtr callback;
        int control;
    } callbacks[] = {{setFunction, PANEL_FUNCTION},
                     {setRange, PANEL_RANGE},
                     {setAperture, PANEL_APERTURE},
                     {setNPLC, PANEL_NPLC},
                     {setChan, PANEL_INPUT},
                     {setReadType, PANEL_READ_TYPE},
                     {setBwDetect, PANEL_BANDWIDTH},
                     {acqData, PANEL_ACQUIRE},
                     {setCalcState, PANEL_CALC_STATE},
                     {setCalcNull, PANEL_NULL_LAST},
                     {setCalcNoRead, PANEL_CALC_NOREAD},
                     {setMathFactor, PANEL_MATH_FACTOR},
                     {CalZero, PANEL_CAL_ZERO}};
    // Drops the start-up traffic, so that the empty list at the end speaks for the calls below
    // alone.
    dmm.clearMessages();
    for (const auto& c : callbacks) {
        // Each of the 13 callbacks gets all three events, 39 direct calls, and each has to return
        // 0 without touching the instrument.
        for (int event : {EVENT_VAL_CHANGED, EVENT_GOT_FOCUS, EVENT_LOST_FOCUS}) {
            EXPECT_EQ(c.callback(panelHandle, c.control, event, nullptr, 0, 0), 0);
        }
    }
    EXPECT_TRUE(dmm.messages().empty());
    EXPECT_TRUE(popups().empty());
}

TEST_F(MeasurementControlsTest, ApertureAndIntegrationTimeStepThroughTheValuesTheInstrumentHolds) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // The expected apertures below hold for a 60 Hz line only, and the first step starts from one
    // line cycle, 1/60 s = 0.01666667.
    ASSERT_EQ(uutList[0].calLfr, 60);
    ASSERT_EQ(uutList[0].aperture, 0.01666667);
    // The steps build on each other, so their order must stay. An arrow changes the field by a
    // small amount: from 0.01666667 up it gives 0.01766667, and the value taken is the next one
    // held, 0.1666667. The typed 0.0019 leaves 0.001666667, which is 0.1 line cycles at 60 Hz, and
    // that is where the integration time steps begin.
    const struct {
        const char* name;
        int control;
        const char* typed;
        // Points to the record's member for this control, so one loop can check both aperture and
        // nplc.
        ViReal64 UutRecord::*field;
        double taken;
    } steps[] = {
        {"aperture arrow up", PANEL_APERTURE, "0.01766667", &UutRecord::aperture, 0.1666667},
        {"aperture arrow down", PANEL_APERTURE, "0.1656667", &UutRecord::aperture, 0.01666667},
        {"aperture typed near one", PANEL_APERTURE, "0.0019", &UutRecord::aperture, 0.001666667},
        {"integration time arrow up from 0.1", PANEL_NPLC, "0.2", &UutRecord::nplc, 1},
        {"integration time arrow up", PANEL_NPLC, "1.2", &UutRecord::nplc, 10},
        {"integration time arrow down", PANEL_NPLC, "9", &UutRecord::nplc, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        dmm.clearMessages();
        op::typeAndConfirm(panelHandle, step.control, step.typed);
        EXPECT_TRUE(popups().empty());
        // Compared exactly, in the record and in the field: the held value itself has to replace
        // the typed one.
        EXPECT_EQ(uutList[0].*step.field, step.taken);
        EXPECT_EQ(doubleValue(panelHandle, step.control), step.taken);
    }
}
