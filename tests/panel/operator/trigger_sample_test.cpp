// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The trigger and sample panels: what each control sends and shows, the TTL outputs and the
// output trigger test.
#include <QAction>
#include <Rxpanel.h>
#include <rxui_testing.h>
#include <userint.h>
#include <visa.h>

#include "connection.h"
#include "instrument_table.h"
#include "operator_fixture.h"
#include "sample_panel.h"
#include "startup.h"
#include "trigger_panel.h"

namespace {

// The tests here describe no system of their own, so the one the fixture provides must have a
// multimeter at this address.
constexpr const char* kDmm = "VXI0::24::INSTR";

}  // namespace

class TriggerPanelTest : public OperatorTest {
  protected:
    // Set by openTriggerPanel() and not owned here.
    InstrumentProxy* dmm = nullptr;

    // Leaves the trigger panel open with an empty message record, so what a test finds there was
    // caused by its own steps. The ASSERTs end this helper alone, not the calling test.
    void openTriggerPanel() {
        dmm = &watch(kDmm);
        startPanel();
        op::chooseMenuItem(MENUBAR_TRIGGER);
        ASSERT_TRUE(panelLoaded(trigPanelHandle));
        ASSERT_TRUE(popups().empty());
        dmm->clearMessages();
    }
};

TEST_F(TriggerPanelTest, OpensOverTheDimmedMainPanelAndClosesWithoutARefresh) {
    openTriggerPanel();
    EXPECT_TRUE(panelDimmed(panelHandle));
    EXPECT_EQ(intValue(trigPanelHandle, TRIGPANEL_SOURCE), kprx4160_TRIG_SOUR_IMM);

    op::closeWindow(trigPanelHandle);
    EXPECT_FALSE(panelLoaded(trigPanelHandle));
    EXPECT_FALSE(panelDimmed(panelHandle));
    // Opening was cleared from the record, so an empty one shows that closing sends nothing,
    // unlike the sample panel, whose closing reads the configuration again.
    EXPECT_TRUE(dmm->messages().empty());
}

TEST_F(TriggerPanelTest, SlopeAndBufferShowOnlyForSourcesWithEdges) {
    openTriggerPanel();
    // The first four sources alternate between shown and hidden, so the controls have to change at
    // every one of those steps and cannot pass by keeping their earlier state.
    const struct {
        int source;
        bool shown;
    } cases[] = {{kprx4160_TRIG_SOUR_EXT, true},
                 {kprx4160_TRIG_SOUR_BUS, false},
                 {kprx4160_TRIG_SOUR_TTLT2, true},
                 {kprx4160_TRIG_SOUR_HOLD, false},
                 {kprx4160_TRIG_SOUR_IMM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        op::chooseItem(trigPanelHandle, TRIGPANEL_SOURCE, c.source);
        EXPECT_TRUE(popups().empty());
        // The program's own record of the unit is compared as well as the screen, since the two
        // are updated separately from the widget the test operates.
        EXPECT_EQ(uutList[0].trigSource, c.source);
        EXPECT_EQ(visible(trigPanelHandle, TRIGPANEL_SLOPE), c.shown);
        EXPECT_EQ(visible(trigPanelHandle, TRIGPANEL_BUFFER), c.shown);
    }
    op::typeAndConfirm(trigPanelHandle, TRIGPANEL_COUNT, "5");
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm->received("TRIG:COUN 5\n"));
    EXPECT_EQ(uutList[0].trigCount, 5);
}

TEST_F(TriggerPanelTest, TheDelayIsComparedExactlyAlsoWhileTheAutomaticDelayIsOn) {
    openTriggerPanel();
    // The rest of the test needs the automatic delay to be on at the start; otherwise switching it
    // off would prove nothing.
    ASSERT_TRUE(dimmed(trigPanelHandle, TRIGPANEL_DELAY)) << "automatic delay after a reset";

    setSwitch(trigPanelHandle, TRIGPANEL_DELAY_AUTO, false);
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(dimmed(trigPanelHandle, TRIGPANEL_DELAY));
    op::typeAndConfirm(trigPanelHandle, TRIGPANEL_DELAY, "0.5");
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(uutList[0].trigDelay, 0.5);

    // The instrument reports the delay it uses, its automatic 1.5 ms.
    setSwitch(trigPanelHandle, TRIGPANEL_DELAY_AUTO, true);
    // The record still holds the 0.5 s entered above while the instrument answers 0.0015 s, so the
    // comparison fails and one box appears.
    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Trigger Delay Error!");
    // The values are printed with six decimals, which turns 0.5 into 0.500000 and 0.0015 into
    // 0.001500.
    EXPECT_EQ(boxes[0].text,
              "Trigger Delay query does not match set value \n Set Value = 0.500000 \n Query "
              "response = 0.001500");
    // The mismatch does not undo the switch: the delay stays dimmed, as the automatic delay
    // demands.
    EXPECT_TRUE(dimmed(trigPanelHandle, TRIGPANEL_DELAY));
}

TEST_F(TriggerPanelTest, ALineIsSwitchedOffBeforeItTakesItsNewState) {
    openTriggerPanel();

    setSwitch(trigPanelHandle, TRIGPANEL_TTLT3, true);

    EXPECT_TRUE(popups().empty());
    const auto sent = dmm->messages();
    // Guards the iterator begin() + 5 below. More messages may follow the five compared, and they
    // are left open.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 5),
              (std::vector<std::string>{"OUTP:TTLT3 0\n", "*ESR?", "OUTP:TTLT3 1\n", "*ESR?",
                                        "OUTP:TTLT3?\n"}));
    EXPECT_EQ(uutList[0].ttltOutput[3], 1);
    EXPECT_EQ(intValue(trigPanelHandle, TRIGPANEL_TTLT3), 1);
    // The control ids do not rise with the line numbers, so a neighbouring line is checked too, to
    // catch a state shown at the wrong control.
    EXPECT_EQ(intValue(trigPanelHandle, TRIGPANEL_TTLT4), 0);

    setSwitch(trigPanelHandle, TRIGPANEL_TTLT3, false);
    // Prepared after the line is off again, so the false answer meets the query that follows
    // switching it on: 1 was set, 0 comes back, and the box must appear.
    dmm->answerOnce("OUTP:TTLT3?\n", "0\n");
    setSwitch(trigPanelHandle, TRIGPANEL_TTLT3, true);
    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Output Trigger Enabled Error!");
}

TEST_F(TriggerPanelTest, TheOutputTriggerTestDrivesEveryLineWithNegativePolarity) {
    openTriggerPanel();
    // Positive polarity is set beforehand, so the negative polarity found at the end must come
    // from the output test itself.
    setSwitch(trigPanelHandle, TRIGPANEL_OUTP_SLOPE, true);
    ASSERT_TRUE(dmm->received("OUTP:TTLT:POL POS\n"));
    dmm->clearMessages();

    op::click(trigPanelHandle, TRIGPANEL_OUTP_TEST);

    EXPECT_TRUE(popups().empty());
    // The full exchange in order: eight lines switched on, eight lines queried, then the polarity,
    // with a status query after each, 34 messages in all. Comparing the whole list also excludes
    // extra traffic.
    std::vector<std::string> expected;
    for (int line = 0; line < 8; ++line) {
        expected.push_back("OUTP:TTLT" + std::to_string(line) + " 1\n");
        expected.push_back("*ESR?");
    }
    for (int line = 0; line < 8; ++line) {
        expected.push_back("OUTP:TTLT" + std::to_string(line) + "?\n");
        expected.push_back("*ESR?");
    }
    expected.push_back("OUTP:TTLT:POL NEG\n");
    expected.push_back("*ESR?");
    EXPECT_EQ(dmm->messages(), expected) << "no refresh follows";
    // The instrument is asked directly, because the controls still show the lines as off although
    // the test has switched them on.
    for (int line = 0; line < 8; ++line) {
        EXPECT_EQ(dmm->askInstrument("OUTP:TTLT" + std::to_string(line) + "?\n"), "1") << line;
        EXPECT_EQ(intValue(trigPanelHandle, kTtlLineControls[line]), 0)
            << "shown at the next refresh only";
    }
    EXPECT_EQ(dmm->askInstrument("OUTP:TTLT:POL?\n"), "NEG");
    EXPECT_EQ(intValue(trigPanelHandle, TRIGPANEL_OUTP_SLOPE), 1)
        << "the slope shows the operator's choice";
}

class SamplePanelTest : public OperatorTest {};

TEST_F(SamplePanelTest, WritesTheThreeValuesTogetherAndComparesTheTimerWithinItsTolerance) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    op::chooseMenuItem(MENUBAR_SAMPLE);
    ASSERT_TRUE(panelLoaded(sampPanelHandle));
    EXPECT_TRUE(panelDimmed(panelHandle));
    EXPECT_FALSE(visible(sampPanelHandle, SAMPPANEL_TIMER)) << "immediate sampling has no timer";

    dmm.clearMessages();
    op::typeAndConfirm(sampPanelHandle, SAMPPANEL_COUNT, "4");
    EXPECT_TRUE(popups().empty());
    ASSERT_FALSE(dmm.messages().empty());
    // Changing the count alone still writes count, source and timer in one message, the other two
    // with the values they have.
    EXPECT_EQ(dmm.messages()[0], "SAMP:COUN 4;SOUR IMM;TIM 0.001\n");
    EXPECT_EQ(uutList[0].sampleCount, 4);

    setSwitch(sampPanelHandle, SAMPPANEL_SOURCE, true);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(visible(sampPanelHandle, SAMPPANEL_TIMER));
    EXPECT_FALSE(dimmed(sampPanelHandle, SAMPPANEL_TIMER));

    // Both replies are compared with 0.001 s: a difference of 0.4 microseconds is accepted, one of
    // 0.6 is not, so the tolerance lies between them.
    const struct {
        const char* reply;
        bool box;
    } timers[] = {{"+1.0004E-03\n", false}, {"+1.0006E-03\n", true}};
    for (const auto& t : timers) {
        SCOPED_TRACE(t.reply);
        dmm.answerOnce("SAMP:TIM?\n", t.reply);
        op::typeAndConfirm(sampPanelHandle, SAMPPANEL_TIMER, "0.001");
        const auto boxes = popups();
        // Must stop the test on a wrong number, since boxes[0] is read next.
        ASSERT_EQ(boxes.size(), t.box ? 1u : 0u);
        if (t.box) {
            EXPECT_EQ(boxes[0].title, "Sample Timer Error");
            // The reply 0.0010006 appears as 0.001001 because the box rounds to six decimals.
            EXPECT_EQ(boxes[0].text,
                      "Sample Timer query does not match set value \n Set Value = 0.001000 \n "
                      "Query response = 0.001001");
        }
    }

    // Without this, a CONF? from an earlier step could pass for the refresh made by closing.
    dmm.clearMessages();
    op::closeWindow(sampPanelHandle);
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_TRUE(dmm.received("CONF?\n")) << "closing refreshes the main panel";
    EXPECT_TRUE(visible(panelHandle, PANEL_READINGS)) << "four readings go to the list";
}

TEST_F(SamplePanelTest, AFailureDimsTheMainPanelUntilThePanelIsClosed) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    op::chooseMenuItem(MENUBAR_SAMPLE);
    // Armed after the panel is open, so the failure hits the write of the new count and not the
    // messages of opening.
    dmm.device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);

    op::typeAndConfirm(sampPanelHandle, SAMPPANEL_COUNT, "2");

    const auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    // The beginning of the text alone is compared: it names the panel's function and the driver
    // call, and the error description after it is left open.
    EXPECT_EQ(
        boxes[0].text.rfind(
            "Function Origin: setSampleParams\nDriver Function Called: kprx4160_sample\n\n", 0),
        0u)
        << boxes[0].text;
    EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 0);
    EXPECT_TRUE(menuItemDimmed(MENUBAR_SAMPLE));

    op::closeWindow(sampPanelHandle);
    // The failure was set for a single write, so the traffic on closing succeeds and the unit
    // counts as connected again.
    EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 1);
    EXPECT_FALSE(panelDimmed(panelHandle));
}
