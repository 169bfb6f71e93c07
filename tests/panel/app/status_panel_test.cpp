// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The status panel: bit colours, the masks, the error line, and continuous polling that ends
// by its toggle or when the instruments go away.
#include <QTimer>

#include <Rxpanel.h>
#include <rxui_testing.h>
#include <userint.h>

#include "instrument_table.h"
#include "panel_fixture.h"
#include "startup.h"
#include "status_panel.h"

namespace {

// Drives the status panel and checks its lamps, masks and error line against scripted replies and
// the messages the instrument receives. Continuous polling runs inside the callback of its toggle,
// so the click that starts it does not return until polling ends. Whatever is to happen meanwhile
// is therefore scheduled beforehand with a timer that counts the *STB? queries and then acts from
// within the running callback. The counts start from the last clearMessages.
constexpr int kGreen = 0x00FF00;
constexpr int kRed = 0xFF0000;

// The buttons that must be dimmed while polling runs. The continuous toggle is not among them,
// because it has to stay usable to end the polling.
constexpr int kCommandButtons[] = {STATPANEL_POLL, STATPANEL_ERROR_QUERY, STATPANEL_MASK_CLEAR,
                                   STATPANEL_MASK_UPDATE, STATPANEL_DONE};

// Runs `action` once the running callback has polled the instrument `polls` times.
void afterPolls(InstrumentProxy& dmm, int polls, std::function<void()> action) {
    // Has no parent and lives on the heap, since it must outlast this function; it deletes itself
    // once it has fired its action.
    auto* timer = new QTimer;
    // An interval of 0 fires each time events are processed, which the polling callback has to do
    // between its polls.
    timer->setInterval(0);
    // The action is copied but the proxy is captured by reference, so the proxy must still exist
    // when the timer fires.
    QObject::connect(timer, &QTimer::timeout, [timer, &dmm, polls, action] {
        if (dmm.count("*STB?") < polls) return;
        // Stopped before the action runs, because the action clicks or closes windows and may
        // process events, which could fire the timer a second time.
        timer->stop();
        // A plain delete would destroy the timer in the middle of its own signal.
        timer->deleteLater();
        action();
    });
    timer->start();
}

}  // namespace

class StatusPanelTest : public PanelTest {
  protected:
    // Points to a proxy the fixture owns. It is null until openStatusPanel, or the test itself,
    // sets it.
    InstrumentProxy* dmm = nullptr;

    void openStatusPanel() {
        dmm = &watch("VXI0::24::INSTR");
        startPanel();
        op::click(panelHandle, PANEL_STATUS_BUTTON);
        ASSERT_TRUE(panelLoaded(statPanelHandle));
        // Drops the traffic of start-up and of opening the panel, so that each test counts from
        // zero.
        dmm->clearMessages();
    }
};

TEST_F(StatusPanelTest, OpensOverTheDimmedMainPanelAndDoneGoesBack) {
    openStatusPanel();
    EXPECT_TRUE(panelDimmed(panelHandle));
    // The main panel is dimmed as a whole, yet this one control must not be.
    EXPECT_FALSE(dimmed(panelHandle, PANEL_STATUS)) << "the start-up lamp stays readable";

    op::click(statPanelHandle, STATPANEL_DONE);

    EXPECT_FALSE(panelLoaded(statPanelHandle));
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_TRUE(dmm->messages().empty()) << "closing the status panel does not refresh";
}

// The window's close button (or the window manager's close key) is Done, also while polling.
TEST_F(StatusPanelTest, ClosingTheWindowIsDone) {
    openStatusPanel();
    op::closeWindow(statPanelHandle);
    EXPECT_FALSE(panelLoaded(statPanelHandle));
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_FALSE(dimmed(panelHandle, PANEL_STATUS));

    op::click(panelHandle, PANEL_STATUS_BUTTON);
    // A copy, so that the check after closing asks about the panel that was open, whatever closing
    // does to the global handle.
    const int statusPanel = statPanelHandle;
    // Scheduled before the click below, which returns only after the window is closed and polling
    // has ended.
    afterPolls(*dmm, 2, [statusPanel] { op::closeWindow(statusPanel); });
    op::click(statPanelHandle, STATPANEL_CONTINUOUS);
    EXPECT_FALSE(panelLoaded(statusPanel));
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_TRUE(popups().empty());
}

TEST_F(StatusPanelTest, ColoursEachBitBySetOrClear) {
    openStatusPanel();
    // 68 is 64 + 4, that is 0x44, so the lamps of bits 2 and 6 must be green and those of bits 4,
    // 5 and 7 red. The 33 for the event register is 32 + 1, bits 5 and 0.
    dmm->answer("*STB?", "+68\n");
    dmm->answer("*ESR?", "+33\n");

    op::click(statPanelHandle, STATPANEL_POLL);
    // The command error the event register flags is shown by its lamp, not in a box.
    EXPECT_TRUE(popups().empty());

    EXPECT_EQ(intValue(statPanelHandle, STATPANEL_STB), 0x44);
    const std::pair<int, int> statusByte[] = {{STATPANEL_STB_BIT2, kGreen},
                                              {STATPANEL_STB_BIT4, kRed},
                                              {STATPANEL_STB_BIT5, kRed},
                                              {STATPANEL_STB_BIT6, kGreen},
                                              {STATPANEL_STB_BIT7, kRed}};
    for (const auto& [lamp, colour] : statusByte)
        EXPECT_EQ(onColour(statPanelHandle, lamp), colour) << lamp;
    EXPECT_EQ(intValue(statPanelHandle, STATPANEL_ESR), 33);
    for (int bit = 0; bit < 8; ++bit) {
        // For bit 5, 33 >> 5 is 1 and the lamp is green; for bit 1, 33 >> 1 is 16, whose lowest
        // bit is 0, and it is red.
        const int expected = (33 >> bit) & 1 ? kGreen : kRed;
        // Relies on the eight lamps having consecutive control numbers in the order of their bits.
        EXPECT_EQ(onColour(statPanelHandle, STATPANEL_ESR_BIT0 + bit), expected)
            << "event bit " << bit;
    }
    screenshot(statPanelHandle, "app_status");
}

TEST_F(StatusPanelTest, WritesAndClearsTheMasksAndShowsTheOldestError) {
    openStatusPanel();
    op::typeAndConfirm(statPanelHandle, STATPANEL_SRE_MASK, "16");
    op::typeAndConfirm(statPanelHandle, STATPANEL_ESE_MASK, "60");
    op::typeAndConfirm(statPanelHandle, STATPANEL_OPER_MASK, "32");
    op::click(statPanelHandle, STATPANEL_MASK_UPDATE);
    EXPECT_TRUE(dmm->received("*SRE 16"));
    EXPECT_TRUE(dmm->received("*ESE 60"));
    EXPECT_TRUE(dmm->received("STAT:OPER:ENAB 32"));

    // Without this the messages of the update above would still be in the record when the zeros
    // are looked for.
    dmm->clearMessages();
    op::click(statPanelHandle, STATPANEL_MASK_CLEAR);
    EXPECT_TRUE(dmm->received("*SRE 0"));
    EXPECT_TRUE(dmm->received("*ESE 0"));
    EXPECT_TRUE(dmm->received("STAT:OPER:ENAB 0"));
    // Clearing must reset the fields too; otherwise the next update would write the old masks
    // back.
    for (int mask : {STATPANEL_SRE_MASK, STATPANEL_ESE_MASK, STATPANEL_OPER_MASK}) {
        EXPECT_EQ(intValue(statPanelHandle, mask), 0) << mask;
    }

    dmm->answer("SYST:ERR?\n", "-222,\"Data out of range\"\n");
    op::click(statPanelHandle, STATPANEL_ERROR_QUERY);
    // The expected text has a space after the comma that the reply lacks, so the reply is not
    // shown unchanged.
    EXPECT_EQ(textValue(statPanelHandle, STATPANEL_ERROR), "-222, \"Data out of range\"");
    EXPECT_TRUE(popups().empty());
}

TEST_F(StatusPanelTest, ContinuousPollingRunsUntilItsToggleIsSwitchedOff) {
    openStatusPanel();
    std::vector<bool> dimmedWhilePolling;
    // Capturing locals by reference works because the click below does not return while polling
    // runs, so they still exist when the action fires.
    afterPolls(*dmm, 3, [&] {
        for (int button : kCommandButtons)
            dimmedWhilePolling.push_back(dimmed(statPanelHandle, button));
        op::click(statPanelHandle, STATPANEL_CONTINUOUS);
    });

    // The click's callback polls until the toggle is switched off again.
    op::click(statPanelHandle, STATPANEL_CONTINUOUS);

    // Also fails if the action never ran, because the list would then be empty instead of holding
    // one true for each button.
    EXPECT_EQ(dimmedWhilePolling, std::vector<bool>(std::size(kCommandButtons), true));
    EXPECT_GE(dmm->count("*STB?"), 3);
    EXPECT_EQ(intValue(statPanelHandle, STATPANEL_CONTINUOUS), 0);
    for (int button : kCommandButtons) EXPECT_FALSE(dimmed(statPanelHandle, button)) << button;
    EXPECT_TRUE(popups().empty());
}

TEST_F(StatusPanelTest, ContinuousPollingEndsWhenQuittingTakesTheInstrumentsAway) {
    openStatusPanel();
    // Closes the main window, not the status panel, so the instrument table disappears while the
    // polling callback is still running.
    afterPolls(*dmm, 2, [] { op::closeWindow(panelHandle); });

    // That this click returns at all shows that the loop noticed the missing instruments and
    // ended.
    op::click(statPanelHandle, STATPANEL_CONTINUOUS);

    EXPECT_EQ(uutList, nullptr);
    EXPECT_TRUE(rxui::takeQuitRequest(nullptr));
    EXPECT_GE(dmm->count("*STB?"), 2);
    EXPECT_TRUE(popups().empty());
}

TEST_F(StatusPanelTest, TheMaskFieldsOpenAtTheInstrumentsMasksSoWritingOneKeepsTheOthers) {
    dmm = &watch("VXI0::24::INSTR");
    startPanel();
    // Set between start-up and opening the panel, so the fields can show these values only if
    // opening reads them from the instrument.
    dmm->sendToInstrument("*SRE 32;*ESE 60;:STAT:OPER:ENAB 16\n");
    op::click(panelHandle, PANEL_STATUS_BUTTON);
    ASSERT_TRUE(panelLoaded(statPanelHandle));
    EXPECT_EQ(intValue(statPanelHandle, STATPANEL_SRE_MASK), 32);
    EXPECT_EQ(intValue(statPanelHandle, STATPANEL_ESE_MASK), 60);
    EXPECT_EQ(intValue(statPanelHandle, STATPANEL_OPER_MASK), 16);

    // Just one field is changed, but the update concerns all three masks. Had the others opened at
    // 0, it would have overwritten the 60 and the 16.
    op::typeAndConfirm(statPanelHandle, STATPANEL_SRE_MASK, "48");
    op::click(statPanelHandle, STATPANEL_MASK_UPDATE);

    // Asks the instrument itself, so the checks cover the masks in force and not merely what the
    // panel sent or shows.
    EXPECT_EQ(dmm->askInstrument("*SRE?"), "48");
    EXPECT_EQ(dmm->askInstrument("*ESE?"), "60");
    EXPECT_EQ(dmm->askInstrument("STAT:OPER:ENAB?"), "16");
    EXPECT_TRUE(popups().empty());
}
