// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Start-up with and without a multimeter, the UUT ring, quitting, and the main panel's looks.
#include <QTimer>

#include <cstring>

#include <Rxpanel.h>
#include <rxui_testing.h>
#include <userint.h>

#include "error_channel.h"
#include "instrument_table.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "startup.h"

namespace {

// Runs the front panel from start-up to quitting on simulated systems with no multimeter, one or
// three, and checks the panel, the instrument table and the recorded messages against each other.
// A system description or a proxy has to be in place before the start, because start-up already
// looks for the first multimeter and resets it. Closing the main window is the way out: it
// releases the table and leaves a quit request. One test goes through the real event loop, while
// the others call the start-up step alone.
constexpr const char* kControllerOnly = "VXI0::0::INSTR controller slot=0\n";
// One resource a line. Ring index, address and slot run in parallel: index 2 is VXI0::40::INSTR in
// slot 4.
constexpr const char* kThreeMultimeters =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2\n"
    "VXI0::32::INSTR rx4160 slot=3\n"
    "VXI0::40::INSTR rx4160 slot=4\n";

}  // namespace

using StartupTest = PanelTest;

TEST_F(StartupTest, OpensTheFirstMultimeterAndShowsItLive) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();

    EXPECT_TRUE(popups().empty());
    // Seen because the proxy was set up before the start.
    EXPECT_TRUE(dmm.received("*RST\n"));
    ASSERT_EQ(numUUT, 1);
    EXPECT_STREQ(uutList[0].rsrcName, "VXI0::24::INSTR");
    EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT), std::vector<std::string>{"VXI0::24::INSTR"});
    EXPECT_EQ(selectedIndex(panelHandle, PANEL_UUT), 0);
    // The lamp reads 0 after a good start and 1 after a failed one, as the tests without an
    // instrument show.
    EXPECT_EQ(intValue(panelHandle, PANEL_STATUS), 0);
    EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 1);
    EXPECT_EQ(textValue(panelHandle, PANEL_SLOT), "2");
    EXPECT_EQ(intValue(panelHandle, PANEL_FUNCTION), uutList[0].function);
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_EQ(windowTitle(panelHandle), "RX4160A Multimeter: VXI0::24::INSTR");
    // The two groups of menu items are opposites: with an instrument open the opening commands are
    // dimmed and the instrument commands enabled, and without one it is the other way round.
    for (int item : kInitializationItems) EXPECT_TRUE(menuItemDimmed(item)) << item;
    for (int item : kInstrumentItems) EXPECT_FALSE(menuItemDimmed(item)) << item;
    screenshot(panelHandle, "app_main_live");
}

TEST_F(StartupTest, WithoutMultimeterReportsOnceAndOffersOnlyTheOpeningCommands) {
    useSystem(kControllerOnly);
    startPanel();

    // Taking the message boxes empties the record, so the check at the end covers just the closing
    // of the window.
    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RX4160A Error!");
    EXPECT_EQ(
        shown[0].text.rfind(
            "Function Origin: main\nDriver Function Called: kprx4160_autoConnectToFirst\n\n", 0),
        0u)
        << shown[0].text;
    EXPECT_EQ(numUUT, 0);
    EXPECT_EQ(intValue(panelHandle, PANEL_STATUS), 1);
    EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 0);
    EXPECT_TRUE(panelDimmed(panelHandle));
    EXPECT_EQ(windowTitle(panelHandle), "RX4160A Multimeter: no instrument");
    for (int item : kInitializationItems) EXPECT_FALSE(menuItemDimmed(item)) << item;
    for (int item : kInstrumentItems) EXPECT_TRUE(menuItemDimmed(item)) << item;
    screenshot(panelHandle, "app_main_dimmed");

    // With nothing open, closing the window ends the program without a driver call.
    op::closeWindow(panelHandle);
    EXPECT_TRUE(rxui::takeQuitRequest(nullptr));
    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(popups().empty());
}

TEST_F(StartupTest, AFailedTableAllocationIsReportedAndNothingIsOpened) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    setUutTableAllocator([](std::size_t) -> UutRecord* { return nullptr; });
    startPanel();
    // Cleared right after start-up and ahead of the ASSERT below, because the fixture does not do
    // it and a failure would carry the failing allocator into later tests.
    setUutTableAllocator(nullptr);

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RX4160A Error!");
    EXPECT_NE(shown[0].text.find("Function Origin: main\n"), std::string::npos);
    EXPECT_NE(shown[0].text.find("Dynamic Allocation Failed"), std::string::npos) << shown[0].text;
    // Not even a reset was sent, so the allocation fails before the instrument is addressed.
    EXPECT_TRUE(dmm.messages().empty());
    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(panelDimmed(panelHandle));
    EXPECT_EQ(intValue(panelHandle, PANEL_STATUS), 1);
}

TEST_F(StartupTest, ChoosingAnInstrumentRereadsOnlyThatOneAndQuittingClosesThemAll) {
    useSystem(kThreeMultimeters);
    InstrumentProxy& first = watch("VXI0::24::INSTR");
    InstrumentProxy& second = watch("VXI0::32::INSTR");
    InstrumentProxy& third = watch("VXI0::40::INSTR");
    startPanel();
    // startPanel has already opened the first multimeter, and the opening commands are dimmed
    // while one is open. It has to be closed before all three can be opened.
    op::chooseMenuItem(MENUBAR_CLOSE);
    op::chooseMenuItem(MENUBAR_INIT_ALL);
    ASSERT_TRUE(popups().empty());
    ASSERT_EQ(numUUT, 3);
    EXPECT_EQ(itemLabels(panelHandle, PANEL_UUT),
              (std::vector<std::string>{"VXI0::24::INSTR", "VXI0::32::INSTR", "VXI0::40::INSTR"}));

    // Changed by other means: the panel shows it when the instrument becomes current.
    third.sendToInstrument("SAMP:COUN 5\n");
    unsigned char firstBefore[sizeof(UutRecord)];
    unsigned char secondBefore[sizeof(UutRecord)];
    // Raw copies of the whole records, so that a change in any field is caught, not just in those
    // a test would think to list.
    std::memcpy(firstBefore, &uutList[0], sizeof(UutRecord));
    std::memcpy(secondBefore, &uutList[1], sizeof(UutRecord));
    // Cleared after the setting was sent, so that what is recorded from here on comes from the
    // choice alone.
    first.clearMessages();
    second.clearMessages();
    third.clearMessages();

    op::chooseItem(panelHandle, PANEL_UUT, 2);

    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(whichUUT, 2);
    EXPECT_TRUE(first.messages().empty());
    EXPECT_TRUE(second.messages().empty());
    EXPECT_TRUE(third.received("CONF?\n"));
    EXPECT_EQ(std::memcmp(&uutList[0], firstBefore, sizeof(UutRecord)), 0) << "record 0 changed";
    EXPECT_EQ(std::memcmp(&uutList[1], secondBefore, sizeof(UutRecord)), 0) << "record 1 changed";
    // The 5 set behind the panel's back has arrived. With more than one sample the single reading
    // gives way to the list of readings, as the two visibility checks below show.
    EXPECT_EQ(uutList[2].sampleCount, 5);
    EXPECT_EQ(textValue(panelHandle, PANEL_SLOT), "4");
    EXPECT_FALSE(visible(panelHandle, PANEL_READING));
    EXPECT_TRUE(visible(panelHandle, PANEL_READINGS));

    op::closeWindow(panelHandle);
    EXPECT_TRUE(popups().empty());
    // The text of the last driver call shows that closing went through all three instruments and
    // ended with the third.
    EXPECT_STREQ(driverFunctionCalled, "kprx4160_close number 3 of 3");
    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(rxui::takeQuitRequest(nullptr));
}

TEST_F(StartupTest, TheProgramRunsUntilTheMainWindowIsClosed) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    // Just the callbacks are registered here, because runFrontPanel does the start itself.
    bindCallbacks();
    // The whole program, as main runs it: start, the event loop, quit on close.
    QTimer::singleShot(0, [] { op::closeWindow(panelHandle); });
    // The zero timer fires once the event loop runs, and its lambda reads panelHandle at that
    // moment, after start-up has set it. The call returns only when closing the window has ended
    // the loop.
    EXPECT_EQ(runFrontPanel(), 0);
    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(dmm.received("*RST\n"));
}
