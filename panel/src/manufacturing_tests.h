// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The instrument's factory test and adjustment commands ("MFGTEST"), which the driver has no
// functions for: each control sends its test's set command as a direct command and, for most
// tests, reads the value back with the test's query, reports a mismatch and redraws its panel.
// Tests 0, 1, 2, 4 to 8 and 21 sit on the calibration panel, tests 10, 11, 12, 20, 22, 23 and 32
// on the linear calibration panel.

// Control callbacks.
int setMfgTest0(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setMfgTest1(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
// Sends the fixed command "MFGTEST 2 #H0120"; reads no control.
int setMfgTest2(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setMfgTest4(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setMfgTest5(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setMfgTest6(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setMfgTest7(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setMfgTest8(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
// One entry of a table: the entry is the calling control's place in the table's control list;
// a control outside the list sends nothing.
int setMfgTest10(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setMfgTest11(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setMfgTest12(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// An on/off test: the instrument's reply counts as on only when it is 251.
int setMfgTest20(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// No query reads test 21: the value sent stands in the record.
int setMfgTest21(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setMfgTest22(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setMfgTest23(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setMfgTest32(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
