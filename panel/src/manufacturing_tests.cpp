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

// Tests 4, 5 and 6 are set and read by their names and reported under their numbers.
constexpr MfgTestControl kTest0{.origin = "setMfgTest0", .test = 0, .setCommand = "MFGTEST 0 %d"};
constexpr MfgTestControl kTest1{.origin = "setMfgTest1", .test = 1, .setCommand = "MFGTEST 1 %d"};
constexpr MfgTestControl kTest2{
    .origin = "setMfgTest2", .test = 2, .setCommand = "MFGTEST 2 #H0120", .fixedCommand = true};
constexpr MfgTestControl kTest4{.origin = "setMfgTest4",
                                .test = 4,
                                .setCommand = "MFGTEST:ACDAC %d",
                                .query = "MFGTEST:ACDAC?",
                                .readBack = ReadBack::Integer};
constexpr MfgTestControl kTest5{.origin = "setMfgTest5",
                                .test = 5,
                                .setCommand = "MFGTEST:CAL_SCALE %d",
                                .query = "MFGTEST:CAL_SCALE?",
                                .readBack = ReadBack::Integer};
constexpr MfgTestControl kTest6{.origin = "setMfgTest6",
                                .test = 6,
                                .setCommand = "MFGTEST:CAL_OFFSET %d",
                                .query = "MFGTEST:CAL_OFFSET?",
                                .readBack = ReadBack::Integer};
constexpr MfgTestControl kTest7{.origin = "setMfgTest7",
                                .test = 7,
                                .setCommand = "MFGTEST 7 %d",
                                .query = "MFGTEST? 7",
                                .readBack = ReadBack::Integer};
constexpr MfgTestControl kTest8{.origin = "setMfgTest8",
                                .test = 8,
                                .setCommand = "MFGTEST 8 %d",
                                .query = "MFGTEST? 8",
                                .readBack = ReadBack::Integer};
// Wherever its control sits, test 21 redraws the calibration panel.
constexpr MfgTestControl kTest21{.origin = "setMfgTest21",
                                 .test = 21,
                                 .setCommand = "MFGTEST 21 %d",
                                 .readBack = ReadBack::SetValue};
constexpr MfgTestControl kTest20{.origin = "setMfgTest20",
                                 .test = 20,
                                 .setCommand = "MFGTEST 20 %d",
                                 .query = "MFGTEST? 20",
                                 .readBack = ReadBack::OnFlag,
                                 .refresh = refreshCalLinPanel};
constexpr MfgTestControl kTest22{.origin = "setMfgTest22",
                                 .test = 22,
                                 .setCommand = "MFGTEST 22 %d",
                                 .query = "MFGTEST? 22",
                                 .readBack = ReadBack::Integer,
                                 .refresh = refreshCalLinPanel};
constexpr MfgTestControl kTest23{.origin = "setMfgTest23",
                                 .test = 23,
                                 .setCommand = "MFGTEST 23 %d",
                                 .query = "MFGTEST? 23",
                                 .readBack = ReadBack::Integer,
                                 .refresh = refreshCalLinPanel};
constexpr MfgTestControl kTest32{.origin = "setMfgTest32",
                                 .test = 32,
                                 .setCommand = "MFGTEST 32 %d",
                                 .query = "MFGTEST? 32",
                                 .readBack = ReadBack::Integer,
                                 .refresh = refreshCalLinPanel};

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

struct MfgTable {
    const char* origin;
    const int* controls;  // kMfgTableEntries of them, in entry order
    ViInt32 (UutRecord::*entries)[kMfgTableEntries];
    const char* setCommand;    // entry, value
    const char* query;         // entry
    const char* mismatchText;  // entry, value, queried value
};

constexpr MfgTable kTest10{
    "setMfgTest10",
    kMfgTest10Controls,
    &UutRecord::mfgTest10,
    "MFGTEST 10 %d %d",
    "MFGTEST? 10 %d",
    "MFGTEST 10 %d query does not match set value.  \n Set Value = %d \n Queried value = %d"};
constexpr MfgTable kTest11{
    "setMfgTest11",
    kMfgTest11Controls,
    &UutRecord::mfgTest11,
    "MFGTEST 11 %d %d",
    "MFGTEST? 11 %d",
    "MFGTEST 11 %d query does not match set value.  \n Set Value = %d \n Queried value = %d"};
constexpr MfgTable kTest12{
    "setMfgTest12",
    kMfgTest12Controls,
    &UutRecord::mfgTest12,
    "MFGTEST 12 %d %d",
    "MFGTEST? 12 %d",
    "MFGTEST 12 %d query does not match set value.  \n Set Value = %d \n Queried value = %d"};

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

    if (directCommandFailed(*uut, table.setCommand, entry, value)) return 0;
    if (directCommandFailed(*uut, table.query, entry)) return 0;
    ViInt32& stored = (uut->*table.entries)[entry];
    stored = replyAsInteger(dioReply);
    if (stored != value) showMismatch(kMismatchTitle, table.mismatchText, entry, value, stored);
    refreshCalLinPanel(*uut);
    return 0;
}

}  // namespace

int setMfgTest0(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest0, panel, control, event);
}
int setMfgTest1(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest1, panel, control, event);
}
int setMfgTest2(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest2, panel, control, event);
}
int setMfgTest4(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest4, panel, control, event);
}
int setMfgTest5(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest5, panel, control, event);
}
int setMfgTest6(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest6, panel, control, event);
}
int setMfgTest7(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest7, panel, control, event);
}
int setMfgTest8(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest8, panel, control, event);
}

int setMfgTest10(int panel, int control, int event, void*, int, int) {
    return setMfgTableEntry(kTest10, panel, control, event);
}
int setMfgTest11(int panel, int control, int event, void*, int, int) {
    return setMfgTableEntry(kTest11, panel, control, event);
}
int setMfgTest12(int panel, int control, int event, void*, int, int) {
    return setMfgTableEntry(kTest12, panel, control, event);
}

int setMfgTest20(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest20, panel, control, event);
}
int setMfgTest21(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest21, panel, control, event);
}
int setMfgTest22(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest22, panel, control, event);
}
int setMfgTest23(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest23, panel, control, event);
}
int setMfgTest32(int panel, int control, int event, void*, int, int) {
    return runMfgTest(kTest32, panel, control, event);
}
