// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The error popup: the instrument's own error for the instrument-error status, the driver's
// text for any other failure, and the session it asks.
#include <Rxpanel.h>
#include <userint.h>
#include <visa.h>

#include "error_channel.h"
#include "instrument_table.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "startup.h"
#include "utility_commands.h"

using ErrorPopupTest = PanelTest;

TEST_F(ErrorPopupTest, AnInstrumentErrorShowsTheInstrumentsOwnText) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    op::chooseMenuItem(MENUBAR_DIRECT_IO);
    ASSERT_TRUE(panelLoaded(dioPanelHandle));

    // The instrument does not know the header, flags a command error and queues its text.
    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "FOO:BAR");

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RX4160A Error!");
    EXPECT_EQ(shown[0].text,
              "Function Origin: directSend\nDriver Function Called: kprx4160_directIO "
              "FOO:BAR\n\n\"Undefined header\"");
    EXPECT_EQ(status, kprx4160_INSTRUMENT_ERROR);
    EXPECT_TRUE(dmm.received("SYST:ERR?\n"));
    EXPECT_TRUE(panelLoaded(dioPanelHandle)) << "the direct I/O panel stays open";
}

TEST_F(ErrorPopupTest, AnyOtherFailureShowsTheDriversTextWithoutAskingTheInstrument) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    dmm.clearMessages();
    dmm.device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);

    op::chooseMenuItem(MENUBAR_RESET);

    ViChar driverText[kprx4160_MESSAGE_BUFF_SIZE] = "";
    kprx4160_error_message(uutList[0].instrHndl, VI_ERROR_IO, driverText);
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              std::string(
                  "Function Origin: InstrumentReset\nDriver Function Called: kprx4160_reset\n\n") +
                  driverText);
    EXPECT_FALSE(dmm.received("SYST:ERR?\n"));
    // A failed reset falls back to the dimmed look; the session stays open.
    EXPECT_TRUE(panelDimmed(panelHandle));
    EXPECT_NE(uutList[0].instrHndl, static_cast<ViSession>(VI_NULL));
}

TEST_F(ErrorPopupTest, TheErrorQueryAsksTheCurrentInstrumentOnly) {
    useSystem("VXI0::24::INSTR rx4160 slot=2\nVXI0::32::INSTR rx4160 slot=3\n");
    InstrumentProxy& first = watch("VXI0::24::INSTR");
    InstrumentProxy& second = watch("VXI0::32::INSTR");
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);
    op::chooseMenuItem(MENUBAR_INIT_ALL);
    op::chooseItem(panelHandle, PANEL_UUT, 1);
    ASSERT_EQ(whichUUT, 1);
    second.answer("SYST:ERR?\n", "-222,\"Data out of range\"\n");
    first.clearMessages();

    op::chooseMenuItem(MENUBAR_ERROR);

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(
        shown[0].text,
        "Function Origin: InstrumentError\nDriver Function Called: kprx4160_INSTRUMENT_ERROR\n\n"
        "\"Data out of range\"");
    EXPECT_FALSE(first.received("SYST:ERR?\n"));
}

TEST_F(ErrorPopupTest, TheErrorQueryWithAnEmptyQueueShowsTheInstrumentsText) {
    startPanel();

    op::chooseMenuItem(MENUBAR_ERROR);

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Function Origin: InstrumentError\nDriver Function Called: "
              "kprx4160_INSTRUMENT_ERROR\n\n\"No error\"");
}

TEST_F(ErrorPopupTest, ASecurityCodeTypedInADirectCommandIsMaskedInThePopup) {
    startPanel();
    op::chooseMenuItem(MENUBAR_DIRECT_IO);

    // A wrong code: the instrument refuses to unsecure and the popup names the command.
    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "CAL:SEC:STAT 0,#16WRONG1");

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(
        shown[0].text.find("Driver Function Called: kprx4160_directIO CAL:SEC:STAT 0,#16******\n"),
        std::string::npos)
        << shown[0].text;
    EXPECT_EQ(shown[0].text.find("WRONG1"), std::string::npos);
}
