// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Pictures of every panel of the operator's controls as an operator sees them, in
// <build>/screenshots: the main panel with each calculate function, during an acquisition and
// with the trend and histogram of a continuous run under the limit test, the trigger, sample,
// calibration and linear calibration panels. These also run under a real X server with a window
// manager at two screen sizes (rxpanel_screenshots_xvfb).
#include <QTabWidget>
#include <rxui_testing.h>

#include <Rxpanel.h>
#include <userint.h>

#include "calibration_panel.h"
#include "instrument_table.h"
#include "linear_calibration_panel.h"
#include "operator_fixture.h"
#include "sample_panel.h"
#include "startup.h"
#include "trigger_panel.h"

namespace {

// Must match the rx4160 entry of kSystem below, since start() watches the instrument under this
// address.
constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 volt_dc=1.234567 seed=7 time_scale=10\n";

}  // namespace

class ScreenshotTest : public OperatorTest {
  protected:
    // Filled by start(), or by the test that sets up its own system; null until then. It points at
    // an object the fixture hands out by reference, so nothing here deletes it.
    InstrumentProxy* dmm = nullptr;

    // The system is described first, then watched, and the panel is started last. A failed ASSERT
    // leaves this helper alone, not the test that called it.
    void start() {
        useSystem(kSystem);
        dmm = &watch(kDmm);
        startPanel();
        ASSERT_TRUE(popups().empty());
    }
};

// Calculation and math are switched on once, then the loop goes through the functions on the same
// panel.
TEST_F(ScreenshotTest, MainPanelWithEachCalculateFunction) {
    start();
    setSwitch(panelHandle, PANEL_CALC_STATE, true);
    setSwitch(panelHandle, PANEL_MATH, true);
    // Pairs a calculate function with controls that must be visible once it is chosen, so a
    // picture of the wrong layout also fails the test.
    const struct {
        int function;
        const char* name;
        std::vector<int> shown;
    } functions[] = {
        {kprx4160_CALC_FUNC_AVER, "operator_main_calc_average", {PANEL_AVERAGE, PANEL_AVG_COUNT}},
        {kprx4160_CALC_FUNC_LIM, "operator_main_calc_limit", {PANEL_UPPER_LIMIT, PANEL_LOWER_FAIL}},
        {kprx4160_CALC_FUNC_NULL, "operator_main_calc_null", {PANEL_NULL_OFFSET, PANEL_NULL_LAST}}};
    for (const auto& f : functions) {
        SCOPED_TRACE(f.name);
        op::chooseItem(panelHandle, PANEL_CALC_FUNC, f.function);
        // Acquiring after the choice puts a reading taken under that function into the picture.
        op::click(panelHandle, PANEL_ACQUIRE);
        EXPECT_TRUE(popups().empty());
        for (int control : f.shown) EXPECT_TRUE(visible(panelHandle, control)) << control;
        screenshot(panelHandle, f.name);
    }
}

TEST_F(ScreenshotTest, MainPanelDuringAnAcquisition) {
    start();
    // Sent to the instrument directly, not through a control of the panel; the unit is then chosen
    // again before the run starts.
    dmm->sendToInstrument("SAMP:COUN 8\n");
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    setSwitch(panelHandle, PANEL_CONTINUOUS, true);
    // The script below counts messages, so those from the set-up must be gone before the run
    // begins.
    dmm->clearMessages();

    EventScript script;
    // One fetch and a second INIT mean that the first cycle has delivered its readings and the
    // next is under way. The action must also switch the continuous mode off, or the run would go
    // on.
    script.when([&] { return dmm->count("FETC?\n") >= 1 && dmm->count("INIT:IMM\n") >= 2; },
                [] {
                    EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Abort");
                    screenshot(panelHandle, "operator_main_acquiring");
                    setSwitch(panelHandle, PANEL_CONTINUOUS, false);
                });
    op::click(panelHandle, PANEL_ACQUIRE);
    // If the condition were never met, the label check and the picture would be skipped silently;
    // this line makes that a failure.
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
}

// Several cycles of a continuous run of 60 readings each, with the limit test on: the meter, the
// trend with the limits and the failures, the histogram with the statistics.
TEST_F(ScreenshotTest, TheReadingTabsAfterAContinuousRun) {
    useSystem(
        "VXI0::0::INSTR controller slot=0\n"
        "VXI0::24::INSTR rx4160 slot=2 volt_dc=1.25 noise=500 seed=5 time_scale=10\n");
    dmm = &watch(kDmm);
    startPanel();
    for (const char* setting : {"SAMP:COUN 60\n", "CALC:FUNC LIM\n", "CALC:LIM:UPP 1.2555\n",
                                "CALC:LIM:LOW 1.2445\n", "CALC:STAT ON\n"})
        dmm->sendToInstrument(setting);
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    setSwitch(panelHandle, PANEL_CONTINUOUS, true);
    dmm->clearMessages();
    EventScript script;
    // Five fetches of 60 readings give the 300 points expected of the trend below; a further cycle
    // may add more, hence the check for at least that number.
    script.when([&] { return dmm->count("FETC?\n") >= 5; },
                [] { setSwitch(panelHandle, PANEL_CONTINUOUS, false); });
    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_TRUE(script.finished());
    ASSERT_TRUE(popups().empty());

    int points = 0;
    // No arrays are passed, because the number of points is all the test needs.
    GetGraphPoints(panelHandle, PANEL_TREND, VAL_GRAPH_TRACE, nullptr, nullptr, 0, &points);
    EXPECT_GE(points, 300);
    int marks = 0;
    GetGraphPoints(panelHandle, PANEL_TREND, VAL_GRAPH_MARKS, nullptr, nullptr, 0, &marks);
    EXPECT_GT(marks, 0) << "noise of 5 mV crosses limits 5.5 mV away";
    int limits = 0;
    double lower = 0.0;
    double upper = 0.0;
    GetGraphLimits(panelHandle, PANEL_HISTOGRAM, &limits, &lower, &upper);
    EXPECT_EQ(limits, 1);
    // rfind with position 0 is a test for a prefix: with 300 points in the trend the statistics
    // must begin with "Count 300", so both views cover the same readings.
    EXPECT_EQ(textValue(panelHandle, PANEL_STATISTICS).rfind("Count " + std::to_string(points), 0),
              0u);

    auto* tabs = rxui::panelWindow(panelHandle)->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // The names follow the order of the tabs and are indexed by it, so a tab added to the panel
    // needs its name here.
    const char* names[] = {"operator_main_meter", "operator_main_trend_limits",
                           "operator_main_histogram"};
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        screenshot(panelHandle, names[tab]);
    }
    tabs->setCurrentIndex(0);
}

TEST_F(ScreenshotTest, TriggerAndSamplePanels) {
    start();
    op::chooseMenuItem(MENUBAR_TRIGGER);
    // With an external source the slope and buffer controls are visible, so the picture includes
    // them.
    op::chooseItem(trigPanelHandle, TRIGPANEL_SOURCE, kprx4160_TRIG_SOUR_EXT);
    setSwitch(trigPanelHandle, TRIGPANEL_TTLT2, true);
    EXPECT_TRUE(popups().empty());
    screenshot(trigPanelHandle, "operator_trigger");
    op::closeWindow(trigPanelHandle);

    op::chooseMenuItem(MENUBAR_SAMPLE);
    // Switching the source away from immediate sampling brings the timer into view.
    setSwitch(sampPanelHandle, SAMPPANEL_SOURCE, true);
    EXPECT_TRUE(popups().empty());
    screenshot(sampPanelHandle, "operator_sample");
}

TEST_F(ScreenshotTest, CalibrationPanels) {
    start();
    op::chooseMenuItem(MENUBAR_CAL);
    EXPECT_TRUE(popups().empty());
    screenshot(calPanelHandle, "operator_calibration");

    op::chooseMenuItem(MENUBAR_CAL_LIN);
    // An acquisition is made first, so the picture shows the panel after use; the calibration
    // panel is still open beneath.
    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    screenshot(calLinPanelHandle, "operator_linear_calibration");
}
