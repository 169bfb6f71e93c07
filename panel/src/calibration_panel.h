// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The calibration panel, opened from the main panel's menu beside the live main panel: the
// calibration security state, line frequency, count and the constants of the present function
// and range; storing the constants, loading the defaults, resetting calibration; and most of the
// manufacturing-test values. Beside it the main panel's zero calibration of the present DC
// voltage range. Each command redraws the panel from a fresh calibration read-back.

#include "uut_record.h"

// The calibration panel while loaded, else 0.
extern int calPanelHandle;

// Draws the calibration panel from the current record; store, defaults and reset are dimmed
// while calibration is secured.
void updateCalPanel();
// queryDMMcal, then updateCalPanel.
void refreshCalPanel(UutRecord& uut);

// Menu callback of the main panel.
void loadCalPanel(int menuBar, int menuItem, void* callbackData, int panel);
int quitCalPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);

// Control callbacks of the calibration panel. Securing passes calSecurityCode without asking;
// unsecuring asks for the code in a masked "Security Password" prompt.
int setCalSecState(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int setCalLfr(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
// Stores with the code the instrument last reported while unsecured.
int setCalStore(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setCalDef(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int calReset(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Control callback of the main panel: the zero calibration of the present DC voltage range.
int CalZero(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
