// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "acquisition.h"

#include <algorithm>
#include <iterator>
#include <cfloat>
#include <cstdio>

#include <Rxpanel.h>
#include <kprx4160_internal.h>
#include <userint.h>

#include "error_channel.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "reading_views.h"
#include "startup.h"

ViInt32 acqAbort = 0;
ViReal64 readingBuf[kReadingCapacity] = {};
ViInt16 readingFlagBuf[kReadingCapacity] = {};
const char* const unitNames[kprx4160_FUNC_MAX + 1] = {"ohm", "ohm", "Vrms", "V", "A ac", "A dc"};

static_assert(kReadingCapacity >= kprx4160_FIFO_DEFAULT_READINGS,
              "the register read with no maximum of its own stops at the driver's limit");

namespace {

// PANEL_ACQUIRE: 1 with "Run" while idle, 0 with "Abort" while cycles run.
constexpr int kButtonIdle = 1;

// Operation status condition bits (SCPI operation status register).
constexpr ViInt32 kMeasuring = 16;
constexpr ViInt32 kWaitingForTrigger = 32;
constexpr ViInt32 kWaitingForArm = 64;

constexpr const char* kOperationConditionQuery =
    "kprx4160_queryDeviceStatusReg kprx4160_OPERATION_CONDITION";
constexpr const char* kQuestionableConditionQuery =
    "kprx4160_queryDeviceStatusReg kprx4160_QUESTIONABLE_CONDITION";

// The read-type ring's items.
constexpr int kReadAsMessage = 0;
constexpr int kReadFromRegister = 1;

// The longest "%f (%d)" line: a sign, the digits of the largest double, the point, six
// decimals, and the index of any reading.
constexpr int kReadingLineSize = 1 + DBL_MAX_10_EXP + 1 + 1 + 6 + sizeof " (-2147483648)";

using AcquisitionStep = void (*)();
constexpr AcquisitionStep kCycle[] = {measInit,     measArm,      measTrig,
                                      measComplete, getInstrData, updateCalc};

// The instrument table the running cycles work on.
unsigned runTable = 0;

// Whether the running cycle is to end now. A press on the button (acqData nested) says so, and
// so does closing the instruments or quitting, which release the table while the cycle waits.
bool acquisitionStopped() {
    if (uutTableGeneration() != runTable) acqAbort = 1;
    return acqAbort != 0;
}

void setLamps(int lit) {
    SetCtrlVal(panelHandle, PANEL_MEAS_LED, lit);
    SetCtrlVal(panelHandle, PANEL_TRIG_LED, lit);
    SetCtrlVal(panelHandle, PANEL_ARM_LED, lit);
}

void showIdle(int panel, int control) {
    SetCtrlVal(panel, control, kButtonIdle);
    SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Run");
}

// A cycle that stops returns at once. When the instruments went away the button and the lamps
// go back to rest, since no abort did it; the table is not touched.
int endStoppedRun(int panel, int control, unsigned table) {
    if (uutTableGeneration() != table) {
        showIdle(panel, control);
        setLamps(0);
    }
    return 0;
}

// One poll of the operation status condition into the record; true when it failed.
bool operationConditionFailed(UutRecord& uut) {
    return driverCallFailed(kOperationConditionQuery, kprx4160_queryDeviceStatusReg, uut.instrHndl,
                            ViInt16{kprx4160_OPERATION_CONDITION}, &uut.regOperCondition);
}

int bit(ViInt32 value, ViInt32 mask) { return (value & mask) != 0 ? 1 : 0; }

// At most the readings the buffers hold are counted, whatever the record says.
int readingsHeld(const UutRecord& uut) {
    return std::clamp<ViInt32>(uut.readingCount, 0, kReadingCapacity);
}

void showReadingList(int count) {
    ResetTextBox(panelHandle, PANEL_READINGS, "");
    for (int i = 0; i < count; ++i) {
        char line[kReadingLineSize];
        std::snprintf(line, sizeof line, "%f (%d)", readingBuf[i], i);
        InsertTextBoxLine(panelHandle, PANEL_READINGS, i, line);
    }
    // The emptied box still held one empty line; it is now the last.
    DeleteTextBoxLine(panelHandle, PANEL_READINGS, count);
}

}  // namespace

const char* unitName(ViInt16 function) {
    if (function < kprx4160_FUNC_MIN || function > kprx4160_FUNC_MAX) return "";
    return unitNames[function];
}

int acqData(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    GetCtrlVal(panel, control, &acqAbort);
    if (acqAbort != 0) {
        measAbort();
        SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Run");
        SetCtrlVal(panelHandle, PANEL_MEAS_LED, 0);
        SetCtrlVal(panelHandle, PANEL_TRIG_LED, 0);
        SetCtrlVal(panelHandle, PANEL_ARM_LED, 0);
        drawReadingViews();
        return 0;
    }

    SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Abort");
    const unsigned table = uutTableGeneration();
    runTable = table;
    int continuous = 0;
    do {
        setLamps(1);
        // An abort pressed before the first step keeps the cycle from initiating at all.
        ProcessSystemEvents();
        if (acquisitionStopped()) return endStoppedRun(panel, control, table);
        for (AcquisitionStep step : kCycle) {
            step();
            ProcessSystemEvents();
            if (acquisitionStopped()) return endStoppedRun(panel, control, table);
        }
        ProcessSystemEvents();
        if (acquisitionStopped()) return endStoppedRun(panel, control, table);
        GetCtrlVal(panel, PANEL_CONTINUOUS, &continuous);
    } while (continuous == 1);

    showIdle(panel, control);
    drawReadingViews();
    // The button reads 1 again, and so does acqAbort: a run this one was started inside (an
    // abort and a new start within one pass of the events) ends at its next check instead of
    // carrying on behind the idle button.
    acqAbort = kButtonIdle;
    return 0;
}

void measAbort() {
    setFunctionOrigin("measAbort");
    if (UutRecord* uut = currentRecord())
        driverCallFailed("kprx4160_abor", kprx4160_abor, uut->instrHndl);
}

void measInit() {
    setFunctionOrigin("measInit");
    if (UutRecord* uut = currentRecord())
        driverCallFailed("kprx4160_initImm", kprx4160_initImm, uut->instrHndl);
}

void measArm() {
    setFunctionOrigin("measArm");
    int waiting = 1;
    while (waiting != 0) {
        UutRecord* uut = currentRecord();
        if (uut == nullptr || operationConditionFailed(*uut)) return;
        waiting = bit(uut->regOperCondition, kWaitingForArm);
        SetCtrlVal(panelHandle, PANEL_ARM_LED, waiting);
        ProcessSystemEvents();
        if (acquisitionStopped()) return;
    }
}

void measTrig() {
    setFunctionOrigin("measTrig");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    // Bus and hold wait for a software trigger; every other source triggers by itself.
    if (uut->trigSource == kprx4160_TRIG_SOUR_BUS || uut->trigSource == kprx4160_TRIG_SOUR_HOLD) {
        if (driverCallFailed("kprx4160_trigImm", kprx4160_trigImm, uut->instrHndl)) return;
    }
    // Ends when the instrument no longer waits for a trigger, or no longer measures at all.
    int waitTrig = 1;
    while (waitTrig != 0) {
        uut = currentRecord();
        if (uut == nullptr || operationConditionFailed(*uut)) return;
        waitTrig = bit(uut->regOperCondition, kWaitingForTrigger);
        if (bit(uut->regOperCondition, kMeasuring) == 0) waitTrig = 0;
        SetCtrlVal(panelHandle, PANEL_TRIG_LED, waitTrig);
        ProcessSystemEvents();
        if (acquisitionStopped()) return;
    }
}

void measComplete() {
    setFunctionOrigin("measComplete");
    int measuring = 1;
    while (measuring != 0) {
        UutRecord* uut = currentRecord();
        if (uut == nullptr || operationConditionFailed(*uut)) return;
        measuring = bit(uut->regOperCondition, kMeasuring);
        SetCtrlVal(panelHandle, PANEL_MEAS_LED, measuring);
        ProcessSystemEvents();
        if (acquisitionStopped()) return;
    }
}

void getInstrData() {
    std::fill(std::begin(readingBuf), std::end(readingBuf), 0.0);
    int readType = -1;
    GetCtrlIndex(panelHandle, PANEL_READ_TYPE, &readType);
    setFunctionOrigin("getInstrData");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;

    const ViSession vi = uut->instrHndl;
    if (readType == kReadAsMessage) {
        // Readings beyond the buffer's room are read and dropped, never stored past it.
        setDriverFunctionCalled("kprx4160_fetc_Q");
        if (callFailed(vi,
                       kprx4160_fetcUpTo_Q(vi, readingBuf, kReadingCapacity, &uut->readingCount)))
            return;
    } else if (readType == kReadFromRegister) {
        // A maximum of 0 reads up to the driver's own limit, which the buffers hold.
        if (driverCallFailed("kprx4160_reg_read", kprx4160_reg_read, vi, readingBuf, readingFlagBuf,
                             &uut->readingCount, ViInt32{0}))
            return;
    }

    // A message read leaves the flags as the last register read left them.
    const int count = readingsHeld(*uut);
    const bool flagged =
        std::any_of(readingFlagBuf, readingFlagBuf + count, [](ViInt16 flag) { return flag != 0; });

    if (uut->sampleCount == 1 && uut->trigCount == 1) {
        SetCtrlVal(panelHandle, PANEL_READING, readingBuf[0]);
    } else {
        showReadingList(count);
    }
    SetCtrlVal(panelHandle, PANEL_UNITS, unitName(uut->function));
    SetCtrlVal(panelHandle, PANEL_OVERFLOW, flagged ? 1 : 0);
    showNewReadings(*uut, readingBuf, readType == kReadFromRegister ? readingFlagBuf : nullptr,
                    count);
}

void updateCalc() {
    UutRecord* uut = currentRecord();
    if (uut == nullptr || uut->calcState == 0) return;
    setFunctionOrigin("updateCalc");
    const ViSession vi = uut->instrHndl;
    if (uut->calcFunc == kprx4160_CALC_FUNC_AVER) {
        if (driverCallFailed("kprx4160_average_Q", kprx4160_average_Q, vi, &uut->averageCount,
                             &uut->average, &uut->maximum, &uut->minimum))
            return;
    } else if (uut->calcFunc == kprx4160_CALC_FUNC_LIM) {
        if (driverCallFailed(kQuestionableConditionQuery, kprx4160_queryDeviceStatusReg, vi,
                             ViInt16{kprx4160_QUESTIONABLE_CONDITION}, &uut->regQuesCondition))
            return;
    }
    updateCalcDisplay();
}
