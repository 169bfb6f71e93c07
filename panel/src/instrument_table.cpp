// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "instrument_table.h"

#include <new>

#include <visa.h>

#include "error_channel.h"

// Owns the array of instrument records and the index and count that go with it. Replacing and
// releasing both pass through discardTable, which resets these together and advances the
// generation. Other code reaches the current record through currentRecord, which checks the index
// first.
UutRecord* uutList = nullptr;
ViInt16 numUUT = 0;
ViInt32 whichUUT = 0;

namespace {

// The allocated length, which bounds the index and the closing loop; numUUT is only a count and
// may differ.
int tableSize = 0;
unsigned generation = 0;

// The trailing parentheses zero the records; nothrow gives the nullptr that replaceUutTable tests.
UutRecord* allocateZeroFilled(std::size_t count) { return new (std::nothrow) UutRecord[count](); }

UutTableAllocator allocateTable = allocateZeroFilled;

void discardTable() {
    delete[] uutList;
    uutList = nullptr;
    tableSize = 0;
    numUUT = 0;
    whichUUT = 0;
    ++generation;
}

}  // namespace

bool replaceUutTable(int count) {
    // Must precede discardTable, because the handles live in the records it frees.
    for (int i = 0; i < tableSize; ++i) closeRecordSession(uutList[i]);
    discardTable();

    if (count < 1) return false;
    uutList = allocateTable(static_cast<std::size_t>(count));
    if (uutList == nullptr) {
        setDriverFunctionCalled("allocating the instrument table of %d records", count);
        status = kprx4160_ALLOCATION_ERROR;
        errorPopup(VI_NULL, status, functionOrigin, driverFunctionCalled);
        return false;
    }
    tableSize = count;
    return true;
}

void releaseUutTable() { discardTable(); }

UutRecord* currentRecord() {
    if (uutList == nullptr || whichUUT < 0 || whichUUT >= tableSize) return nullptr;
    return &uutList[whichUUT];
}

bool instrumentOpen() {
    const UutRecord* record = currentRecord();
    return record != nullptr && record->instrHndl != VI_NULL;
}

ViStatus closeRecordSession(UutRecord& record) {
    if (record.instrHndl == VI_NULL) return VI_SUCCESS;
    const ViStatus result = kprx4160_close(record.instrHndl);
    // A failed close keeps the handle, so a later call can try again.
    if (result >= VI_SUCCESS) record.instrHndl = VI_NULL;
    return result;
}

unsigned uutTableGeneration() { return generation; }

void setUutTableAllocator(UutTableAllocator allocator) {
    allocateTable = allocator != nullptr ? allocator : allocateZeroFilled;
}
