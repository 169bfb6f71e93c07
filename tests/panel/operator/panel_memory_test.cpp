// Copyright the RX4160A project contributors; licensed under the MIT licence.
// What the panel remembers between runs (in the tests' scratch settings directory): the names
// last opened, offered again in the selection panel, the main window's size, and the plot
// settings, restored after a restart.
#include <QApplication>
#include <QWidget>
#include <rxui_testing.h>

#include <Initialize.h>
#include <Rxpanel.h>
#include <userint.h>

#include "connection.h"
#include "instrument_table.h"
#include "operator_fixture.h"
#include "panel_memory.h"
#include "reading_history.h"
#include "sample_panel.h"
#include "secondary_panel.h"
#include "startup.h"
#include "traffic_console.h"
#include "trigger_panel.h"
#include "utility_commands.h"

namespace {

// Two multimeters let the tests tell the order of the remembered names; without noise the readings
// add nothing of their own.
constexpr const char* kTwoMultimeters =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 time_scale=10\n"
    "VXI0::32::INSTR rx4160 slot=3 noise=0 time_scale=10\n";

}  // namespace

// Each test plays two or more runs of the program within one process, with the stored settings as
// the link between them.
class PanelMemoryTest : public OperatorTest {
  protected:
    // Blanks each stored key these tests touch, since settings written by one test would otherwise
    // be read by the next one's startPanel().
    void SetUp() override {
        OperatorTest::SetUp();
        for (const char* key :
             {"recent/resources", "windows/main", "plot/against", "plot/points", "plot/autoscale",
              "plot/ymin", "plot/ymax", "panels/trigger", "panels/sample", "panels/calibration",
              "panels/linear_calibration", "panels/direct_io", "panels/traffic", "panels/status"})
            SetSettingText(key, "");
    }

    // Plays the end of one process and the start of the next. The stored settings are left alone,
    // so whatever comes back afterwards came from them.
    void restart() {
        op::closeWindow(panelHandle);
        // Closing the main window must ask for a quit; taking the request here also keeps it from
        // reaching the next run.
        ASSERT_TRUE(rxui::takeQuitRequest(nullptr));
        DiscardPanel(panelHandle);
        // A new process starts with none of the last run's panels.
        discardSecondaryPanels();
        // The traffic console is discarded separately, and its handle zeroed so that the new run
        // does not take it for a loaded panel.
        if (trafficPanelHandle > 0) DiscardPanel(trafficPanelHandle);
        trafficPanelHandle = 0;
        startPanel();
    }

    // A loaded panel can be hidden, so both are asked. The handle is checked first, and a failed
    // attribute call counts as not shown.
    static bool shown(int panel) {
        int visible = 0;
        return panelLoaded(panel) && GetPanelAttribute(panel, ATTR_VISIBLE, &visible) >= 0 &&
               visible != 0;
    }
};

TEST_F(PanelMemoryTest, TheLastNamesTheWindowAndThePlotSettingsComeBackAfterARestart) {
    useSystem(kTwoMultimeters);
    startPanel();
    // Three openings of two names leave two entries: the repeated name moves to the front instead
    // of being listed twice.
    for (const char* name : {"VXI0::32::INSTR", "VXI0::24::INSTR", "VXI0::32::INSTR"}) {
        op::chooseMenuItem(MENUBAR_CLOSE);
        openTyped(name);
    }
    EXPECT_EQ(recentResources(), (std::vector<std::string>{"VXI0::32::INSTR", "VXI0::24::INSTR"}));

    op::typeAndConfirm(panelHandle, PANEL_PLOT_POINTS, "500");
    op::chooseItem(panelHandle, PANEL_PLOT_X, 1);
    // Autoscale goes off before the limits are typed, as they belong to the manual scale.
    setSwitch(panelHandle, PANEL_PLOT_AUTO, false);
    op::typeAndConfirm(panelHandle, PANEL_PLOT_YMIN, "-1.5");
    op::typeAndConfirm(panelHandle, PANEL_PLOT_YMAX, "2.5");
    QWidget* window = rxui::panelWindow(panelHandle);
    // Sized relative to the current window, so a restart that merely gave the default size would
    // fail the comparison.
    const QSize size = window->size() + QSize(40, 30);
    window->resize(size);
    // Lets the resize take effect before the window is closed.
    QApplication::processEvents();
    ASSERT_TRUE(popups().empty());

    restart();
    EXPECT_EQ(intValue(panelHandle, PANEL_PLOT_POINTS), 500);
    EXPECT_EQ(intValue(panelHandle, PANEL_PLOT_X), 1);
    EXPECT_EQ(intValue(panelHandle, PANEL_PLOT_AUTO), 0);
    EXPECT_FALSE(dimmed(panelHandle, PANEL_PLOT_YMIN)) << "a manual scale can be entered";
    EXPECT_DOUBLE_EQ(doubleValue(panelHandle, PANEL_PLOT_YMIN), -1.5);
    EXPECT_DOUBLE_EQ(doubleValue(panelHandle, PANEL_PLOT_YMAX), 2.5);
    EXPECT_EQ(rxui::panelWindow(panelHandle)->size(), size);
    // The restored number must reach the instrument's history too, not just the control on the
    // panel.
    EXPECT_EQ(historyOf(uutList[0].rsrcName).length(), 500);

    op::chooseMenuItem(MENUBAR_CLOSE);
    op::chooseMenuItem(MENUBAR_INIT_SELECT);
    ASSERT_TRUE(panelLoaded(initPanelHandle));
    EXPECT_EQ(itemLabels(initPanelHandle, INITPANEL_RECENT),
              (std::vector<std::string>{"VXI0::32::INSTR", "VXI0::24::INSTR"}));
    // Index 1 is the second name, so the test does not pass by taking the most recent one.
    op::chooseItem(initPanelHandle, INITPANEL_RECENT, 1);
    EXPECT_EQ(textValue(initPanelHandle, INITPANEL_TYPED_NAME), "VXI0::24::INSTR");
    op::click(initPanelHandle, INITPANEL_OPEN);
    EXPECT_TRUE(popups().empty());
    ASSERT_EQ(numUUT, 1);
    EXPECT_STREQ(uutList[0].rsrcName, "VXI0::24::INSTR");
    // Puts the default length back, so that 500 is not left for a later test.
    op::typeAndConfirm(panelHandle, PANEL_PLOT_POINTS, std::to_string(kDefaultHistoryLength));
}

// The bad values are stored before startPanel(), which reads them. Each falls back to its default
// without a popup, and the blank lines around the one good name yield no entries.
TEST_F(PanelMemoryTest, KeptValuesThatMakeNoSenseAreLeftOut) {
    SetSettingText("plot/points", "many");
    SetSettingText("plot/ymin", "1e999x");
    SetSettingText("windows/main", "not a geometry");
    SetSettingText("recent/resources", "\n\nVXI0::24::INSTR\n");
    useSystem(kTwoMultimeters);
    startPanel();
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(intValue(panelHandle, PANEL_PLOT_POINTS), kDefaultHistoryLength);
    EXPECT_DOUBLE_EQ(doubleValue(panelHandle, PANEL_PLOT_YMIN), 0.0);
    EXPECT_EQ(recentResources(), std::vector<std::string>{"VXI0::24::INSTR"});
}

// Covers both directions: panels open at quit return, and panels closed before it do not.
TEST_F(PanelMemoryTest, ThePanelsOpenAtQuitAreOpenAgainAfterARestart) {
    useSystem(kTwoMultimeters);
    startPanel();
    ASSERT_EQ(numUUT, 1);
    // The trigger panel dims the main one, menu and all.
    op::chooseMenuItem(MENUBAR_TRAFFIC);
    op::chooseMenuItem(MENUBAR_TRIGGER);
    ASSERT_TRUE(shown(trigPanelHandle));
    ASSERT_TRUE(shown(trafficPanelHandle));

    restart();
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(shown(trigPanelHandle)) << "the trigger panel is back";
    EXPECT_TRUE(shown(trafficPanelHandle)) << "the traffic console is back";
    // Panels that were not open in the last run must not even be loaded.
    EXPECT_FALSE(panelLoaded(sampPanelHandle));
    EXPECT_FALSE(panelLoaded(dioPanelHandle));

    // Closed before the next quit, they stay closed.
    op::closeWindow(trigPanelHandle);
    op::closeWindow(trafficPanelHandle);
    restart();
    EXPECT_FALSE(panelLoaded(trigPanelHandle));
    // Asks only that the console is not visible, so one that is loaded but hidden passes; the
    // trigger panel must be unloaded.
    EXPECT_FALSE(shown(trafficPanelHandle));
}
