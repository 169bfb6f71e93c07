// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The table of open instruments: one UutRecord per instrument, the count of records that hold
// (or were meant to hold) an open instrument, and the index of the current one. The table is
// replaced as a whole, never grown in place.

#include <cstddef>

#include "uut_record.h"

extern UutRecord* uutList;
extern ViInt16 numUUT;
extern ViInt32 whichUUT;

// Replaces the table by `count` (at least 1) zero-filled records with no instrument counted (numUUT
// and whichUUT 0). Sessions the old table still holds (what a partly failed open-all leaves) are
// closed first. On an allocation failure the operator is told with errorPopup, there is no
// table afterwards and false is returned.
bool replaceUutTable(int count);

// Releases the table; numUUT and whichUUT become 0. The sessions must have been closed.
void releaseUutTable();

// The record at whichUUT, or nullptr when the table has none there.
UutRecord* currentRecord();

// Whether the current record holds an open session: what every path that makes the main panel
// live again asks first.
bool instrumentOpen();

// Closes the session of `record` unless it has none (never opened, or closed already); a
// closed record holds VI_NULL. Returns the driver's status.
ViStatus closeRecordSession(UutRecord& record);

// Changes each time a table is replaced or released, so that a loop running inside a callback
// can tell that a nested callback took its table away.
unsigned uutTableGeneration();

// Tests make the allocation fail through this; nullptr restores the ordinary allocation.
using UutTableAllocator = UutRecord* (*)(std::size_t count);
void setUutTableAllocator(UutTableAllocator allocator);
