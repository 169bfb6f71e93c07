// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Pictures of every panel of the operator's controls as an operator sees them, in
// <build>/screenshots: the main panel with each calculate function and during an acquisition,
// the trigger, sample, calibration and linear calibration panels.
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

constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 volt_dc=1.234567 seed=7 time_scale=10\n";

}  // namespace

class ScreenshotTest : public OperatorTest {
  protected:
    InstrumentProxy* dmm = nullptr;

    void start() {
        useSystem(kSystem);
        dmm = &watch(kDmm);
        startPanel();
        ASSERT_TRUE(popups().empty());
    }
};

TEST_F(ScreenshotTest, MainPanelWithEachCalculateFunction) {
    start();
    setSwitch(panelHandle, PANEL_CALC_STATE, true);
    setSwitch(panelHandle, PANEL_MATH, true);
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
        op::click(panelHandle, PANEL_ACQUIRE);
        EXPECT_TRUE(popups().empty());
        for (int control : f.shown) EXPECT_TRUE(visible(panelHandle, control)) << control;
        screenshot(panelHandle, f.name);
    }
}

TEST_F(ScreenshotTest, MainPanelDuringAnAcquisition) {
    start();
    dmm->sendToInstrument("SAMP:COUN 8\n");
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    setSwitch(panelHandle, PANEL_CONTINUOUS, true);
    dmm->clearMessages();

    EventScript script;
    script.when([&] { return dmm->count("FETC?\n") >= 1 && dmm->count("INIT:IMM\n") >= 2; },
                [] {
                    EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Abort");
                    screenshot(panelHandle, "operator_main_acquiring");
                    setSwitch(panelHandle, PANEL_CONTINUOUS, false);
                });
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
}

TEST_F(ScreenshotTest, TriggerAndSamplePanels) {
    start();
    op::chooseMenuItem(MENUBAR_TRIGGER);
    op::chooseItem(trigPanelHandle, TRIGPANEL_SOURCE, kprx4160_TRIG_SOUR_EXT);
    setSwitch(trigPanelHandle, TRIGPANEL_TTLT2, true);
    EXPECT_TRUE(popups().empty());
    screenshot(trigPanelHandle, "operator_trigger");
    op::closeWindow(trigPanelHandle);

    op::chooseMenuItem(MENUBAR_SAMPLE);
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
    op::click(calLinPanelHandle, CALLINPANEL_ACQUIRE);
    EXPECT_TRUE(popups().empty());
    screenshot(calLinPanelHandle, "operator_linear_calibration");
}
