// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "manufacturing_tests.h"

#include <algorithm>

#include <userint.h>

#include "calibration_panel.h"
#include "linear_calibration_panel.h"
#include "set_and_verify.h"
#include "settings_refresh.h"

namespace {

constexpr const char* kMismatchTitle = "MFGTEST error";
// Test number, value written, value read back.
constexpr const char* kMismatchText =
    "MFGTEST %d query does not match set value.  \n Set Value = %d \n Queried value = %d";
// Test number, entry, value written, value read back.
constexpr const char* kTableMismatchText =
    "MFGTEST %d %d query does not match set value.  \n Set Value = %d \n Queried value = %d";

enum class ReadBack {
    None,      // the set command is followed by the refresh at once
    SetValue,  // no query reads the test, so the value sent stands in the record
    Integer,   // the reply as a decimal integer
    OnFlag,    // 1 when the reply is 251, else 0
};
constexpr ViInt32 kOnReply = 251;

struct MfgTestControl {
    const char* origin;
    int test;                     // the mfgTest entry the value belongs to
    const char* setCommand;       // takes the control's value as "%d" unless fixedCommand
    bool fixedCommand = false;    // no control is read
    const char* query = nullptr;  // nullptr: no read-back
    ReadBack readBack = ReadBack::None;
    PanelRefresh refresh = refreshCalPanel;
};

// One row per test a control sets, by its number. Tests 4, 5 and 6 are set and read by their
// names and reported under their numbers; test 21 redraws the calibration panel wherever its
// control sits.
constexpr MfgTestControl kMfgTests[] = {
    {.origin = "setMfgTest0", .test = 0, .setCommand = "MFGTEST 0 %d"},
    {.origin = "setMfgTest1", .test = 1, .setCommand = "MFGTEST 1 %d"},
    {.origin = "setMfgTest2", .test = 2, .setCommand = "MFGTEST 2 #H0120", .fixedCommand = true},
    {.origin = "setMfgTest4",
     .test = 4,
     .setCommand = "MFGTEST:ACDAC %d",
     .query = "MFGTEST:ACDAC?",
     .readBack = ReadBack::Integer},
    {.origin = "setMfgTest5",
     .test = 5,
     .setCommand = "MFGTEST:CAL_SCALE %d",
     .query = "MFGTEST:CAL_SCALE?",
     .readBack = ReadBack::Integer},
    {.origin = "setMfgTest6",
     .test = 6,
     .setCommand = "MFGTEST:CAL_OFFSET %d",
     .query = "MFGTEST:CAL_OFFSET?",
     .readBack = ReadBack::Integer},
    {.origin = "setMfgTest7",
     .test = 7,
     .setCommand = "MFGTEST 7 %d",
     .query = "MFGTEST? 7",
     .readBack = ReadBack::Integer},
    {.origin = "setMfgTest8",
     .test = 8,
     .setCommand = "MFGTEST 8 %d",
     .query = "MFGTEST? 8",
     .readBack = ReadBack::Integer},
    {.origin = "setMfgTest21",
     .test = 21,
     .setCommand = "MFGTEST 21 %d",
     .readBack = ReadBack::SetValue},
    {.origin = "setMfgTest20",
     .test = 20,
     .setCommand = "MFGTEST 20 %d",
     .query = "MFGTEST? 20",
     .readBack = ReadBack::OnFlag,
     .refresh = refreshCalLinPanel},
    {.origin = "setMfgTest22",
     .test = 22,
     .setCommand = "MFGTEST 22 %d",
     .query = "MFGTEST? 22",
     .readBack = ReadBack::Integer,
     .refresh = refreshCalLinPanel},
    {.origin = "setMfgTest23",
     .test = 23,
     .setCommand = "MFGTEST 23 %d",
     .query = "MFGTEST? 23",
     .readBack = ReadBack::Integer,
     .refresh = refreshCalLinPanel},
    {.origin = "setMfgTest32",
     .test = 32,
     .setCommand = "MFGTEST 32 %d",
     .query = "MFGTEST? 32",
     .readBack = ReadBack::Integer,
     .refresh = refreshCalLinPanel},
};

// The row of `test`, found while compiling: a test with no row does not compile.
constexpr const MfgTestControl& findMfgTest(int test) {
    for (const MfgTestControl& row : kMfgTests)
        if (row.test == test) return row;
    throw "no such manufacturing test";
}
template <int Test>
const MfgTestControl& mfgTest() {
    static constexpr const MfgTestControl& row = findMfgTest(Test);
    return row;
}

int runMfgTest(const MfgTestControl& test, int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin(test.origin);
    ViInt32 value = 0;
    if (!test.fixedCommand) GetCtrlVal(panel, control, &value);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    const bool failed = test.fixedCommand ? directCommandFailed(*uut, "%s", test.setCommand)
                                          : directCommandFailed(*uut, test.setCommand, value);
    if (failed) return 0;
    ViInt32& stored = uut->mfgTest[test.test];
    if (test.readBack == ReadBack::SetValue) stored = value;
    if (test.query != nullptr) {
        if (directCommandFailed(*uut, "%s", test.query)) return 0;
        const ViInt32 reply = replyAsInteger(dioReply);
        stored = test.readBack == ReadBack::OnFlag ? (reply == kOnReply ? 1 : 0) : reply;
        if (stored != value) showMismatch(kMismatchTitle, kMismatchText, test.test, value, stored);
    }
    test.refresh(*uut);
    return 0;
}

// Tests 10, 11 and 12 are tables: "MFGTEST <test> <entry> <value>" sets an entry,
// "MFGTEST? <test> <entry>" reads it back.
struct MfgTable {
    const char* origin;
    int test;
    const int* controls;  // kMfgTableEntries of them, in entry order
    ViInt32 (UutRecord::*entries)[kMfgTableEntries];
};

constexpr MfgTable kMfgTables[] = {
    {"setMfgTest10", 10, kMfgTest10Controls, &UutRecord::mfgTest10},
    {"setMfgTest11", 11, kMfgTest11Controls, &UutRecord::mfgTest11},
    {"setMfgTest12", 12, kMfgTest12Controls, &UutRecord::mfgTest12},
};

constexpr const MfgTable& findMfgTable(int test) {
    for (const MfgTable& row : kMfgTables)
        if (row.test == test) return row;
    throw "no such manufacturing table";
}
template <int Test>
const MfgTable& mfgTable() {
    static constexpr const MfgTable& row = findMfgTable(Test);
    return row;
}

int setMfgTableEntry(const MfgTable& table, int panel, int control, int event) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin(table.origin);
    const int* end = table.controls + kMfgTableEntries;
    const int* found = std::find(table.controls, end, control);
    // A control with no entry in the table has nothing to set.
    if (found == end) return 0;
    const int entry = static_cast<int>(found - table.controls);
    ViInt32 value = 0;
    GetCtrlVal(panel, control, &value);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    if (directCommandFailed(*uut, "MFGTEST %d %d %d", table.test, entry, value)) return 0;
    if (directCommandFailed(*uut, "MFGTEST? %d %d", table.test, entry)) return 0;
    ViInt32& stored = (uut->*table.entries)[entry];
    stored = replyAsInteger(dioReply);
    if (stored != value)
        showMismatch(kMismatchTitle, kTableMismatchText, table.test, entry, value, stored);
    refreshCalLinPanel(*uut);
    return 0;
}

}  // namespace

int setMfgTest0(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<0>(), panel, control, event);
}
int setMfgTest1(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<1>(), panel, control, event);
}
int setMfgTest2(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<2>(), panel, control, event);
}
int setMfgTest4(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<4>(), panel, control, event);
}
int setMfgTest5(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<5>(), panel, control, event);
}
int setMfgTest6(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<6>(), panel, control, event);
}
int setMfgTest7(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<7>(), panel, control, event);
}
int setMfgTest8(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<8>(), panel, control, event);
}

int setMfgTest10(int panel, int control, int event, void*, int, int) {
    return setMfgTableEntry(mfgTable<10>(), panel, control, event);
}
int setMfgTest11(int panel, int control, int event, void*, int, int) {
    return setMfgTableEntry(mfgTable<11>(), panel, control, event);
}
int setMfgTest12(int panel, int control, int event, void*, int, int) {
    return setMfgTableEntry(mfgTable<12>(), panel, control, event);
}

int setMfgTest20(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<20>(), panel, control, event);
}
int setMfgTest21(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<21>(), panel, control, event);
}
int setMfgTest22(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<22>(), panel, control, event);
}
int setMfgTest23(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<23>(), panel, control, event);
}
int setMfgTest32(int panel, int control, int event, void*, int, int) {
    return runMfgTest(mfgTest<32>(), panel, control, event);
}
