// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "main_panel_display.h"

#include <cstdio>

#include <Rxpanel.h>
#include <userint.h>
#include <visa.h>

#include "acquisition.h"
#include "instrument_table.h"
#include "reading_views.h"
#include "startup.h"

// Draws the main panel from the current instrument record. updatePanel first decides between the
// live and the dimmed look, sets menus and title to match, then draws the settings, the reading
// views and the calculation group; updateCalcDisplay can also be called alone to redraw that last
// group. The code here sends no driver command itself, so the record must be up to date before
// either is called. The menu bar handle is fetched again on each updatePanel, before the menu
// helpers use it.
int menuBarHandle = 0;

namespace {

constexpr int kInitializationItems[] = {MENUBAR_INIT_FIRST, MENUBAR_INIT_SELECT, MENUBAR_INIT_ALL};
constexpr int kInstrumentItems[] = {
    MENUBAR_CLOSE,     MENUBAR_RESET,   MENUBAR_SELF_TEST, MENUBAR_ERROR, MENUBAR_REVISIONS,
    MENUBAR_DIRECT_IO, MENUBAR_TRIGGER, MENUBAR_SAMPLE,    MENUBAR_CAL,   MENUBAR_CAL_LIN};

// Stands for auto range in the range ring; no real range is negative, so it cannot clash with one.
constexpr double kAutoRangeValue = -1.0;

// The window title says which instrument the live panel shows, and that the dimmed one shows none.
constexpr const char* kTitle = "RX4160A Multimeter";
constexpr const char* kNoInstrument = "no instrument";

struct RangeItem {
    const char* label;
    double value;
};

// The ring selects an item by its value, so these numbers must equal the ranges the record can
// hold.
constexpr RangeItem kVoltageRanges[] = {{"300V", 300.0}, {"100V", 100.0},
                                        {"10V", 10.0},   {"1V", 1.0},
                                        {"100mV", 0.1},  {"Auto Range", kAutoRangeValue}};
constexpr RangeItem kCurrentRanges[] = {
    {"1A", 1.0}, {"100mA", 0.1}, {"10mA", 0.01}, {"Auto Range", kAutoRangeValue}};
constexpr RangeItem kResistanceRanges[] = {
    {"20M Ohm", 20000000.0}, {"2M Ohm", 2000000.0},
    {"200K Ohm", 200000.0},  {"20K Ohm", 20000.0},
    {"2K Ohm", 2000.0},      {"200 Ohm", 200.0},
    {"20 Ohm", 20.0},        {"Auto Range", kAutoRangeValue}};

struct RangeList {
    const RangeItem* items;
    int count;
};

// Takes the length from the array type, so a list's count follows when items are added or removed.
template <int N>
constexpr RangeList rangeList(const RangeItem (&items)[N]) {
    return {items, N};
}

// Indexed by the measurement function.
constexpr RangeList kRangeLists[] = {rangeList(kResistanceRanges), rangeList(kResistanceRanges),
                                     rangeList(kVoltageRanges),    rangeList(kVoltageRanges),
                                     rangeList(kCurrentRanges),    rangeList(kCurrentRanges)};

// A DC-voltage zero value is in counts of the range; volts per count, by range.
struct ZeroScale {
    // An exclusive lower bound set below the nominal range, so that a range reported slightly off
    // still matches: 100 is above 90 but not above 200.
    double aboveRange;
    double voltsPerCount;
};
// Must run from the largest bound to the smallest, because the first match wins. Range 10 fails
// 200 and 90 and passes 9, so a zero value of 500 counts gives 500 * 3e-06 = 0.0015 V.
constexpr ZeroScale kZeroScales[] = {
    {200, 7.5e-05}, {90, 3e-05}, {9, 3e-06}, {0.9, 3e-07}, {0.09, 3e-08}};

// Single-bit masks for regQuesCondition: bit 11 here and bit 12 for the upper limit.
constexpr int kQuesLowerLimitFail = 2048;
constexpr int kQuesUpperLimitFail = 4096;

constexpr int kAverageGroup[] = {PANEL_AVG_COUNT, PANEL_MAXIMUM, PANEL_AVERAGE, PANEL_MINIMUM};
constexpr int kNullGroup[] = {PANEL_NULL_OFFSET, PANEL_NULL_LAST};
constexpr int kLimitGroup[] = {PANEL_UPPER_LIMIT, PANEL_LOWER_LIMIT, PANEL_UPPER_TTLT,
                               PANEL_LOWER_TTLT,  PANEL_LOWER_FAIL,  PANEL_UPPER_FAIL,
                               PANEL_UPPER_LAST,  PANEL_LOWER_LAST};
constexpr int kMathControls[] = {PANEL_MATH_FACTOR, PANEL_MATH_OFFSET, PANEL_MATH_FACTOR_LAST,
                                 PANEL_MATH_OFFSET_LAST};
constexpr int kZeroControls[] = {PANEL_CAL_ZERO, PANEL_ZERO_VALUE, PANEL_ZERO_VOLTS};

void setMenuItemsDimmed(const auto& items, bool dimmed) {
    for (int item : items) SetMenuBarAttribute(menuBarHandle, item, ATTR_DIMMED, dimmed ? 1 : 0);
}

void setVisible(int control, bool visible) {
    SetCtrlAttribute(panelHandle, control, ATTR_VISIBLE, visible ? 1 : 0);
}

void setGroupVisible(const auto& controls, bool visible) {
    for (int control : controls) setVisible(control, visible);
}

// Rebuilds the ring for one function; a number outside the driver's range leaves the present items
// alone, as kRangeLists has no entry for it.
void fillRangeRing(ViInt16 function) {
    if (function < kprx4160_FUNC_MIN || function > kprx4160_FUNC_MAX) return;
    // A count of -1 deletes everything from item 0 on; the index -1 below appends, which keeps the
    // order of the table.
    DeleteListItem(panelHandle, PANEL_RANGE, 0, -1);
    const RangeList& list = kRangeLists[function];
    for (int i = 0; i < list.count; ++i) {
        InsertListItem(panelHandle, PANEL_RANGE, -1, list.items[i].label, list.items[i].value);
    }
}

double zeroVolts(const UutRecord& uut) {
    for (const ZeroScale& scale : kZeroScales) {
        if (uut.range > scale.aboveRange) return uut.calZeroValue * scale.voltsPerCount;
    }
    // Reached when the range is 0.09 or less, for instance a record whose range is still 0.
    MessagePopup("ERROR!", "This shouldn't show!");
    return 0.0;
}

void showTitle(const char* instrument) {
    char title[kRsrcNameSize + 32];
    std::snprintf(title, sizeof title, "%s: %s", kTitle, instrument);
    SetPanelAttribute(panelHandle, ATTR_TITLE, title);
}

// The mainframe slot; an instrument on the network has none its session could tell.
void showSlot(ViInt16 slot) {
    char text[8] = "LAN";
    // The text keeps its initial "LAN" when the session reports no slot.
    if (slot != VI_UNKNOWN_SLOT) std::snprintf(text, sizeof text, "%d", slot);
    SetCtrlVal(panelHandle, PANEL_SLOT, text);
}

void drawLiveSettings(const UutRecord& uut) {
    showTitle(uut.rsrcName);

    const bool oneReading = uut.sampleCount == 1;
    // The single reading and the list share the decision, so exactly one of them is visible.
    setVisible(PANEL_READING, oneReading);
    setVisible(PANEL_READINGS, !oneReading);

    SetCtrlIndex(panelHandle, PANEL_READ_TYPE, uut.traceFeedIndex);
    setVisible(PANEL_OVERFLOW, uut.traceFeed != 0);

    SetCtrlVal(panelHandle, PANEL_FUNCTION, uut.function);
    // The ring must be filled before its value is set, since the value has to be among the items
    // of the new function.
    fillRangeRing(uut.function);
    // With auto range on, the ring shows "Auto Range" and the record's actual range is not
    // displayed.
    SetCtrlVal(panelHandle, PANEL_RANGE, uut.autoRange == 1 ? kAutoRangeValue : uut.range);

    SetCtrlVal(panelHandle, PANEL_APERTURE, uut.aperture);
    SetCtrlVal(panelHandle, PANEL_NPLC, uut.nplc);
    SetCtrlVal(panelHandle, PANEL_RESOLUTION, uut.resolution);
    SetCtrlVal(panelHandle, PANEL_INPUT, uut.inputSource);
    SetCtrlVal(panelHandle, PANEL_MATH, uut.mathState);
    setGroupVisible(kMathControls, uut.mathState != 0);
    SetCtrlVal(panelHandle, PANEL_MATH_FACTOR, uut.mathFactor);
    SetCtrlVal(panelHandle, PANEL_MATH_OFFSET, uut.mathOffset);

    const bool dcVolts = uut.function == kprx4160_FUNC_VOLT_DC;
    // The scales are in volts, so zeroVolts is called for DC voltage only; a resistance range
    // would pick a row with no meaning for it.
    if (dcVolts) {
        SetCtrlVal(panelHandle, PANEL_ZERO_VALUE, uut.calZeroValue);
        SetCtrlVal(panelHandle, PANEL_ZERO_VOLTS, zeroVolts(uut));
    }
    setGroupVisible(kZeroControls, dcVolts);

    showSlot(uut.slot);

    // The bandwidth control applies to the two AC functions and is hidden for the others.
    const bool ac = uut.function == kprx4160_FUNC_VOLT_AC || uut.function == kprx4160_FUNC_CURR_AC;
    setVisible(PANEL_BANDWIDTH, ac);
    if (ac) SetCtrlVal(panelHandle, PANEL_BANDWIDTH, uut.bandDet);
}

}  // namespace

// `live` is a request: non-zero without an open session still draws the dimmed panel, so callers
// need not check first.
void updatePanel(ViUInt16 live) {
    // The live look needs an instrument to show.
    const ViUInt16 connected = live != 0 && instrumentOpen() ? 1 : 0;
    menuBarHandle = GetPanelMenuBar(panelHandle);
    // The two menu groups are dimmed in opposition: the initialization items can be chosen only
    // while nothing is connected, the instrument items only while something is.
    setMenuItemsDimmed(kInitializationItems, connected != 0);
    setMenuItemsDimmed(kInstrumentItems, connected == 0);

    SetCtrlVal(panelHandle, PANEL_CONNECTED, static_cast<int>(connected));
    // An instrument open now outdates the report of a failed start-up.
    if (connected != 0) SetCtrlVal(panelHandle, PANEL_STATUS, 0);
    // Blanked first so that a dimmed panel does not keep the last instrument's slot;
    // drawLiveSettings fills it again for a live one.
    SetCtrlVal(panelHandle, PANEL_SLOT, "");
    SetPanelAttribute(panelHandle, ATTR_DIMMED, connected == 0 ? 1 : 0);
    if (connected == 0) showTitle(kNoInstrument);

    if (connected != 0) {
        if (const UutRecord* uut = currentRecord()) {
            drawLiveSettings(*uut);
            blankReadingsUnlessFrom(*uut);
        }
        drawReadingViews();
    }
    // Runs for the dimmed look too, since a record can outlive its session; without a record it
    // returns at once.
    updateCalcDisplay();
}

// Writes the record's values to the controls of every group, hidden or not, and then lets the
// state and function decide which group is visible. A group that appears later therefore already
// holds values.
void updateCalcDisplay() {
    // With no table (all instruments closed) there is no record to draw from.
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;

    SetCtrlVal(panelHandle, PANEL_CALC_STATE, uut->calcState);
    SetCtrlVal(panelHandle, PANEL_CALC_FUNC, uut->calcFunc);
    SetCtrlVal(panelHandle, PANEL_CALC_NOREAD, uut->calcNoRead != 0 ? 1 : 0);
    SetCtrlVal(panelHandle, PANEL_AVG_COUNT, uut->averageCount);
    SetCtrlVal(panelHandle, PANEL_MAXIMUM, uut->maximum);
    SetCtrlVal(panelHandle, PANEL_AVERAGE, uut->average);
    SetCtrlVal(panelHandle, PANEL_MINIMUM, uut->minimum);
    SetCtrlVal(panelHandle, PANEL_NULL_OFFSET, uut->calcNullOffset);
    SetCtrlVal(panelHandle, PANEL_UPPER_LIMIT, uut->calcUpperLimit);
    SetCtrlVal(panelHandle, PANEL_LOWER_LIMIT, uut->calcLowerLimit);
    SetCtrlVal(panelHandle, PANEL_UPPER_TTLT, uut->calcUpperLimitTtlt);
    SetCtrlVal(panelHandle, PANEL_LOWER_TTLT, uut->calcLowerLimitTtlt);
    // Each lamp tests its own bit: a condition of 2048 lights only the lower one, 6144 lights
    // both.
    SetCtrlVal(panelHandle, PANEL_LOWER_FAIL,
               (uut->regQuesCondition & kQuesLowerLimitFail) != 0 ? 1 : 0);
    SetCtrlVal(panelHandle, PANEL_UPPER_FAIL,
               (uut->regQuesCondition & kQuesUpperLimitFail) != 0 ? 1 : 0);

    // With the calculation off the function selector is hidden along with all three groups.
    if (uut->calcState == 0) {
        setVisible(PANEL_CALC_FUNC, false);
        setGroupVisible(kAverageGroup, false);
        setGroupVisible(kNullGroup, false);
        setGroupVisible(kLimitGroup, false);
        return;
    }
    setVisible(PANEL_CALC_FUNC, true);
    // Each case hides the other two groups before showing its own, so a change of function leaves
    // no earlier group behind; an unlisted function leaves the groups as they were.
    switch (uut->calcFunc) {
        case kprx4160_CALC_FUNC_AVER:
            setGroupVisible(kNullGroup, false);
            setGroupVisible(kLimitGroup, false);
            setGroupVisible(kAverageGroup, true);
            break;
        case kprx4160_CALC_FUNC_NULL:
            setGroupVisible(kAverageGroup, false);
            setGroupVisible(kLimitGroup, false);
            setGroupVisible(kNullGroup, true);
            break;
        case kprx4160_CALC_FUNC_LIM:
            setGroupVisible(kAverageGroup, false);
            setGroupVisible(kNullGroup, false);
            setGroupVisible(kLimitGroup, true);
            break;
        default: break;
    }
}
