// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The manufacturing-test controls: the direct commands each sends, the read-backs and their
// boxes, the tables found by their control lists, and test 20's on/off rule.
#include <Rxpanel.h>
#include <userint.h>
#include <visa.h>

#include "calibration_panel.h"
#include "instrument_table.h"
#include "linear_calibration_panel.h"
#include "manufacturing_tests.h"
#include "operator_fixture.h"
#include "startup.h"

namespace {

constexpr const char* kDmm = "VXI0::24::INSTR";

// One typed value and its expected traffic. The test compares the messages before refreshStart
// with sent, and the control's value after the refresh with shown.
struct TestCase {
    const char* name;
    int control;
    const char* typed;
    std::vector<std::string> sent;  // up to the refresh's first command
    // Must be a message that does not occur in sent, since the traffic is cut at its first
    // occurrence.
    const char* refreshStart;
    int entry;
    int shown;  // what the control shows after the refresh
};

// On the calibration panel, whose refresh starts with the security state.
const TestCase kCalPanelTests[] = {
    {"test 0 has no read-back and no refresh reads it",
     CALPANEL_MFG0,
     "5",
     {"MFGTEST 0 5", "*ESR?"},
     "CAL:SEC:STAT?",
     0,
     0},
    {"test 1 likewise", CALPANEL_MFG1, "6", {"MFGTEST 1 6", "*ESR?"}, "CAL:SEC:STAT?", 1, 0},
    {"test 4 by its name",
     CALPANEL_MFG4,
     "12",
     {"MFGTEST:ACDAC 12", "*ESR?", "MFGTEST:ACDAC?", "*ESR?"},
     "CAL:SEC:STAT?",
     4,
     12},
    {"test 6 by its name",
     CALPANEL_MFG6,
     "-7",
     {"MFGTEST:CAL_OFFSET -7", "*ESR?", "MFGTEST:CAL_OFFSET?", "*ESR?"},
     "CAL:SEC:STAT?",
     6,
     -7},
    {"test 8 by its number",
     CALPANEL_MFG8,
     "99",
     {"MFGTEST 8 99", "*ESR?", "MFGTEST? 8", "*ESR?"},
     "CAL:SEC:STAT?",
     8,
     99},
    {"test 21 keeps the value it sent",
     CALPANEL_MFG21,
     "42",
     {"MFGTEST 21 42", "*ESR?"},
     "CAL:SEC:STAT?",
     21,
     42},
};

// Returns the messages ahead of the first one equal to end, without end itself: from "A", "*ESR?",
// "CAL:SEC:STAT?", "B" cut at "CAL:SEC:STAT?" it keeps "A" and "*ESR?". If end never comes, the
// whole list is returned, so a match alone does not prove that the refresh ran.
std::vector<std::string> upTo(const std::vector<std::string>& messages, const std::string& end) {
    std::vector<std::string> head;
    for (const std::string& m : messages) {
        if (m == end) break;
        head.push_back(m);
    }
    return head;
}

}  // namespace

class ManufacturingTestsTest : public OperatorTest {
  protected:
    InstrumentProxy* dmm = nullptr;

    // Opens both the calibration and the linear calibration panel, as the tests work on controls
    // of either, and then drops the traffic of the start and of both openings. dmm is null until
    // this has run.
    void start() {
        dmm = &watch(kDmm);
        startPanel();
        op::chooseMenuItem(MENUBAR_CAL);
        op::chooseMenuItem(MENUBAR_CAL_LIN);
        ASSERT_TRUE(popups().empty());
        dmm->clearMessages();
    }
};

TEST_F(ManufacturingTestsTest, CalibrationPanelTestsSendTheirCommandsThenRefresh) {
    start();
    for (const TestCase& c : kCalPanelTests) {
        SCOPED_TRACE(c.name);
        // Needed for every case: the refresh of the case before has left its first command in the
        // list, and upTo would stop there.
        dmm->clearMessages();
        op::typeAndConfirm(calPanelHandle, c.control, c.typed);
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(upTo(dmm->messages(), c.refreshStart), c.sent);
        // Checked on its own because upTo gives the same list when the refresh is missing.
        EXPECT_TRUE(dmm->received(c.refreshStart));
        // For tests 0 and 1 this is 0 although 5 and 6 were typed: nothing reads them back, so the
        // redraw replaces the typed value.
        EXPECT_EQ(intValue(calPanelHandle, c.control), c.shown);
    }
    // Test 21 is not read back either, but its sent value is kept in the table, from where a
    // redraw can show it. The linear panel's control for the same test still shows 0, as only the
    // calibration panel was refreshed.
    EXPECT_EQ(uutList[0].mfgTest[21], 42);
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_MFG21), 0)
        << "shown at its panel's next redraw";
}

TEST_F(ManufacturingTestsTest, TestTwoSendsItsFixedCommandOnly) {
    start();
    // The 5 is set without a commit and must not appear in the command: the Send button sends the
    // same text whatever the field holds.
    SetCtrlVal(calPanelHandle, CALPANEL_MFG2, 5);
    op::click(calPanelHandle, CALPANEL_MFG2_SEND);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(upTo(dmm->messages(), "CAL:SEC:STAT?"),
              (std::vector<std::string>{"MFGTEST 2 #H0120", "*ESR?"}));
    // #H0120 is hexadecimal: 1 * 256 + 2 * 16 = 288, which the instrument answers in decimal.
    EXPECT_EQ(dmm->askInstrument("MFGTEST? 2"), "288");
}

TEST_F(ManufacturingTestsTest, AMismatchShowsItsBoxAndTheRefreshFollows) {
    start();
    // Only the next answer to this query is replaced. The callback's read-back gets 3 against the
    // 4 it sent and reports it; the refresh asks again, gets the instrument's real 4, and that is
    // what the control shows in the end.
    dmm->answerOnce("MFGTEST? 7", "3\n");
    op::typeAndConfirm(calPanelHandle, CALPANEL_MFG7, "4");
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "MFGTEST error");
    EXPECT_EQ(shown[0].text,
              "MFGTEST 7 query does not match set value.  \n Set Value = 4 \n Queried value = 3");
    EXPECT_TRUE(dmm->received("CAL:SEC:STAT?"));
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_MFG7), 4) << "redrawn from the instrument";
}

TEST_F(ManufacturingTestsTest, ATableEntryIsTheControlsPlaceInItsList) {
    start();
    // Fixes the numbers the test relies on: control id 40 has to become entry 5, so the entry
    // cannot be the id itself.
    ASSERT_EQ(CALLINPANEL_MFG11_5, 40);

    op::typeAndConfirm(calLinPanelHandle, CALLINPANEL_MFG11_5, "1234");

    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(upTo(dmm->messages(), "MFGTEST? 20"),
              (std::vector<std::string>{"MFGTEST 11 5 1234", "*ESR?", "MFGTEST? 11 5", "*ESR?"}));
    // The value lands in the record's table 11 under the same index as in the command.
    EXPECT_EQ(uutList[0].mfgTest11[5], 1234);
    EXPECT_EQ(intValue(calLinPanelHandle, CALLINPANEL_MFG11_5), 1234);

    // The first control of a list is entry 0. The answer "+5" is read as a number, so the box
    // shows 5 without the sign.
    dmm->answerOnce("MFGTEST? 12 0", "+5\n");
    op::typeAndConfirm(calLinPanelHandle, CALLINPANEL_MFG12_0, "6");
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].text,
        "MFGTEST 12 0 query does not match set value.  \n Set Value = 6 \n Queried value = 5");
}

TEST_F(ManufacturingTestsTest, ATableCallbackForAControlOutsideItsListSendsNothing) {
    start();
    // Pairs each table callback with a control that belongs to another table, to no table, or,
    // with 0, to no control.
    const struct {
        CtrlCallbackPtr callback;
        int control;
    } strangers[] = {{setMfgTest10, CALLINPANEL_MFG11_0},
                     {setMfgTest11, CALLINPANEL_MFG10_15},
                     {setMfgTest12, CALLINPANEL_MFG20},
                     {setMfgTest12, 0}};
    for (const auto& s : strangers) {
        // Called directly, because operating the panel would reach only the callback that belongs
        // to the control. An unknown control still returns 0, so only the empty message list below
        // tells that it was refused.
        EXPECT_EQ(s.callback(calLinPanelHandle, s.control, EVENT_COMMIT, nullptr, 0, 0), 0);
    }
    EXPECT_TRUE(dmm->messages().empty());
    EXPECT_TRUE(popups().empty());
}

TEST_F(ManufacturingTestsTest, TestTwentyIsOnOnlyWhenTheInstrumentAnswers251) {
    start();
    setSwitch(calLinPanelHandle, CALLINPANEL_MFG20, true);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm->received("MFGTEST 20 1"));
    // The record holds the on/off state 1, not the 251 the instrument answered.
    EXPECT_EQ(uutList[0].mfgTest[20], 1);

    setSwitch(calLinPanelHandle, CALLINPANEL_MFG20, false);
    // Queued after the switch went off, so that the read-back of that step does not use it up. The
    // 1 is not 251 and therefore counts as off, which is why the box names 0 as the queried value
    // although the instrument answered 1.
    dmm->answerOnce("MFGTEST? 20", "1\n");
    setSwitch(calLinPanelHandle, CALLINPANEL_MFG20, true);
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "MFGTEST error");
    EXPECT_EQ(shown[0].text,
              "MFGTEST 20 query does not match set value.  \n Set Value = 1 \n Queried value = 0");
}

TEST_F(ManufacturingTestsTest, AFailingCommandIsReportedWithItsTextAndNothingFollows) {
    start();
    // The write of the command itself fails, so the error query, the read-back and the refresh
    // must all stay away; the empty message list below shows this.
    dmm->device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    op::typeAndConfirm(calLinPanelHandle, CALLINPANEL_MFG32, "3");
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("Function Origin: setMfgTest32\nDriver Function Called: "
                                  "kprx4160_directIO MFGTEST 32 3\n\n",
                                  0),
              0u)
        << shown[0].text;
    EXPECT_TRUE(dmm->messages().empty());
}
