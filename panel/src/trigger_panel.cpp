// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "trigger_panel.h"

#include <algorithm>
#include <iterator>

#include <Rxpanel.h>
#include <userint.h>

#include "secondary_panel.h"
#include "set_and_verify.h"
#include "settings_refresh.h"
#include "startup.h"

// Lets the operator view and change the trigger settings of the current instrument. The
// single-value callbacks hand a VerifiedSetting table to applySetting, while the delay pair and
// the TTL lines write, read back and compare in their own code. On success those two end in
// refreshTrigPanel, which queries the instrument into the record and then draws from the record,
// so the controls show what was reported and not what was typed. The record from currentRecord()
// supplies both the session and the storage, so a null record ends a callback before the first
// driver call.
int trigPanelHandle = 0;

// Used in both directions: updateTrigPanel goes from line to control, and ttlLineOf searches back
// from control to line. A changed order would draw and switch the wrong outputs.
const int kTtlLineControls[kTtlLineControlCount] = {
    TRIGPANEL_TTLT0, TRIGPANEL_TTLT1, TRIGPANEL_TTLT2, TRIGPANEL_TTLT3,
    TRIGPANEL_TTLT4, TRIGPANEL_TTLT5, TRIGPANEL_TTLT6, TRIGPANEL_TTLT7};

namespace {

// The redraw named last matters here beyond the value itself: the new source decides whether the
// slope and buffer controls are visible.
constexpr VerifiedSetting<ViInt16> kTriggerSource{
    "trigSource",
    TRIGPANEL_SOURCE,
    RX_NAMED_CALL(kprx4160_trigSour),
    RX_NAMED_CALL(kprx4160_trigSour_Q),
    &UutRecord::trigSource,
    {Comparison::Integer, 0,
     "Trigger Source query does not match set value \n Set Value = %d \n Query response = %d",
     "Trigger Source Error!"},
    refreshTrigPanel};

constexpr VerifiedSetting<ViInt16> kTriggerSlope{
    "setTrigSlope",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_trigSlop),
    RX_NAMED_CALL(kprx4160_trigSlop_Q),
    &UutRecord::trigSlope,
    {Comparison::Integer, 0,
     "Trigger Slope query does not match set value \n Set Value = %d \n Query response = %d",
     "Trigger Slope Error!"},
    refreshTrigPanel};

constexpr VerifiedSetting<ViBoolean> kTriggerBuffer{
    "setTrigBuff",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_trigBuff),
    RX_NAMED_CALL(kprx4160_trigBuff_Q),
    &UutRecord::trigBuffer,
    {Comparison::Integer, 0,
     "Trigger Buffer query does not match set value \n Set Value = %d \n Query response = %d",
     "Trigger Buffer Error!"},
    refreshTrigPanel};

// Read as a 16-bit value and widened: the driver's count reaches 16777215.
constexpr VerifiedSetting<ViInt32> kTriggerCount{
    "setTrigCount",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_trigCoun),
    RX_NAMED_CALL(kprx4160_trigCoun_Q),
    &UutRecord::trigCount,
    {Comparison::Integer, 0,
     "Trigger Count query does not match set value \n Set Value = %d \n Query response = %d",
     "Trigger Count Error!"},
    refreshTrigPanel};

constexpr VerifiedSetting<ViInt16> kOutputSlope{
    "setTrigOutSlope",
    TRIGPANEL_OUTP_SLOPE,
    RX_NAMED_CALL(kprx4160_outpPol),
    RX_NAMED_CALL(kprx4160_outpPol_Q),
    &UutRecord::outpPolarity,
    {Comparison::Integer, 0,
     "Output Trigger Slope query does not match set value \n Set Value = %d \n Query response = %d",
     "Output Trigger Slope Error!"},
    refreshTrigPanel};

// The delay checks stand apart from a VerifiedSetting because one driver call writes the switch
// and the time together, which gives two values to compare.
constexpr ReadBackCheck kDelayAutoCheck{
    Comparison::Integer, 0,
    "Trigger Delay Auto query does not match set value \n Set Value = %d \n Query response = %d",
    "Trigger Delay Auto Error!"};
// Its message takes %s, not %d as in the whole-number checks, because checkReal uses it; the
// placeholders must suit the function the check is given to.
constexpr ReadBackCheck kDelayCheck{
    Comparison::Exact, 0,
    "Trigger Delay query does not match set value \n Set Value = %s \n Query response = %s",
    "Trigger Delay Error!"};
constexpr ReadBackCheck kTtlOutputCheck{Comparison::Integer, 0,
                                        "Output Trigger Enabled query does not match set value \n "
                                        "Set Value = %d \n Query response = %d",
                                        "Output Trigger Enabled Error!"};

// Sources that trigger by themselves or by software have no slope and no buffering.
bool sourceHasEdges(ViInt16 source) {
    // Written as exclusions, so a source that is none of these three counts as having edges and
    // gets its slope and buffer controls shown.
    return source != kprx4160_TRIG_SOUR_BUS && source != kprx4160_TRIG_SOUR_HOLD &&
           source != kprx4160_TRIG_SOUR_IMM;
}

// The line of a TTL line control, or kTtlLines (which the driver refuses) for any other.
ViInt16 ttlLineOf(int control) {
    // The position found is the line: TRIGPANEL_TTLT3 stands at index 3 and gives 3. Without a
    // match std::find returns the end, and the difference is 8, one past the last line.
    const int* found = std::find(std::begin(kTtlLineControls), std::end(kTtlLineControls), control);
    return static_cast<ViInt16>(found - std::begin(kTtlLineControls));
}

bool ttlOutputFailed(ViSession vi, ViInt16 line, ViBoolean state) {
    return namedCallFailed(RX_NAMED_CALL(kprx4160_outpTtlt_M), vi, line, state);
}

}  // namespace

// Makes no driver call, so it shows whatever the record last held. trigPanelHandle must already
// name a loaded panel.
void updateTrigPanel() {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    const int panel = trigPanelHandle;
    SetCtrlVal(panel, TRIGPANEL_SOURCE, uut->trigSource);
    SetCtrlVal(panel, TRIGPANEL_COUNT, uut->trigCount);
    SetCtrlVal(panel, TRIGPANEL_DELAY_AUTO, static_cast<int>(uut->trigDelayAuto));
    SetCtrlVal(panel, TRIGPANEL_DELAY, uut->trigDelay);
    SetCtrlVal(panel, TRIGPANEL_SLOPE, uut->trigSlope);
    SetCtrlVal(panel, TRIGPANEL_BUFFER, static_cast<int>(uut->trigBuffer));
    for (int line = 0; line < kTtlLines; ++line)
        SetCtrlVal(panel, kTtlLineControls[line], uut->ttltOutput[line]);

    // With the bus source, for example, this is 0 and both controls disappear; an edge source
    // brings them back on the next redraw.
    const int edges = sourceHasEdges(uut->trigSource) ? 1 : 0;
    SetCtrlAttribute(panel, TRIGPANEL_SLOPE, ATTR_VISIBLE, edges);
    SetCtrlAttribute(panel, TRIGPANEL_BUFFER, ATTR_VISIBLE, edges);
    SetCtrlAttribute(panel, TRIGPANEL_DELAY, ATTR_DIMMED, uut->trigDelayAuto != 0 ? 1 : 0);
}

// The query fills `uut` but the drawing reads currentRecord(), so the argument has to be the
// current record; with another one the panel would show older values.
void refreshTrigPanel(UutRecord& uut) {
    queryDMMtrig(&uut);
    updateTrigPanel();
}

// Without a current instrument nothing is loaded or dimmed. The panel is loaded first because the
// refresh draws through its handle, and filled before it is displayed so that the operator first
// sees the instrument's settings.
void loadTrigPanel(int, int, void*, int) {
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    loadSecondaryPanel(trigPanelHandle, TRIGPANEL);
    refreshTrigPanel(*uut);
    DisplayPanel(trigPanelHandle);
    SetPanelAttribute(panelHandle, ATTR_DIMMED, 1);
}

int quitTrigPanel(int panel, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    discardSecondaryPanel(trigPanelHandle, panel);
    undimMainPanel();
    return 0;
}

// Unlike the callbacks that do their own writing, this one does not filter for EVENT_COMMIT: the
// event goes on to applySetting.
int setTrigSource(int panel, int control, int event, void*, int, int) {
    return applySetting(kTriggerSource, panel, control, event);
}

int setTrigSlope(int panel, int control, int event, void*, int, int) {
    return applySetting(kTriggerSlope, panel, control, event);
}

int setTrigBuff(int panel, int control, int event, void*, int, int) {
    return applySetting(kTriggerBuffer, panel, control, event);
}

int setTrigCount(int panel, int control, int event, void*, int, int) {
    return applySetting(kTriggerCount, panel, control, event);
}

// Which control fired does not matter: both are read, since the driver takes the switch and the
// time in one call.
int setTrigDelay(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setTrigDelay");
    ViInt16 autoDelay = 0;
    ViReal64 delay = 0.0;
    GetCtrlVal(panel, TRIGPANEL_DELAY_AUTO, &autoDelay);
    GetCtrlVal(panel, TRIGPANEL_DELAY, &delay);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    const ViBoolean autoFlag = static_cast<ViBoolean>(autoDelay);
    // The query runs only when the write succeeded. It overwrites the record's fields, which is
    // why the requested values stay in locals for the comparison below.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigDel), uut->instrHndl, autoFlag, delay) ||
        namedCallFailed(RX_NAMED_CALL(kprx4160_trigDel_Q), uut->instrHndl, &uut->trigDelayAuto,
                        &uut->trigDelay)) {
        // Both controls go back to what the instrument holds, read without a second popup.
        kprx4160_trigDel_Q(uut->instrHndl, &uut->trigDelayAuto, &uut->trigDelay);
        updateTrigPanel();
        return 0;
    }
    // A mismatch does not end the callback: the second check and the refresh still follow.
    checkWholeNumber(kDelayAutoCheck, autoFlag, uut->trigDelayAuto);
    // Compared also while the automatic delay is on, when the instrument reports the delay in use.
    checkReal(kDelayCheck, delay, uut->trigDelay);
    refreshTrigPanel(*uut);
    return 0;
}

int setTrigOut(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setTrigOut");
    const ViInt16 line = ttlLineOf(control);
    ViInt16 enable = 0;
    GetCtrlVal(panel, control, &enable);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    const ViSession vi = uut->instrHndl;
    // Switching on takes the line through 0 and then 1; switching off sends 0 twice.
    if (ttlOutputFailed(vi, line, 0)) return 0;
    if (ttlOutputFailed(vi, line, static_cast<ViBoolean>(enable))) return 0;
    // Guards the index as well: ttltOutput has places 0 to 7, and an unknown control arrives here
    // as 8.
    if (line >= kTtlLines) return 0;  // the driver refuses any other line before this
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_outpTtlt_M_Q), vi, line,
                        asBoolean(uut->ttltOutput[line])))
        return 0;
    checkWholeNumber(kTtlOutputCheck, enable, uut->ttltOutput[line]);
    refreshTrigPanel(*uut);
    return 0;
}

int setTrigOutSlope(int panel, int control, int event, void*, int, int) {
    return applySetting(kOutputSlope, panel, control, event);
}

// Works in three passes: all lines on, all lines queried, then the polarity. The record's
// ttltOutput and outpPolarity are not updated.
int outpTrigTest(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("outpTrigTest");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    // Stops at the first failure; the lines switched on before it stay on.
    const ViSession vi = uut->instrHndl;
    for (ViInt16 line = 0; line < kTtlLines; ++line) {
        if (ttlOutputFailed(vi, line, 1)) return 0;
    }
    // The states read are not compared with anything; only a failing query ends the test.
    for (ViInt16 line = 0; line < kTtlLines; ++line) {
        ViBoolean driven = 0;
        if (namedCallFailed(RX_NAMED_CALL(kprx4160_outpTtlt_M_Q), vi, line, &driven)) return 0;
    }
    namedCallFailed(RX_NAMED_CALL(kprx4160_outpPol), vi, ViInt16{kprx4160_OUTP_POL_NEG});
    return 0;
}
