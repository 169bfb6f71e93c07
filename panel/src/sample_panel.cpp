// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "sample_panel.h"

#include <Rxpanel.h>
#include <userint.h>

#include "main_panel_display.h"
#include "secondary_panel.h"
#include "set_and_verify.h"
#include "settings_refresh.h"
#include "startup.h"

// Lets the operator set sample count, source and timer on a panel of their own. Loading queries
// the instrument into the current record and draws the controls from it; a commit writes the three
// values, reads them back into the record and compares; closing redraws the main panel. The record
// is the link between these steps: updateSamplePanel shows what it holds, not what was typed.
int sampPanelHandle = 0;

namespace {

constexpr ReadBackCheck kCountCheck{
    Comparison::Integer, 0,
    "Sample Count query does not match set value \n Set Value = %d \n Query response = %d",
    "Sample Count Error"};
constexpr ReadBackCheck kSourceCheck{
    Comparison::Integer, 0,
    "Sample Source query does not match set value \n Set Value = %d \n Query response = %d",
    "Sample Source Error"};
// The texts take %s because checkReal passes the two values already formatted. With 0.001 set,
// 0.0010004 read back matches and 0.001001 is reported.
constexpr ReadBackCheck kTimerCheck{
    Comparison::Within, 5e-07,
    "Sample Timer query does not match set value \n Set Value = %s \n Query response = %s",
    "Sample Timer Error"};

// A failure leaves the main panel in its dimmed look until the sample panel is closed; the
// sample panel goes back to what the instrument holds, read without a second popup.
int failSampleParams(UutRecord& uut) {
    updatePanel(0);
    kprx4160_sample_Q(uut.instrHndl, &uut.sampleCount, &uut.sampleSource, &uut.sampleTimer);
    updateSamplePanel();
    return 0;
}

}  // namespace

void updateSamplePanel() {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    const int panel = sampPanelHandle;
    SetCtrlVal(panel, SAMPPANEL_COUNT, uut->sampleCount);
    SetCtrlVal(panel, SAMPPANEL_SOURCE, uut->sampleSource);
    SetCtrlVal(panel, SAMPPANEL_TIMER, uut->sampleTimer);
    // The timer value is put in its control even while hidden, so it is current as soon as a timed
    // source brings the control back.
    const bool timed = uut->sampleSource != 0;
    SetCtrlAttribute(panel, SAMPPANEL_TIMER, ATTR_DIMMED, timed ? 0 : 1);
    SetCtrlAttribute(panel, SAMPPANEL_TIMER, ATTR_VISIBLE, timed ? 1 : 0);
}

void loadSamplePanel(int, int, void*, int) {
    setFunctionOrigin("loadSamplePanel");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    loadSecondaryPanel(sampPanelHandle, SAMPPANEL);
    // Comes after loading, which supplies the handle, and before drawing, so that the controls
    // show the instrument's present settings rather than an older record.
    queryDMM(uut);
    updateSamplePanel();
    DisplayPanel(sampPanelHandle);
    SetPanelAttribute(panelHandle, ATTR_DIMMED, 1);
}

int quitSamplePanel(int panel, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    discardSecondaryPanel(sampPanelHandle, panel);
    undimMainPanel();
    if (UutRecord* uut = currentRecord()) refreshMain(*uut);
    return 0;
}

int setSampleParams(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setSampleParams");
    ViInt32 count = 0;
    ViInt16 source = 0;
    ViReal64 timer = 0.0;
    GetCtrlVal(panel, SAMPPANEL_COUNT, &count);
    GetCtrlVal(panel, SAMPPANEL_SOURCE, &source);
    GetCtrlVal(panel, SAMPPANEL_TIMER, &timer);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    const ViSession vi = uut->instrHndl;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_sample), vi, count, source, timer))
        return failSampleParams(*uut);
    // The answers go straight into the record, while the locals keep what was asked for; the
    // checks below need both.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_sample_Q), vi, &uut->sampleCount, &uut->sampleSource,
                        &uut->sampleTimer))
        return failSampleParams(*uut);
    // A mismatch does not stop the callback, so one commit can show up to three boxes before the
    // fresh query redraws the panel.
    checkWholeNumber(kCountCheck, count, uut->sampleCount);
    checkWholeNumber(kSourceCheck, source, uut->sampleSource);
    checkReal(kTimerCheck, timer, uut->sampleTimer);
    queryDMM(uut);
    updateSamplePanel();
    return 0;
}
