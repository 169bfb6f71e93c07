// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "linear_calibration_panel.h"

#include <Rxpanel.h>
#include <kprx4160_bounded_reads.h>
#include <userint.h>

#include "acquisition.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "secondary_panel.h"
#include "set_and_verify.h"
#include "settings_refresh.h"

int calLinPanelHandle = 0;
ViInt32 linAcqAbort = 0;

const int kMfgTest10Controls[kMfgTableEntries] = {
    CALLINPANEL_MFG10_0,  CALLINPANEL_MFG10_1,  CALLINPANEL_MFG10_2,  CALLINPANEL_MFG10_3,
    CALLINPANEL_MFG10_4,  CALLINPANEL_MFG10_5,  CALLINPANEL_MFG10_6,  CALLINPANEL_MFG10_7,
    CALLINPANEL_MFG10_8,  CALLINPANEL_MFG10_9,  CALLINPANEL_MFG10_10, CALLINPANEL_MFG10_11,
    CALLINPANEL_MFG10_12, CALLINPANEL_MFG10_13, CALLINPANEL_MFG10_14, CALLINPANEL_MFG10_15};
const int kMfgTest11Controls[kMfgTableEntries] = {
    CALLINPANEL_MFG11_0,  CALLINPANEL_MFG11_1,  CALLINPANEL_MFG11_2,  CALLINPANEL_MFG11_3,
    CALLINPANEL_MFG11_4,  CALLINPANEL_MFG11_5,  CALLINPANEL_MFG11_6,  CALLINPANEL_MFG11_7,
    CALLINPANEL_MFG11_8,  CALLINPANEL_MFG11_9,  CALLINPANEL_MFG11_10, CALLINPANEL_MFG11_11,
    CALLINPANEL_MFG11_12, CALLINPANEL_MFG11_13, CALLINPANEL_MFG11_14, CALLINPANEL_MFG11_15};
const int kMfgTest12Controls[kMfgTableEntries] = {
    CALLINPANEL_MFG12_0,  CALLINPANEL_MFG12_1,  CALLINPANEL_MFG12_2,  CALLINPANEL_MFG12_3,
    CALLINPANEL_MFG12_4,  CALLINPANEL_MFG12_5,  CALLINPANEL_MFG12_6,  CALLINPANEL_MFG12_7,
    CALLINPANEL_MFG12_8,  CALLINPANEL_MFG12_9,  CALLINPANEL_MFG12_10, CALLINPANEL_MFG12_11,
    CALLINPANEL_MFG12_12, CALLINPANEL_MFG12_13, CALLINPANEL_MFG12_14, CALLINPANEL_MFG12_15};

namespace {

// CALLINPANEL_ACQUIRE: 1 with "Run" while idle, 0 with "Abort" while reading.
constexpr int kButtonIdle = 1;

// Test 22 switches the reading to raw counts.
constexpr int kRawReadingTest = 22;
constexpr int kRawReadingPrecision = 0;
constexpr int kReadingPrecision = 3;

struct SingleTestDisplay {
    int control;
    int test;
};
constexpr SingleTestDisplay kSingleTestDisplays[] = {{CALLINPANEL_MFG20, 20},
                                                     {CALLINPANEL_MFG21, 21},
                                                     {CALLINPANEL_MFG22, 22},
                                                     {CALLINPANEL_MFG23, 23},
                                                     {CALLINPANEL_MFG32, 32}};

void showIdle(int panel, int control) {
    SetCtrlVal(panel, control, kButtonIdle);
    SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Run");
}

// Whether the reading loop is to end: a press on its button (acqLinData nested), its panel
// closed, or the instruments it read from closed. In the last case the button goes back to rest
// on the panel that is still there, since no abort did it.
bool readingStopped(int panel, int control, unsigned table) {
    if (!panelIsLoaded(panel)) {
        linAcqAbort = 1;
    } else if (uutTableGeneration() != table) {
        linAcqAbort = 1;
        showIdle(panel, control);
    }
    return linAcqAbort != 0;
}

}  // namespace

void updateCalLinPanel() {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    const int panel = calLinPanelHandle;
    for (const SingleTestDisplay& display : kSingleTestDisplays) {
        SetCtrlVal(panel, display.control, uut->mfgTest[display.test]);
    }
    for (int entry = 0; entry < kMfgTableEntries; ++entry) {
        SetCtrlVal(panel, kMfgTest10Controls[entry], uut->mfgTest10[entry]);
        SetCtrlVal(panel, kMfgTest11Controls[entry], uut->mfgTest11[entry]);
        SetCtrlVal(panel, kMfgTest12Controls[entry], uut->mfgTest12[entry]);
    }
    const bool raw = uut->mfgTest[kRawReadingTest] != 0;
    SetCtrlAttribute(panel, CALLINPANEL_UNITS, ATTR_VISIBLE, raw ? 0 : 1);
    SetCtrlAttribute(panel, CALLINPANEL_READING, ATTR_FORMAT,
                     raw ? VAL_DECIMAL_FORMAT : VAL_FLOATING_PT_FORMAT);
    SetCtrlAttribute(panel, CALLINPANEL_READING, ATTR_PRECISION,
                     raw ? kRawReadingPrecision : kReadingPrecision);
}

void refreshCalLinPanel(UutRecord& uut) {
    queryDMMcalLin(&uut);
    updateCalLinPanel();
}

void loadCalLinPanel(int, int, void*, int) {
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    loadSecondaryPanel(calLinPanelHandle, CALLINPANEL);
    refreshCalLinPanel(*uut);
    DisplayPanel(calLinPanelHandle);
}

int quitCalLinPanel(int panel, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    // A reading loop running on it ends at its next check.
    if (panel == calLinPanelHandle) linAcqAbort = 1;
    discardSecondaryPanel(calLinPanelHandle, panel);
    return 0;
}

int acqLinData(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("acqLinData");
    GetCtrlVal(panel, control, &linAcqAbort);
    if (linAcqAbort != 0) {
        measAbort();
        SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Run");
        return 0;
    }

    SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Abort");
    const unsigned table = uutTableGeneration();
    int continuous = 0;
    do {
        UutRecord* uut = currentRecord();
        if (uut == nullptr) return 0;
        // The instrument initiates, waits for its trigger and answers; at most the readings the
        // buffer holds are kept. A failure leaves the button at "Abort", so that the next press
        // aborts.
        setDriverFunctionCalled("kprx4160_read_Q");
        ViInt32 count = 0;
        if (callFailed(uut->instrHndl,
                       kprx4160_readUpTo_Q(uut->instrHndl, readingBuf, kReadingCapacity, &count)))
            return 0;
        SetCtrlVal(panel, CALLINPANEL_READING, readingBuf[0]);
        SetCtrlVal(panel, CALLINPANEL_UNITS, unitName(uut->function));
        ProcessSystemEvents();
        if (readingStopped(panel, control, table)) return 0;
        GetCtrlVal(panel, CALLINPANEL_CONTINUOUS, &continuous);
    } while (continuous == 1);

    showIdle(panel, control);
    // As on the main panel: a loop this one was started inside ends at its next check.
    linAcqAbort = kButtonIdle;
    return 0;
}
