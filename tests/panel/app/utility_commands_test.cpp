// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Reset, self-test, revisions and direct I/O on the current instrument.
#include <QApplication>
#include <QWidget>

#include <Rxpanel.h>
#include <rxui_testing.h>
#include <userint.h>

#include "instrument_table.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "startup.h"
#include "utility_commands.h"

using UtilityCommandsTest = PanelTest;

namespace {

// Chooses utility items from the main panel's menu and compares what the instrument received with
// what the panels and the uutList record then show. The watched proxy logs the traffic, so
// clearing it just before an action ties a later match to that action. Commands sent through the
// proxy itself bypass the panel and give the tests something independent to compare with.
std::string textBoxLine(int panel, int control, int index) {
    char line[1024] = "";
    EXPECT_GE(GetTextBoxLine(panel, control, index, line), 0);
    return line;
}

}  // namespace

TEST_F(UtilityCommandsTest, ResetAndSelfTestRereadTheInstrument) {
    // The self-test takes the instrument 2 s; a faster clock keeps the test short.
    useSystem("VXI0::24::INSTR rx4160 slot=2 time_scale=10\n");
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // With 7 in the instrument, a read-back made without the reset would put 7 in the record, not
    // the 1 expected below.
    dmm.sendToInstrument("SAMP:COUN 7\n");
    dmm.clearMessages();

    op::chooseMenuItem(MENUBAR_RESET);
    EXPECT_TRUE(dmm.received("*RST\n"));
    EXPECT_TRUE(dmm.received("CONF?\n"));
    EXPECT_EQ(uutList[0].sampleCount, 1) << "the reset's settings are read back";
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_TRUE(popups().empty());

    // The reset has already sent CONF?, so without this the check after the self-test would match
    // that earlier query.
    dmm.clearMessages();
    op::chooseMenuItem(MENUBAR_SELF_TEST);
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Self Test");
    EXPECT_EQ(shown[0].text, "PASSED");
    EXPECT_TRUE(dmm.received("*TST?"));
    EXPECT_TRUE(dmm.received("CONF?\n"));
}

TEST_F(UtilityCommandsTest, RevisionsShowTheDriverAndFirmwareRevisions) {
    startPanel();

    op::chooseMenuItem(MENUBAR_REVISIONS);

    ASSERT_TRUE(panelLoaded(revPanelHandle));
    EXPECT_EQ(textBoxLine(revPanelHandle, REVPANEL_DRIVER_REV, 0), kprx4160_DRIVER_REVISION);
    EXPECT_EQ(textBoxLine(revPanelHandle, REVPANEL_INSTR_REV, 0), uutList[0].instrRev);
    // Two empty strings would pass the comparison above, so the record must hold some text.
    EXPECT_STRNE(uutList[0].instrRev, "");
    EXPECT_FALSE(panelDimmed(panelHandle));
    screenshot(revPanelHandle, "app_revisions");

    op::closeWindow(revPanelHandle);
    EXPECT_FALSE(panelLoaded(revPanelHandle));
    EXPECT_TRUE(popups().empty());
}

TEST_F(UtilityCommandsTest, DirectIoShowsAQuerysReplyAndDimsTheReplyForACommand) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // Asked past the panel, so that the reply box is compared with the instrument's own answer.
    const std::string identification = dmm.askInstrument("*IDN?\n");
    ASSERT_FALSE(identification.empty());

    op::chooseMenuItem(MENUBAR_DIRECT_IO);
    ASSERT_TRUE(panelLoaded(dioPanelHandle));
    EXPECT_TRUE(panelDimmed(panelHandle));

    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "*IDN?");
    EXPECT_TRUE(dmm.received("*IDN?"));
    EXPECT_EQ(textBoxLine(dioPanelHandle, DIOPANEL_REPLY, 0), identification);
    EXPECT_FALSE(dimmed(dioPanelHandle, DIOPANEL_REPLY));
    EXPECT_EQ(GetActiveCtrl(dioPanelHandle), DIOPANEL_COMMAND);
    screenshot(dioPanelHandle, "app_direct_io");

    // *RST gives no reply. The box still holds the identification from the step before, so an
    // empty, dimmed box shows that it was cleared.
    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "*RST");
    EXPECT_TRUE(dmm.received("*RST"));
    EXPECT_TRUE(dimmed(dioPanelHandle, DIOPANEL_REPLY));
    EXPECT_EQ(textValue(dioPanelHandle, DIOPANEL_REPLY), "");
    EXPECT_TRUE(popups().empty());
}

TEST_F(UtilityCommandsTest, DirectIoSendsNothingForAnEmptyCommand) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    op::chooseMenuItem(MENUBAR_DIRECT_IO);
    dmm.clearMessages();

    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "");
    // The log is checked once, after both ways of sending: confirming the field and pressing the
    // button.
    op::click(dioPanelHandle, DIOPANEL_SEND);

    EXPECT_TRUE(dmm.messages().empty());
    EXPECT_EQ(GetActiveCtrl(dioPanelHandle), DIOPANEL_COMMAND);
}

TEST_F(UtilityCommandsTest, ClosingDirectIoRedrawsTheMainPanelFromTheInstrument) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    op::chooseMenuItem(MENUBAR_DIRECT_IO);
    // This changes the count without the panel's sample count control, so closing must read the
    // instrument for the record to show 3.
    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "SAMP:COUN 3");
    dmm.clearMessages();

    op::closeWindow(dioPanelHandle);

    EXPECT_FALSE(panelLoaded(dioPanelHandle));
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_TRUE(dmm.received("CONF?\n"));
    EXPECT_EQ(uutList[0].sampleCount, 3);
    // With more than one reading the list stands in place of the single reading.
    EXPECT_TRUE(visible(panelHandle, PANEL_READINGS));
    EXPECT_TRUE(popups().empty());
}
