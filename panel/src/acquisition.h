// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Taking readings with the main panel's Run/Abort button. One press runs measurement cycles:
// initiate, wait until the instrument is armed, trigger it in software where its trigger source
// needs that (each trigger of the trigger count), wait until the measurement is complete, fetch
// the readings (as a message or from the reading register, by the read-type ring), show them,
// and update the calculate results; while the continuous switch is on the cycle repeats. The
// first failure is reported once and ends the run. A cycle whose triggers come from the panel or
// the instrument itself is given the time its settings imply and a margin; past it the run is
// aborted and reported. The three lamps show the condition bits they name, polled every few
// milliseconds. Every step and every wait lets pending events run, so the
// operator can change settings meanwhile, and a second press on the button (running acqData
// again, nested) aborts. Closing the instruments or quitting ends the cycle before it touches the
// instrument table again.

#include <kprx4160.h>

#include "uut_record.h"

// Room for the most readings the instrument's reading memory and the driver's register read
// deliver.
inline constexpr ViInt32 kReadingCapacity = kprx4160_FIFO_DEFAULT_READINGS;

// Non-zero: stop. The value of PANEL_ACQUIRE as acqData last read it, or 1 once a run has ended
// or the instrument table it worked on went away.
extern ViInt32 acqAbort;
// The readings of the last fetch or read, and the flags of the last register read (0 at start).
extern ViReal64 readingBuf[kReadingCapacity];
extern ViInt16 readingFlagBuf[kReadingCapacity];
// Units of the readings by measurement function.
extern const char* const unitNames[kprx4160_FUNC_MAX + 1];

// The unit text of `function`, empty for a function the instrument does not have.
const char* unitName(ViInt16 function);

// Control callback of PANEL_ACQUIRE: runs cycles while the button shows "Abort"; a press while
// they run aborts them.
int acqData(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Empties the reading display, the list and the units unless the readings shown were made by
// `uut` (the current record) in its present measurement function: a reading shown beside another
// instrument or function would be taken for one of its own.
void blankReadingsUnlessFrom(const UutRecord& uut);

// Aborts the current instrument's measurement; a failure is reported.
void measAbort();
// Whether a press on Run started cycles that have not ended yet.
bool acquisitionRunning();

// The steps of a cycle, on the current record; each reports its own failure and returns false,
// which ends the run.
bool measInit();
bool measArm();
bool measTrig();
bool measComplete();
bool getInstrData();
bool updateCalc();
