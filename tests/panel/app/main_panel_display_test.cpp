// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The main panel drawn from the instrument: the range ring of each function, and which controls
// show for the function, the math state and the calculate function.
#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "panel_fixture.h"
#include "startup.h"

namespace {

// Checks that the main panel follows settings changed without its knowledge. The tests send them
// straight to the simulated instrument, then choose the instrument again in PANEL_UUT, which makes
// the panel read the configuration back and redraw. The first test walks a table of cases for the
// range ring and the visible controls; the second checks the range value and the zero reading
// scaled by it.
const std::vector<std::string> kVoltageRanges = {"300V", "100V",  "10V",
                                                 "1V",   "100mV", "Auto Range"};
// The labels are compared in order, largest range first and Auto Range last, so a reordered ring
// fails too.
const std::vector<std::string> kCurrentRanges = {"1A", "100mA", "10mA", "Auto Range"};
const std::vector<std::string> kResistanceRanges = {"20M Ohm", "2M Ohm",  "200K Ohm", "20K Ohm",
                                                    "2K Ohm",  "200 Ohm", "20 Ohm",   "Auto Range"};

// The controls of a group appear and vanish together, so the cases name groups rather than single
// controls.
const std::vector<int> kZeroGroup = {PANEL_CAL_ZERO, PANEL_ZERO_VALUE, PANEL_ZERO_VOLTS};
const std::vector<int> kMathGroup = {PANEL_MATH_FACTOR, PANEL_MATH_OFFSET, PANEL_MATH_FACTOR_LAST,
                                     PANEL_MATH_OFFSET_LAST};
const std::vector<int> kAverageGroup = {PANEL_AVG_COUNT, PANEL_MAXIMUM, PANEL_AVERAGE,
                                        PANEL_MINIMUM};
const std::vector<int> kNullGroup = {PANEL_NULL_OFFSET, PANEL_NULL_LAST};
const std::vector<int> kLimitGroup = {PANEL_UPPER_LIMIT, PANEL_LOWER_LIMIT, PANEL_UPPER_TTLT,
                                      PANEL_LOWER_TTLT,  PANEL_LOWER_FAIL,  PANEL_UPPER_FAIL,
                                      PANEL_UPPER_LAST,  PANEL_LOWER_LAST};

// Appends the groups in the order given, so a braced single control such as {PANEL_CALC_FUNC} can
// stand beside a named group. Duplicates are kept; they would only repeat a check.
std::vector<int> join(std::initializer_list<std::vector<int>> groups) {
    std::vector<int> all;
    for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
    return all;
}

// A control in neither list is not checked: the DC volts case, for one, says nothing about the
// math group.
struct DisplayCase {
    const char* name;
    std::vector<std::string> settings;  // sent to the instrument before the redraw
    std::vector<std::string> rangeItems;
    std::vector<int> shown;
    std::vector<int> hidden;
};

// The order matters, since the instrument is not reset between cases. FUNC:CURR:AC in the third
// case is why all later ones expect current ranges, and CALC:STAT 1 from the limit case stays on
// through average and null until the last case turns it off.
const DisplayCase kDisplayCases[] = {
    {"DC volts: voltage ranges and the zero group",
     {"FUNC:VOLT:DC\n"},
     kVoltageRanges,
     kZeroGroup,
     {PANEL_BANDWIDTH}},
    {"resistance: resistance ranges and no zero group",
     {"FUNC:RES\n"},
     kResistanceRanges,
     {},
     join({kZeroGroup, {PANEL_BANDWIDTH}})},
    {"AC current: current ranges and the bandwidth",
     {"FUNC:CURR:AC\n"},
     kCurrentRanges,
     {PANEL_BANDWIDTH},
     kZeroGroup},
    {"math on shows its factor and offset", {"MATH 1\n"}, kCurrentRanges, kMathGroup, {}},
    {"math off hides them", {"MATH 0\n"}, kCurrentRanges, {}, kMathGroup},
    {"calculate limit shows the limit group only",
     {"CALC:FUNC LIM\n", "CALC:STAT 1\n"},
     kCurrentRanges,
     join({{PANEL_CALC_FUNC}, kLimitGroup}),
     join({kAverageGroup, kNullGroup})},
    {"calculate average shows the average group only",
     {"CALC:FUNC AVER\n"},
     kCurrentRanges,
     join({{PANEL_CALC_FUNC}, kAverageGroup}),
     join({kNullGroup, kLimitGroup})},
    {"calculate null shows the null group only",
     {"CALC:FUNC NULL\n"},
     kCurrentRanges,
     join({{PANEL_CALC_FUNC}, kNullGroup}),
     join({kAverageGroup, kLimitGroup})},
    {"calculate off hides the function and every group",
     {"CALC:STAT 0\n"},
     kCurrentRanges,
     {},
     join({{PANEL_CALC_FUNC}, kAverageGroup, kNullGroup, kLimitGroup})},
};

}  // namespace

using MainPanelDisplayTest = PanelTest;

TEST_F(MainPanelDisplayTest, ShowsTheControlsOfThePresentSettings) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    for (const DisplayCase& c : kDisplayCases) {
        SCOPED_TRACE(c.name);
        for (const std::string& setting : c.settings) dmm.sendToInstrument(setting);

        // Item 0 is already current; choosing it again is what triggers the redraw.
        op::chooseItem(panelHandle, PANEL_UUT, 0);

        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(itemLabels(panelHandle, PANEL_RANGE), c.rangeItems);
        // Compared with the refreshed record, so the control and the table must agree.
        EXPECT_EQ(intValue(panelHandle, PANEL_FUNCTION), uutList[0].function);
        for (int control : c.shown)
            EXPECT_TRUE(visible(panelHandle, control)) << "control " << control;
        for (int control : c.hidden)
            EXPECT_FALSE(visible(panelHandle, control)) << "control " << control;
        // The calculate switch stays visible in every case, even while the calculate function
        // itself is hidden.
        EXPECT_TRUE(visible(panelHandle, PANEL_CALC_STATE));
    }
}

TEST_F(MainPanelDisplayTest, ShowsAutoRangeOrTheRangeAndTheZeroScaledByIt) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    startPanel();
    // The same 2000 counts give 0.0006 V on the 1 V range (2000 * 3e-07) and 0.15 V on the 300 V
    // range (2000 * 7.5e-05), so a scale that ignores the range fails.
    const struct {
        const char* range;
        double voltsPerCount;
    } cases[] = {{"1", 3e-07}, {"300", 7.5e-05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        dmm.sendToInstrument(std::string("VOLT:RANG ") + c.range + "\n");
        // The answer is keyed by the exact query, range included. A query naming another range
        // would go to the instrument and not get the 2000 counts.
        dmm.answer(std::string("CAL:ZERO? ") + c.range + "\n", "+2.0E+03\n");

        op::chooseItem(panelHandle, PANEL_UUT, 0);

        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(doubleValue(panelHandle, PANEL_RANGE), std::stod(c.range));
        EXPECT_EQ(doubleValue(panelHandle, PANEL_ZERO_VALUE), 2000.0);
        // The product is rounded, so it is compared within a few units in the last place; 2000
        // itself is exact and needs no tolerance.
        EXPECT_DOUBLE_EQ(doubleValue(panelHandle, PANEL_ZERO_VOLTS), 2000.0 * c.voltsPerCount);
    }

    dmm.sendToInstrument("VOLT:RANG:AUTO ON\n");
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    EXPECT_EQ(uutList[0].autoRange, 1);
    // The ring shows -1 for Auto Range, not the 300 set by the last case.
    EXPECT_EQ(doubleValue(panelHandle, PANEL_RANGE), -1.0);
}
