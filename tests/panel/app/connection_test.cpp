// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Opening the first, a chosen or every multimeter found, and closing them.
#include <Initialize.h>
#include <Rxpanel.h>
#include <rxui_testing.h>
#include <userint.h>
#include <visa.h>

#include "connection.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "sim_server.h"
#include "startup.h"

namespace {

// Runs the panel against simulated systems: a test describes the instruments, starts the panel,
// chooses opening and closing commands, then compares the shared table (numUUT, uutList, whichUUT)
// with what the controls show. A proxy can be built only for a device that exists, so useSystem
// comes before watch, and both come before start-up. The popup counts rely on popups() handing
// over what appeared since its last call, so leftovers are collected before the command under
// test.
constexpr const char* kTwoBehindGpibVxi =
    "GPIB-VXI0::0::INSTR controller slot=0\n"
    "GPIB-VXI0::8::INSTR rx4160 slot=1\n"
    "GPIB-VXI0::16::INSTR rx4160 slot=2\n";
const std::vector<std::string> kGpibVxiNames = {"GPIB-VXI0::8::INSTR", "GPIB-VXI0::16::INSTR"};

constexpr const char* kThreeMultimeters =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2\n"
    "VXI0::32::INSTR rx4160 slot=3\n"
    "VXI0::40::INSTR rx4160 slot=4\n";

}  // namespace

class ConnectionTest : public PanelTest {
  protected:
    // Starts the panel and closes what start-up opened, so that the opening commands are live.
    void startClosed() {
        startPanel();
        op::chooseMenuItem(MENUBAR_CLOSE);
        // Discards the popups of start-up and closing, so that the test's next popups() reports
        // its own command alone.
        popups();
    }
};

TEST_F(ConnectionTest, ClosingDimsThePanelAndKeepsTheListedNames) {
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);

    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(numUUT, 0);
    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(panelDimmed(panelHandle));
    EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 0);
    // The name stays listed although the table is gone, so a label here does not mean that an
    // instrument is open.
    EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT), std::vector<std::string>{"VXI0::24::INSTR"});
    for (int item : kInitializationItems) EXPECT_FALSE(menuItemDimmed(item)) << item;
    for (int item : kInstrumentItems) EXPECT_TRUE(menuItemDimmed(item)) << item;
}

TEST_F(ConnectionTest, OpenAllOpensTwoMultimetersBehindAGpibVxiInterface) {
    useSystem(kTwoBehindGpibVxi);
    InstrumentProxy& first = watch("GPIB-VXI0::8::INSTR");
    InstrumentProxy& second = watch("GPIB-VXI0::16::INSTR");
    startClosed();
    // Start-up has already opened and closed an instrument. The messages recorded then could
    // satisfy the received() checks below without Open All sending anything.
    first.clearMessages();
    second.clearMessages();

    op::chooseMenuItem(MENUBAR_INIT_ALL);

    EXPECT_TRUE(popups().empty());
    // Fatal on purpose: the loop indexes two records and would read past a shorter table.
    ASSERT_EQ(numUUT, 2);
    EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT), kGpibVxiNames);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(uutList[i].rsrcName, kGpibVxiNames[i]);
        EXPECT_NE(uutList[i].instrHndl, static_cast<ViSession>(VI_NULL));
        EXPECT_STRNE(uutList[i].instrRev, "") << "record " << i << " was not refreshed";
    }
    EXPECT_TRUE(first.received("*RST\n"));
    EXPECT_TRUE(second.received("*RST\n"));
    EXPECT_TRUE(second.received("CONF?\n"));
    // Both are open but the first is current, so the slot field shows "1", from slot=1 in the
    // system text.
    EXPECT_EQ(whichUUT, 0);
    EXPECT_EQ(selectedIndex(panelHandle, PANEL_UUT), 0);
    EXPECT_EQ(textValue(panelHandle, PANEL_SLOT), "1");
    EXPECT_FALSE(panelDimmed(panelHandle));
}

TEST_F(ConnectionTest, TheSelectionListOffersTheScannedNamesAndOpensOnlyTheChosenOne) {
    useSystem(kTwoBehindGpibVxi);
    InstrumentProxy& first = watch("GPIB-VXI0::8::INSTR");
    startClosed();
    first.clearMessages();

    op::chooseMenuItem(MENUBAR_INIT_SELECT);
    ASSERT_TRUE(panelLoaded(initPanelHandle));
    EXPECT_EQ(itemLabels(initPanelHandle, INITPANEL_RESOURCE), kGpibVxiNames);
    EXPECT_EQ(uutList, nullptr) << "the table waits for the choice";
    screenshot(initPanelHandle, "app_selection");

    // Items count from 0, so index 1 is GPIB-VXI0::16::INSTR. Its slot=2 is what the slot field
    // must show afterwards.
    op::chooseItem(initPanelHandle, INITPANEL_RESOURCE, 1);

    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(numUUT, 1);
    // Both sides are C strings, so STREQ is needed to compare their text; EXPECT_EQ would compare
    // addresses. Comparing with a std::string, as the Open All test does, has no such trap.
    EXPECT_STREQ(uutList[0].rsrcName, "GPIB-VXI0::16::INSTR");
    EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT), std::vector<std::string>{"GPIB-VXI0::16::INSTR"});
    // An empty record is stricter than a missing *RST: the instrument not chosen must not even be
    // queried.
    EXPECT_TRUE(first.messages().empty());
    EXPECT_FALSE(panelLoaded(initPanelHandle));
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_EQ(textValue(panelHandle, PANEL_SLOT), "2");
}

TEST_F(ConnectionTest, WithNoMultimeterFoundNothingIsOpenedAndNoRecordRead) {
    useSystem("VXI0::0::INSTR controller slot=0\n");
    startPanel();
    // Collects whatever start-up had to say about the empty system, so that the single popup
    // expected next belongs to Open All.
    popups();

    op::chooseMenuItem(MENUBAR_INIT_ALL);
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "No RX4160A Found");
    EXPECT_EQ(numUUT, 0);
    EXPECT_TRUE(panelDimmed(panelHandle));

    // Open-first tries the name of the zero-filled entry and reports its failing init.
    op::chooseMenuItem(MENUBAR_INIT_FIRST);
    shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RX4160A Error!");
    // rfind with position 0 matches at the start only, which makes this a prefix test; the
    // driver's own text after the blank line is left free. The position counts from one while the
    // total is the number found, hence "1 of 0".
    EXPECT_EQ(shown[0].text.rfind("Function Origin: InstrumentInitialize\nDriver Function Called: "
                                  "kprx4160_init number 1 of 0\n\n",
                                  0),
              0u)
        << shown[0].text;
    EXPECT_EQ(numUUT, 0);

    op::chooseMenuItem(MENUBAR_INIT_SELECT);
    // The selection panel opens even with nothing to list, and without a popup.
    ASSERT_TRUE(panelLoaded(initPanelHandle));
    EXPECT_TRUE(itemLabels(initPanelHandle, INITPANEL_RESOURCE).empty());
    EXPECT_TRUE(popups().empty());
}

TEST_F(ConnectionTest, APartlyFailedOpenAllKeepsTheOpenedOnesAndQuittingSkipsTheOthers) {
    useSystem(kThreeMultimeters);
    InstrumentProxy& second = watch("VXI0::32::INSTR");
    // The fault is armed after this, because it hits the next write and start-up must not use it
    // up.
    startClosed();
    // The second multimeter's reset write fails, so its init does.
    second.device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);

    op::chooseMenuItem(MENUBAR_INIT_ALL);

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("Function Origin: InstrumentInitialize\nDriver Function Called: "
                                  "kprx4160_init number 2 of 3\n\n",
                                  0),
              0u)
        << shown[0].text;
    // numUUT counts the records, not the open sessions: here 3 with one open. Opening stops at the
    // first failure, so the third record is untouched, and code walking the table must check each
    // instrHndl.
    ASSERT_EQ(numUUT, 3);
    EXPECT_NE(uutList[0].instrHndl, static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(uutList[1].instrHndl, static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(uutList[2].instrHndl, static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT), std::vector<std::string>{"VXI0::24::INSTR"});
    EXPECT_TRUE(panelDimmed(panelHandle));

    // The sessions never opened are not closed: quitting closes the first and ends.
    op::closeWindow(panelHandle);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(rxui::takeQuitRequest(nullptr));
}

TEST_F(ConnectionTest, OpeningAgainAfterAPartlyFailedOpenAllClosesWhatTheOldTableHeld) {
    useSystem(kThreeMultimeters);
    InstrumentProxy& second = watch("VXI0::32::INSTR");
    startClosed();
    second.device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);
    op::chooseMenuItem(MENUBAR_INIT_ALL);
    // Drops the popup of the failed open; the check after Open First expects none.
    popups();
    // Saved now because Open First replaces the table, and this handle is then the only way to ask
    // about the old session.
    const ViSession leftOpen = uutList[0].instrHndl;
    ASSERT_NE(leftOpen, static_cast<ViSession>(VI_NULL));

    op::chooseMenuItem(MENUBAR_INIT_FIRST);

    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(numUUT, 1);
    EXPECT_NE(uutList[0].instrHndl, leftOpen);
    ViChar name[VI_FIND_BUFLEN] = "";
    // VISA rejects a closed session with VI_ERROR_INV_OBJECT. Success here would mean that the old
    // session leaked.
    EXPECT_EQ(viGetAttribute(leftOpen, VI_ATTR_RSRC_NAME, name), VI_ERROR_INV_OBJECT)
        << "the old session is closed";
    EXPECT_FALSE(panelDimmed(panelHandle));
}

TEST_F(ConnectionTest, ATypedResourceNameOpensAnInstrumentOnTheNetwork) {
    net_test::SimServer server;
    ASSERT_TRUE(server.running());
    // A VXI-11 client asks the portmapper which port to use, so the server's own portmapper is set
    // before anything opens. A SOCKET name carries its port itself.
    usePortmapper(server.portmapperPort());
    startClosed();
    for (const std::string& name : {server.socketResource(), server.vxi11Resource()}) {
        SCOPED_TRACE(name);
        op::chooseMenuItem(MENUBAR_INIT_SELECT);
        ASSERT_TRUE(panelLoaded(initPanelHandle));
        // The added spaces must be trimmed: the record and the list are compared with the bare
        // name below.
        op::typeAndConfirm(initPanelHandle, INITPANEL_TYPED_NAME, "  " + name + " ");

        auto shown = popups();
        // Reports the text of each unexpected popup, which tells more than a failed count.
        for (const auto& p : shown) ADD_FAILURE() << p.title << ": " << p.text;
        ASSERT_EQ(numUUT, 1);
        EXPECT_EQ(uutList[0].rsrcName, name);
        EXPECT_STRNE(uutList[0].instrRev, "") << "the record was not refreshed";
        EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT), std::vector<std::string>{name});
        EXPECT_FALSE(panelLoaded(initPanelHandle));
        EXPECT_FALSE(panelDimmed(panelHandle));
        // Closing makes the opening commands live again for the second name.
        op::chooseMenuItem(MENUBAR_CLOSE);
        EXPECT_TRUE(popups().empty());
    }
}

TEST_F(ConnectionTest, ATypedNameThatCannotBeOpenedLeavesTheSelectionOpen) {
    startClosed();
    op::chooseMenuItem(MENUBAR_INIT_SELECT);
    ASSERT_TRUE(panelLoaded(initPanelHandle));
    // A raw socket on loopback port 1, where no server is expected to listen, so the open fails.
    op::typeAndConfirm(initPanelHandle, INITPANEL_TYPED_NAME, "TCPIP0::127.0.0.1::1::SOCKET");
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RX4160A Error!");
    // The failure is reported from SelectResource, not from InstrumentInitialize as with the
    // menu's other opening commands.
    EXPECT_NE(shown[0].text.find("SelectResource"), std::string::npos) << shown[0].text;
    EXPECT_TRUE(panelLoaded(initPanelHandle));
    // An empty name opens nothing and says nothing.
    op::typeAndConfirm(initPanelHandle, INITPANEL_TYPED_NAME, "");
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(panelLoaded(initPanelHandle));
}
