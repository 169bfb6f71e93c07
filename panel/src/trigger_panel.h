// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The trigger panel, opened from the main panel's menu over the dimmed main panel: trigger
// source, slope, buffering, count and delay, the eight TTL trigger outputs and their polarity,
// and the output trigger test. Each control writes its setting, reads it back, reports a
// mismatch and redraws the panel from a fresh trigger read-back.

#include "uut_record.h"

// The trigger panel while loaded, else 0.
extern int trigPanelHandle;

// The TTL line controls in line order 0 to 7; a control's place here is its line.
inline constexpr int kTtlLineControlCount = kTtlLines;
extern const int kTtlLineControls[kTtlLineControlCount];

// Draws the trigger panel from the current record. The output slope keeps what the operator
// last chose: the instrument's polarity is not drawn.
void updateTrigPanel();
// queryDMMtrig, then updateTrigPanel.
void refreshTrigPanel(UutRecord& uut);

// Menu callback of the main panel.
void loadTrigPanel(int menuBar, int menuItem, void* callbackData, int panel);
// Panel callback: discards the panel and undims the main panel, without a refresh.
int quitTrigPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Control callbacks of the trigger panel.
int setTrigSource(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int setTrigSlope(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int setTrigBuff(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setTrigCount(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// Writes the automatic-delay switch and the delay together.
int setTrigDelay(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
// One TTL line: switched off first, then to the control's state.
int setTrigOut(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
int setTrigOutSlope(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// Drives all eight TTL lines and sets the output polarity negative; redraws nothing.
int outpTrigTest(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
