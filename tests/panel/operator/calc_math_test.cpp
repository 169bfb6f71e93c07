// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The calculate and math controls: exact read-backs, the last-reading buttons, the no-read
// switch and which part of the main panel each control redraws.
#include <Rxpanel.h>
#include <rxvisa/testdevice.h>
#include <userint.h>
#include <visa.h>

#include "acquisition.h"
#include "instrument_table.h"
#include "main_menu.h"
#include "operator_fixture.h"
#include "startup.h"

namespace {

// Works the calculate and math controls on the main panel and checks the commands sent, the
// uutList record and the boxes shown. Every test begins with startWithReading, which leaves the
// calculate stage on, one reading in readingBuf, no box waiting and an empty message log. From
// there a test either lets the simulated instrument answer truthfully or plants one false reply
// with answerOnce, so that the read-back differs from the value set. The order of the logged
// messages separates a setter and its own query from the redraw that follows.
constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kQuietSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 time_scale=10\n";

// Items of PANEL_CALC_FUNC: the first sends CALC:FUNC LIM and shows the limit controls, the second
// shows the null offset.
constexpr int kCalcLimit = 1;
constexpr int kCalcNull = 2;

}  // namespace

class CalcMathTest : public OperatorTest {
  protected:
    // Null until startWithReading has run, so a test calls that before it uses the proxy.
    InstrumentProxy* dmm = nullptr;

    // The panel on a quiet instrument that has taken one reading, with the calculate stage on in
    // `calcFunction`.
    void startWithReading(int calcFunction) {
        // The system and the proxy are set up before startPanel, so that the panel comes up on the
        // quiet instrument and its traffic is logged.
        useSystem(kQuietSystem);
        dmm = &watch(kDmm);
        startPanel();
        setSwitch(panelHandle, PANEL_CALC_STATE, true);
        op::chooseItem(panelHandle, PANEL_CALC_FUNC, calcFunction);
        op::click(panelHandle, PANEL_ACQUIRE);
        // popups() hands over each box once, so this also makes sure that a box seen later comes
        // from the test's own steps.
        ASSERT_TRUE(popups().empty());
        dmm->clearMessages();
    }
};

TEST_F(CalcMathTest, TheNullLastReadingButtonShowsTheOffsetTheInstrumentTook) {
    startWithReading(kCalcNull);
    // The reading is near 1.25, so a comparison of the offset read back with this 7 would raise a
    // box.
    SetCtrlVal(panelHandle, PANEL_NULL_OFFSET, 7.0);

    op::click(panelHandle, PANEL_NULL_LAST);

    EXPECT_TRUE(popups().empty()) << "no comparison with the value typed";
    ASSERT_FALSE(dmm->messages().empty());
    EXPECT_EQ(dmm->messages()[0], "CALC:NULL:OFFS LAST\n");
    EXPECT_EQ(uutList[0].calcNullOffset, readingBuf[0]);
    EXPECT_EQ(doubleValue(panelHandle, PANEL_NULL_OFFSET), readingBuf[0]);
}

TEST_F(CalcMathTest, TheLimitLastReadingButtonsSendOnlyTheSetterBeforeTheRefresh) {
    startWithReading(kCalcLimit);

    op::click(panelHandle, PANEL_UPPER_LAST);

    EXPECT_TRUE(popups().empty());
    const auto sent = dmm->messages();
    // The range below takes three messages from the start of the log, so a shorter log must stop
    // the test here.
    ASSERT_GE(sent.size(), 3u);
    // CALC:FUNC? belongs to the refresh. A read-back of the limit by the setter would put
    // CALC:LIM:UPP? before it and break the match.
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"CALC:LIM:UPP LAST\n", "*ESR?", "CALC:FUNC?\n"}));
    EXPECT_EQ(doubleValue(panelHandle, PANEL_UPPER_LIMIT), readingBuf[0]);
}

TEST_F(CalcMathTest, LimitsAndOffsetsAreComparedExactly) {
    startWithReading(kCalcLimit);
    // The upper reply is only 0.0000001 away from the 2 that was set, so even a small tolerance
    // would let it pass. Its message needs more than six decimals to show the difference, while
    // the lower limit's message prints six.
    const struct {
        const char* name;
        int control;
        std::string query;
        std::string reply;
        const char* title;
        const char* text;
    } cases[] = {
        {"upper limit", PANEL_UPPER_LIMIT, "CALC:LIM:UPP?\n", "+2.0000001E+00\n", "CALC:HI Error",
         "CALC:HI query query does not match set value \n Set Value = 2 \n Query response = "
         "2.0000001"},
        {"lower limit", PANEL_LOWER_LIMIT, "CALC:LIM:LOW?\n", "+1.9E+00\n", "CALC:LO Error",
         "CALC:LO query query does not match set value \n Set Value = 2.000000 \n Query response = "
         "1.900000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        op::typeAndConfirm(panelHandle, c.control, "2");
        EXPECT_TRUE(popups().empty()) << "read back as written";

        // The same 2 is confirmed again, and only the reply differs: the next query gets the
        // planted answer in place of the instrument's.
        dmm->answerOnce(c.query, c.reply);
        op::typeAndConfirm(panelHandle, c.control, "2");
        const auto boxes = popups();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].text, c.text);
    }
}

TEST_F(CalcMathTest, ChangingTheCalculateFunctionRedrawsOnlyTheCalculateArea) {
    // Starting from the null function makes the choice below a real change that has to swap the
    // visible controls.
    startWithReading(kCalcNull);

    op::chooseItem(panelHandle, PANEL_CALC_FUNC, kCalcLimit);

    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm->received("CALC:FUNC LIM\n"));
    EXPECT_TRUE(dmm->received("CALC:STAT?\n"));
    // CONF? and MATH? would show that the redraw had reached beyond the calculate area.
    EXPECT_FALSE(dmm->received("CONF?\n"));
    EXPECT_FALSE(dmm->received("MATH?\n"));
    EXPECT_TRUE(visible(panelHandle, PANEL_UPPER_LIMIT));
    EXPECT_FALSE(visible(panelHandle, PANEL_NULL_OFFSET));
}

TEST_F(CalcMathTest, TheNoReadSwitchTalksInDirectCommandsAndRedrawsNothing) {
    startWithReading(kCalcNull);

    setSwitch(panelHandle, PANEL_CALC_NOREAD, true);
    EXPECT_TRUE(popups().empty());
    // The whole log is compared, so a single query from a redraw would fail it. The setting and
    // its query are each followed by *ESR?.
    EXPECT_EQ(dmm->messages(),
              (std::vector<std::string>{"CALC:NOR 1", "*ESR?", "CALC:NOR?", "*ESR?"}));
    EXPECT_EQ(uutList[0].calcNoRead, 1);

    setSwitch(panelHandle, PANEL_CALC_NOREAD, false);
    // Planted only after the switch went off: that step makes its own query, which would use up
    // this 0 and find that it matches.
    dmm->answerOnce("CALC:NOR?", "0\n");
    setSwitch(panelHandle, PANEL_CALC_NOREAD, true);
    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "CALCulate:NORead error");
    EXPECT_EQ(
        boxes[0].text,
        "CALCulate:NORead query does not match set value.  \n Set Value = 1 \n Queried value = 0");
    EXPECT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 0) << "the switch shows what was read";

    // A command that never reaches the instrument leaves the switch at the instrument's state.
    dmm->sendToInstrument("CALC:NOR 0\n");
    // The planted 0 never changed the instrument, which had taken the 1. Once it has been sent 0,
    // choosing it again brings the record and the switch back in step with it.
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    ASSERT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 0);
    // The failed write is the setter's, so the instrument stays at 0, and the switch must return
    // there after the one box.
    dmm->device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    setSwitch(panelHandle, PANEL_CALC_NOREAD, true);
    EXPECT_EQ(popups().size(), 1u);
    EXPECT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 0);
}

TEST_F(CalcMathTest, TheNoReadSwitchShowsTheInstrumentsSettingAfterResetAndReopening) {
    startWithReading(kCalcNull);
    setSwitch(panelHandle, PANEL_CALC_NOREAD, true);
    ASSERT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 1);

    op::chooseMenuItem(MENUBAR_RESET);
    EXPECT_TRUE(popups().empty());
    // Asks the instrument itself, so that the switch below is checked against a state known to be
    // 0.
    EXPECT_EQ(dmm->askInstrument("CALC:NOR?\n"), "0");
    EXPECT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 0);

    dmm->sendToInstrument("CALC:NOR 1\n");
    op::chooseMenuItem(MENUBAR_CLOSE);
    openTyped("VXI0::24::INSTR");
    EXPECT_EQ(uutList[0].calcNoRead, 0) << "every opening resets the instrument";
    EXPECT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 0);
    // Sent after the opening, so no reset follows it, and the refresh must bring the 1 to the
    // switch.
    dmm->sendToInstrument("CALC:NOR 1\n");
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    EXPECT_EQ(intValue(panelHandle, PANEL_CALC_NOREAD), 1);
}

TEST_F(CalcMathTest, MathFactorAndOffsetAreReadBackTogetherAndComparedExactly) {
    startWithReading(kCalcNull);
    setSwitch(panelHandle, PANEL_MATH, true);
    ASSERT_TRUE(visible(panelHandle, PANEL_MATH_FACTOR));

    op::typeAndConfirm(panelHandle, PANEL_MATH_FACTOR, "2.5");
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(uutList[0].mathFactor, 2.5);

    // 2.4999 is 0.0001 below the factor set, which is enough for an exact comparison to fail.
    dmm->answerOnce("MATH:FACT?\n", "+2.4999E+00\n");
    op::typeAndConfirm(panelHandle, PANEL_MATH_FACTOR, "2.5");
    auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Math Factor Error");
    EXPECT_EQ(boxes[0].text,
              "Math Factor query does not match set value \n Set Value = 2.500000 \n Query "
              "response = 2.499900");

    // The last reading: the query is made, the comparison is not.
    dmm->clearMessages();
    // The 9 is far from the reading near 1.25, so a comparison with it would raise a box.
    dmm->answerOnce("MATH:OFFS?\n", "+9.0E+00\n");
    op::click(panelHandle, PANEL_MATH_OFFSET_LAST);
    EXPECT_TRUE(popups().empty());
    const auto sent = dmm->messages();
    ASSERT_GE(sent.size(), 4u);
    // Only the offset was set, yet MATH:FACT? comes first, because the factor and the offset are
    // read back as a pair.
    EXPECT_EQ(
        std::vector<std::string>(sent.begin(), sent.begin() + 4),
        (std::vector<std::string>{"MATH:OFFS LAST\n", "*ESR?", "MATH:FACT?\n", "MATH:OFFS?\n"}));
    EXPECT_TRUE(dmm->received("CONF?\n")) << "the math controls redraw the whole main panel";
}
