// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The linear calibration panel, opened from the main panel's menu beside the live main panel:
// the three tables of sixteen manufacturing-test values (tests 10, 11 and 12), the single test
// values 20, 21, 22, 23 and 32, and a reading taken with the instrument's read command, once or
// continuously, so that the effect of a change can be watched. Closing the panel, closing the
// instruments or quitting ends the reading loop before it touches the panel or the table again.

#include <kprx4160.h>

#include "uut_record.h"

// The linear calibration panel while loaded, else 0.
extern int calLinPanelHandle;

// Non-zero: stop the reading loop. The value of CALLINPANEL_ACQUIRE as acqLinData last read it,
// or 1 once the loop ended or its panel or table went away.
extern ViInt32 linAcqAbort;

// The controls of each table's entries 0 to 15; a control's place in its list is its entry.
extern const int kMfgTest10Controls[kMfgTableEntries];
extern const int kMfgTest11Controls[kMfgTableEntries];
extern const int kMfgTest12Controls[kMfgTableEntries];

// Draws the panel from the current record; with test 22 on, the reading shows as a whole
// number without units.
void updateCalLinPanel();
// queryDMMcalLin, then updateCalLinPanel.
void refreshCalLinPanel(UutRecord& uut);

// Menu callback of the main panel.
void loadCalLinPanel(int menuBar, int menuItem, void* callbackData, int panel);
int quitCalLinPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
// Control callback of CALLINPANEL_ACQUIRE: reads while the button shows "Abort"; a press while
// it reads aborts.
int acqLinData(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
