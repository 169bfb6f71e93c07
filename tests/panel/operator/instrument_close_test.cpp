// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Closing the instruments while panels beside the main one are open, or while readings are
// taken: the panels go with the instruments, the main panel keeps its no-instrument look whatever
// is pressed next, and the instrument is left at rest.
#include <Rxpanel.h>
#include <userint.h>

#include <algorithm>
#include <functional>

#include "acquisition.h"
#include "calibration_panel.h"
#include "connection.h"
#include "instrument_table.h"
#include "linear_calibration_panel.h"
#include "main_menu.h"
#include "main_panel_display.h"
#include "operator_fixture.h"
#include "sample_panel.h"
#include "startup.h"
#include "status_panel.h"
#include "trigger_panel.h"
#include "utility_commands.h"

namespace {

constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kManualClockSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 clock=manual\n";

// The Close item as the menu runs it. The panels that dim the main one will dim its menu bar
// too; the close must still leave everything consistent when it comes while they are open.
void closeInstruments() {
    InstrumentClose(GetPanelMenuBar(panelHandle), MENUBAR_CLOSE, nullptr, panelHandle);
}

}  // namespace

using InstrumentCloseTest = OperatorTest;

TEST_F(InstrumentCloseTest, PanelsBesideTheMainOneCloseWithTheInstrumentsAndNothingUndimsIt) {
    const struct {
        const char* name;
        std::function<void()> open;
        int* handle;
    } cases[] = {
        {"status", [] { op::click(panelHandle, PANEL_STATUS_BUTTON); }, &statPanelHandle},
        {"direct I/O", [] { op::chooseMenuItem(MENUBAR_DIRECT_IO); }, &dioPanelHandle},
        {"trigger", [] { op::chooseMenuItem(MENUBAR_TRIGGER); }, &trigPanelHandle},
        {"sample", [] { op::chooseMenuItem(MENUBAR_SAMPLE); }, &sampPanelHandle},
        {"calibration", [] { op::chooseMenuItem(MENUBAR_CAL); }, &calPanelHandle},
        {"linear calibration", [] { op::chooseMenuItem(MENUBAR_CAL_LIN); }, &calLinPanelHandle},
    };
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (numUUT == 0) openTyped(kDmm);
        c.open();
        const int panel = *c.handle;
        ASSERT_TRUE(panelLoaded(panel));
        ASSERT_TRUE(popups().empty());

        closeInstruments();
        dmm.clearMessages();

        EXPECT_FALSE(panelLoaded(panel))
            << "no panel is left to show or change a closed instrument";
        EXPECT_TRUE(panelDimmed(panelHandle));
        EXPECT_NE(windowTitle(panelHandle).find("no instrument"), std::string::npos);
        EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 0);

        // What would undim it or run it, with no instrument open, leaves it as it is.
        updatePanel(1);
        acqData(panelHandle, PANEL_ACQUIRE, EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_TRUE(panelDimmed(panelHandle));
        EXPECT_EQ(intValue(panelHandle, PANEL_ARM_LED), 0);
        EXPECT_EQ(intValue(panelHandle, PANEL_TRIG_LED), 0);
        EXPECT_EQ(intValue(panelHandle, PANEL_MEAS_LED), 0);
        EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Run");
        EXPECT_TRUE(popups().empty());
        EXPECT_TRUE(dmm.messages().empty());
    }
}

TEST_F(InstrumentCloseTest, ClosingDuringAnAcquisitionAbortsTheMeasurementFirst) {
    useSystem(kManualClockSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    dmm.sendToInstrument("TRIG:SOUR BUS\n");
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    dmm.clearMessages();

    // The clock stands still, so the instrument waits in its measurement until it is told.
    EventScript script;
    script.when([&] { return dmm.count("STAT:OPER:COND?") >= 3; },
                [] { op::chooseMenuItem(MENUBAR_CLOSE); });
    op::click(panelHandle, PANEL_ACQUIRE);

    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
    const auto sent = dmm.messages();
    const auto abort = std::find(sent.begin(), sent.end(), "ABOR\n");
    ASSERT_NE(abort, sent.end()) << "the meter is not left initiated";
    EXPECT_EQ(numUUT, 0);
    EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Run");
}

TEST_F(InstrumentCloseTest, TheStartUpLampGoesOutOnceAnInstrumentIsOpen) {
    useSystem("VXI0::0::INSTR controller slot=0\n");
    startPanel();
    popups();
    ASSERT_EQ(intValue(panelHandle, PANEL_STATUS), 1);
    ASSERT_EQ(intValue(panelHandle, PANEL_CONNECTED), 0);

    useSystem("VXI0::0::INSTR controller slot=0\nVXI0::24::INSTR rx4160 slot=2\n");
    op::chooseMenuItem(MENUBAR_INIT_FIRST);

    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(intValue(panelHandle, PANEL_CONNECTED), 1);
    EXPECT_EQ(intValue(panelHandle, PANEL_STATUS), 0) << "red next to a green Connected";
}
