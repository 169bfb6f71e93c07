// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The linear calibration panel: what it reads when it opens, the reading display of test 22,
// and its reading loop with its own abort and its end when the panel or the instruments go.
#include <Rxpanel.h>
#include <userint.h>
#include <visa.h>

#include "instrument_table.h"
#include "linear_calibration_panel.h"
#include "operator_fixture.h"
#include "startup.h"

namespace {

constexpr const char* kDmm = "VXI0::24::INSTR";
// The tests expect the 1.25 V set here in the reading field; with noise=0 they can ask for it
// within 1e-4.
constexpr const char* kQuietSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 time_scale=10\n";

}  // namespace

// Holds the watched meter for the tests. dmm stays null until openLinearPanel has run, so each
// test calls that first.
class LinearCalibrationTest : public OperatorTest {
  protected:
    InstrumentProxy* dmm = nullptr;

    // Starts the panel on the quiet system, puts the given settings into the instrument and opens
    // the linear calibration panel. A failed ASSERT in here ends only this helper, not the test
    // that called it.
    void openLinearPanel(const std::vector<std::string>& settings = {}) {
        useSystem(kQuietSystem);
        dmm = &watch(kDmm);
        startPanel();
        // After the reset of the start-up connection.
        for (const std::string& setting : settings) dmm->sendToInstrument(setting);
        // Drops the start-up traffic, so that what a test counts afterwards begins with the
        // opening of the panel.
        dmm->clearMessages();
        op::chooseMenuItem(MENUBAR_CAL_LIN);
        ASSERT_TRUE(panelLoaded(calLinPanelHandle));
        ASSERT_TRUE(popups().empty());
    }

    // Idle means both value 1 and the label "Run"; during a run, or after a failed one, the button
    // holds 0 and reads "Abort".
    void expectIdle() {
        EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_ACQUIRE), 1);
        EXPECT_EQ(labelText(calLinPanelHandle, CALLINPANEL_ACQUIRE), "Run");
    }

    // Fits integer attributes only. If the call fails and writes nothing, the result is -1.
    static int attribute(int control, int attribute) {
        int value = -1;
        EXPECT_GE(GetCtrlAttribute(calLinPanelHandle, control, attribute, &value), 0);
        return value;
    }
};

// The settings put values into the instrument that the test then looks for on the panel, which
// shows that the fields were filled by the queries and not by defaults.
TEST_F(LinearCalibrationTest, OpeningReadsEveryValueBeforeThePanelShows) {
    openLinearPanel(
        {"MFGTEST 11 5 77\n", "MFGTEST 12 15 -3\n", "MFGTEST 23 9\n", "MFGTEST 20 1\n"});

    // Each table has 16 entries, 0 to 15, and each entry is asked for once. The space at the end
    // of the prefix separates the table number from the entry number.
    for (const char* table : {"MFGTEST? 10 ", "MFGTEST? 11 ", "MFGTEST? 12 "}) {
        EXPECT_EQ(countStartingWith(dmm->messages(), table), 16) << table;
    }
    for (const char* single : {"MFGTEST? 20", "MFGTEST? 22", "MFGTEST? 23", "MFGTEST? 32"}) {
        EXPECT_EQ(dmm->count(single), 1) << single;
    }
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_MFG11_5), 77);
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_MFG12_15), -3);
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_MFG23), 9);
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_MFG20), 1) << "251 reads as on";
    EXPECT_FALSE(panelDimmed(panelHandle));
}

TEST_F(LinearCalibrationTest, TestTwentyTwoShowsTheReadingAsAWholeNumberWithoutUnits) {
    // Test 22 is already on when the panel opens, so the first two checks cover the display set up
    // by opening, and the typed 0 covers the change back.
    openLinearPanel({"MFGTEST 22 1\n"});
    EXPECT_FALSE(visible(calLinPanelHandle, CALLINPANEL_UNITS));
    EXPECT_EQ(attribute(CALLINPANEL_READING, ATTR_FORMAT), VAL_DECIMAL_FORMAT);

    op::typeAndConfirm(calLinPanelHandle, CALLINPANEL_MFG22, "0");
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(visible(calLinPanelHandle, CALLINPANEL_UNITS));
    EXPECT_EQ(attribute(CALLINPANEL_READING, ATTR_FORMAT), VAL_FLOATING_PT_FORMAT);
    EXPECT_EQ(attribute(CALLINPANEL_READING, ATTR_PRECISION), 3);
}

TEST_F(LinearCalibrationTest, OnePressReadsOnceWhileTheContinuousSwitchIsOff) {
    openLinearPanel();
    // Opening the panel has sent its own queries; the counts below must hold only what the press
    // sends.
    dmm->clearMessages();

    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);

    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(dmm->count("READ?\n"), 1);
    // One READ? does the whole measurement: this loop neither triggers by software nor polls the
    // operation status, as the main panel's acquisition does.
    EXPECT_EQ(dmm->count("TRIG:IMM\n"), 0);
    EXPECT_EQ(dmm->count("STAT:OPER:COND?"), 0);
    EXPECT_NEAR(doubleValue(calLinPanelHandle, CALLINPANEL_READING), 1.25, 1e-4);
    EXPECT_EQ(textValue(calLinPanelHandle, CALLINPANEL_UNITS), "V");
    expectIdle();
}

TEST_F(LinearCalibrationTest, APressWhileReadingContinuouslyAborts) {
    openLinearPanel();
    setSwitch(calLinPanelHandle, CALLINPANEL_CONTINUOUS, true);
    dmm->clearMessages();

    EventScript script;
    // The first click stays in the reading loop until it ends, so the second press has to come
    // from a script that is set up beforehand and runs inside that loop.
    script.when([&] { return dmm->count("READ?\n") >= 3; },
                [] {
                    EXPECT_EQ(labelText(calLinPanelHandle, CALLINPANEL_ACQUIRE), "Abort");
                    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);
                });
    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);

    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
    // The script presses at the third READ?, and the exact count shows that no fourth one was sent
    // after the abort.
    EXPECT_EQ(dmm->count("READ?\n"), 3);
    EXPECT_EQ(dmm->count("ABOR\n"), 1);
    expectIdle();
}

TEST_F(LinearCalibrationTest, AFailingReadLeavesTheButtonToAbort) {
    openLinearPanel();
    // Only the next write fails. It is armed after the panel has opened, so it hits the READ? of
    // the press.
    dmm->device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);

    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);

    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    // rfind from position 0 tests for a prefix: the origin and the driver call are pinned, the
    // error text after the blank line is left open.
    EXPECT_EQ(shown[0].text.rfind(
                  "Function Origin: acqLinData\nDriver Function Called: kprx4160_read_Q\n\n", 0),
              0u)
        << shown[0].text;
    EXPECT_EQ(labelText(calLinPanelHandle, CALLINPANEL_ACQUIRE), "Abort");
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_ACQUIRE), 0);

    dmm->clearMessages();
    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    // The full list is compared: the press after a failure aborts and checks for errors, and no
    // READ? starts a new run.
    EXPECT_EQ(dmm->messages(), (std::vector<std::string>{"ABOR\n", "*ESR?"}));
    expectIdle();
}

// The loop ends before it touches its discarded panel or the released table again.
TEST_F(LinearCalibrationTest, ClosingThePanelOrTheInstrumentsEndsTheReadingLoop) {
    // The order matters. Closing the panel leaves the instrument open, so the second pass only has
    // to open the panel again; closing the instruments releases the table and must come last.
    const struct {
        const char* name;
        std::function<void()> takeAway;
    } cases[] = {{"closing the panel", [] { op::closeWindow(calLinPanelHandle); }},
                 {"closing the instruments", [] { op::chooseMenuItem(MENUBAR_CLOSE); }}};
    openLinearPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!panelLoaded(calLinPanelHandle)) op::chooseMenuItem(MENUBAR_CAL_LIN);
        setSwitch(calLinPanelHandle, CALLINPANEL_CONTINUOUS, true);
        dmm->clearMessages();

        EventScript script;
        script.when([&] { return dmm->count("READ?\n") >= 2; }, c.takeAway);
        op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);

        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(popups().empty());
        // The panel or the table goes at the second READ?, so a third would mean that the loop
        // went on without them.
        EXPECT_EQ(dmm->count("READ?\n"), 2);
    }
    EXPECT_EQ(uutList, nullptr);
    EXPECT_FALSE(panelLoaded(calLinPanelHandle)) << "its instrument went away";
}
