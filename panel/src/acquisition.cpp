// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "acquisition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>

#include <Rxpanel.h>
#include <kprx4160_bounded_reads.h>
#include <userint.h>

#include "driver_call.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "reading_history.h"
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

// Which instrument, in which measurement function, made the readings shown.
struct ReadingOrigin {
    bool shown = false;
    unsigned table = 0;
    ViInt32 record = 0;
    ViInt16 function = 0;
};
ReadingOrigin shownReadings;

// The read-type ring's items.
constexpr int kReadAsMessage = 0;
constexpr int kReadFromRegister = 1;

// A list line: a reading in the display's own form (seven significant digits, scientific) or
// the overload mark, and its index; the list's first line tells how many there are.
constexpr int kReadingLineSize = sizeof "-9.999999E+308 (-2147483648) readings";
constexpr const char* kOverloadText = "OVLD";
// The instrument reports an overload in a message as this value, of either sign.
constexpr double kOverloadValue = 9.9e37;

using AcquisitionStep = bool (*)();
constexpr AcquisitionStep kCycle[] = {measInit,     measArm,      measTrig,
                                      measComplete, getInstrData, updateCalc};

// The instrument table the running cycles work on, and whether they run.
unsigned runTable = 0;
bool cyclesRunning = false;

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
    cyclesRunning = false;
    if (uutTableGeneration() != table) {
        showIdle(panel, control);
        setLamps(0);
    }
    return 0;
}

// A step failed and told the operator: the run ends at rest.
int endFailedRun(int panel, int control) {
    cyclesRunning = false;
    showIdle(panel, control);
    setLamps(0);
    acqAbort = kButtonIdle;
    return 0;
}

// One poll of the operation status condition into the record; true when it failed.
bool operationConditionFailed(UutRecord& uut) {
    return driverCallFailed(kOperationConditionQuery, kprx4160_queryDeviceStatusReg, uut.instrHndl,
                            ViInt16{kprx4160_OPERATION_CONDITION}, &uut.regOperCondition);
}

int bit(ViInt32 value, ViInt32 mask) { return (value & mask) != 0 ? 1 : 0; }

// Each lamp shows the condition bit it names.
void showConditionLamps(ViInt32 condition) {
    SetCtrlVal(panelHandle, PANEL_ARM_LED, bit(condition, kWaitingForArm));
    SetCtrlVal(panelHandle, PANEL_TRIG_LED, bit(condition, kWaitingForTrigger));
    SetCtrlVal(panelHandle, PANEL_MEAS_LED, bit(condition, kMeasuring));
}

// Bus and hold wait for a software trigger, one for each trigger of the trigger count; every
// other source triggers by itself.
bool panelTriggers(const UutRecord& uut) {
    return uut.trigSource == kprx4160_TRIG_SOUR_BUS || uut.trigSource == kprx4160_TRIG_SOUR_HOLD;
}

// Sources whose triggers come from the panel or the instrument itself: a cycle on them takes a
// time its settings tell. An external or backplane trigger may take as long as it takes.
bool cycleTimeKnown(const UutRecord& uut) {
    return panelTriggers(uut) || uut.trigSource == kprx4160_TRIG_SOUR_IMM;
}

int triggersGiven = 0;

bool giveTrigger(UutRecord& uut) {
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_trigImm), uut.instrHndl)) return false;
    ++triggersGiven;
    return true;
}

// The status condition is read this often while the cycle waits.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
// Beyond the time its settings imply, a cycle is given this factor and this much more before
// it is reported as never completing.
constexpr double kCycleTimeFactor = 2.0;
constexpr double kCycleTimeMarginSeconds = 5.0;

std::chrono::steady_clock::time_point cycleDeadline{};
double cycleStartedAt = 0.0;  // seconds since the epoch: the readings were taken after it
bool cycleBounded = false;
double cycleLimitSeconds = 0.0;

// How long one cycle may take: every reading of every trigger, each after the trigger delay,
// integrated for the aperture and spaced by the sample timer when the timer paces them.
void startCycleClock(const UutRecord& uut) {
    triggersGiven = 0;
    cycleBounded = cycleTimeKnown(uut);
    const double readings =
        std::max(1.0, double(uut.trigCount)) * std::max(1.0, double(uut.sampleCount));
    const double perReading = std::max(0.0, uut.trigDelay) + std::max(0.0, uut.aperture) +
                              (uut.sampleSource != 0 ? std::max(0.0, uut.sampleTimer) : 0.0);
    cycleLimitSeconds = kCycleTimeFactor * (readings * perReading + std::max(0.0, uut.rangeDelay)) +
                        kCycleTimeMarginSeconds;
    cycleDeadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(cycleLimitSeconds));
}

// Lets events run until the next poll is due; false when the run is to end.
bool pauseBeforeNextPoll() {
    const auto next = std::chrono::steady_clock::now() + kPollInterval;
    do {
        ProcessSystemEvents();
        if (acquisitionStopped()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < next);
    return true;
}

// The cycle's time is up: the operator is told once, and the instrument stops waiting.
bool reportOverdueCycle() {
    char text[256];
    std::snprintf(text, sizeof text,
                  "The measurement did not complete within %.1f s, the time its trigger and "
                  "sample settings allow; the acquisition was aborted.",
                  cycleLimitSeconds);
    measAbort();
    MessagePopup("Acquisition Time-out", text);
    return false;
}

// Polls the operation condition while `waitBit` is set; a wait for the trigger also ends when
// the instrument no longer measures at all. Whenever a poll finds the instrument waiting for a
// trigger that only the panel gives, it gets one, up to the trigger count: a trigger sent before
// the instrument waits for it would be lost. False when the run is to end: a failed poll, a stop,
// or the cycle's time is up.
bool waitWhile(ViInt32 waitBit) {
    while (true) {
        UutRecord* uut = currentRecord();
        if (uut == nullptr || operationConditionFailed(*uut)) return false;
        const ViInt32 condition = uut->regOperCondition;
        showConditionLamps(condition);
        const bool measuring = bit(condition, kMeasuring) != 0;
        bool waiting = bit(condition, waitBit) != 0;
        if (waitBit == kWaitingForTrigger && !measuring) waiting = false;
        if (!waiting) return true;
        if (bit(condition, kWaitingForTrigger) != 0 && panelTriggers(*uut) &&
            triggersGiven < uut->trigCount) {
            if (!giveTrigger(*uut)) return false;
            continue;  // the next poll tells at once whether it was taken
        }
        if (cycleBounded && std::chrono::steady_clock::now() > cycleDeadline)
            return reportOverdueCycle();
        if (!pauseBeforeNextPoll()) return false;
    }
}

// At most the readings the buffers hold are counted, whatever the record says.
int readingsHeld(const UutRecord& uut) {
    return std::clamp<ViInt32>(uut.readingCount, 0, kReadingCapacity);
}

// Reading `i` of the last read is an overload: flagged in a register read, the overload value in
// a message.
bool overloaded(int i, bool fromRegister) {
    if (fromRegister) return readingFlagBuf[i] != 0;
    return std::fabs(readingBuf[i]) >= kOverloadValue;
}

void showReadingList(int count, bool fromRegister) {
    ResetTextBox(panelHandle, PANEL_READINGS, "");
    char line[kReadingLineSize];
    std::snprintf(line, sizeof line, "%d readings", count);
    InsertTextBoxLine(panelHandle, PANEL_READINGS, 0, line);
    for (int i = 0; i < count; ++i) {
        if (overloaded(i, fromRegister)) {
            std::snprintf(line, sizeof line, "%s (%d)", kOverloadText, i);
        } else {
            std::snprintf(line, sizeof line, "%.6E (%d)", readingBuf[i], i);
        }
        InsertTextBoxLine(panelHandle, PANEL_READINGS, i + 1, line);
    }
    // The emptied box still held one empty line; it is now the last.
    DeleteTextBoxLine(panelHandle, PANEL_READINGS, count + 1);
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

    // With no instrument open there is nothing to run.
    if (!instrumentOpen()) {
        showIdle(panel, control);
        acqAbort = kButtonIdle;
        return 0;
    }
    SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, "Abort");
    const unsigned table = uutTableGeneration();
    runTable = table;
    cyclesRunning = true;
    int continuous = 0;
    do {
        // An abort pressed before the first step keeps the cycle from initiating at all.
        ProcessSystemEvents();
        if (acquisitionStopped()) return endStoppedRun(panel, control, table);
        for (AcquisitionStep step : kCycle) {
            const bool carryOn = step();
            ProcessSystemEvents();
            if (acquisitionStopped()) return endStoppedRun(panel, control, table);
            // The first failure has been reported; it ends the run rather than repeating.
            if (!carryOn) return endFailedRun(panel, control);
        }
        ProcessSystemEvents();
        if (acquisitionStopped()) return endStoppedRun(panel, control, table);
        GetCtrlVal(panel, PANEL_CONTINUOUS, &continuous);
    } while (continuous == 1);

    cyclesRunning = false;
    showIdle(panel, control);
    drawReadingViews();
    // The button reads 1 again, and so does acqAbort: a run this one was started inside (an
    // abort and a new start within one pass of the events) ends at its next check instead of
    // carrying on behind the idle button.
    acqAbort = kButtonIdle;
    return 0;
}

void blankReadingsUnlessFrom(const UutRecord& uut) {
    const ReadingOrigin& origin = shownReadings;
    if (!origin.shown) return;
    if (origin.table == uutTableGeneration() && origin.record == whichUUT &&
        origin.function == uut.function)
        return;
    shownReadings = {};
    SetCtrlVal(panelHandle, PANEL_READING, 0.0);
    ResetTextBox(panelHandle, PANEL_READINGS, "");
    SetCtrlVal(panelHandle, PANEL_UNITS, "");
    SetCtrlVal(panelHandle, PANEL_OVERFLOW, 0);
}

bool acquisitionRunning() { return cyclesRunning; }

void measAbort() {
    setFunctionOrigin("measAbort");
    if (UutRecord* uut = currentRecord())
        namedCallFailed(RX_NAMED_CALL(kprx4160_abor), uut->instrHndl);
}

bool measInit() {
    setFunctionOrigin("measInit");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return false;
    cycleStartedAt = wallClockSeconds();
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_initImm), uut->instrHndl)) return false;
    startCycleClock(*uut);
    return true;
}

bool measArm() {
    setFunctionOrigin("measArm");
    return waitWhile(kWaitingForArm);
}

bool measTrig() {
    setFunctionOrigin("measTrig");
    // Ends when the instrument no longer waits for a trigger, or no longer measures at all.
    return waitWhile(kWaitingForTrigger);
}

bool measComplete() {
    setFunctionOrigin("measComplete");
    return waitWhile(kMeasuring);
}

bool getInstrData() {
    std::fill(std::begin(readingBuf), std::end(readingBuf), 0.0);
    int readType = -1;
    GetCtrlIndex(panelHandle, PANEL_READ_TYPE, &readType);
    setFunctionOrigin("getInstrData");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return false;

    const ViSession vi = uut->instrHndl;
    if (readType == kReadAsMessage) {
        // Readings beyond the buffer's room are read and dropped, never stored past it.
        setDriverFunctionCalled("kprx4160_fetc_Q");
        if (callFailed(vi,
                       kprx4160_fetcUpTo_Q(vi, readingBuf, kReadingCapacity, &uut->readingCount)))
            return false;
    } else if (readType == kReadFromRegister) {
        // A maximum of 0 reads up to the driver's own limit, which the buffers hold.
        if (namedCallFailed(RX_NAMED_CALL(kprx4160_reg_read), vi, readingBuf, readingFlagBuf,
                            &uut->readingCount, ViInt32{0}))
            return false;
    }

    // A message read leaves the flags as the last register read left them.
    const int count = readingsHeld(*uut);
    const bool fromRegister = readType == kReadFromRegister;
    bool anyOverload = false;
    for (int i = 0; i < count; ++i) anyOverload = anyOverload || overloaded(i, fromRegister);
    const bool flagged = anyOverload || std::any_of(readingFlagBuf, readingFlagBuf + count,
                                                    [](ViInt16 flag) { return flag != 0; });

    const bool oneReading = uut->sampleCount == 1 && uut->trigCount == 1;
    if (oneReading) {
        SetCtrlVal(panelHandle, PANEL_READING, readingBuf[0]);
    } else {
        showReadingList(count, fromRegister);
    }
    // An overloaded single reading is marked where its unit stands.
    const bool markOverload = oneReading && count > 0 && overloaded(0, fromRegister);
    SetCtrlVal(panelHandle, PANEL_UNITS, markOverload ? kOverloadText : unitName(uut->function));
    SetCtrlVal(panelHandle, PANEL_OVERFLOW, flagged ? 1 : 0);
    shownReadings = {true, uutTableGeneration(), whichUUT, uut->function};
    showNewReadings(*uut, readingBuf, fromRegister ? readingFlagBuf : nullptr, count,
                    cycleStartedAt);
    return true;
}

bool updateCalc() {
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return false;
    if (uut->calcState == 0) return true;
    setFunctionOrigin("updateCalc");
    const ViSession vi = uut->instrHndl;
    if (uut->calcFunc == kprx4160_CALC_FUNC_AVER) {
        if (namedCallFailed(RX_NAMED_CALL(kprx4160_average_Q), vi, &uut->averageCount,
                            &uut->average, &uut->maximum, &uut->minimum))
            return false;
    } else if (uut->calcFunc == kprx4160_CALC_FUNC_LIM) {
        if (driverCallFailed(kQuestionableConditionQuery, kprx4160_queryDeviceStatusReg, vi,
                             ViInt16{kprx4160_QUESTIONABLE_CONDITION}, &uut->regQuesCondition))
            return false;
    }
    updateCalcDisplay();
    return true;
}
