// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The sample panel, opened from the main panel's menu over the dimmed main panel: sample count,
// source and timer, written together with one driver call and read back together.

#include "uut_record.h"

// The sample panel while loaded, else 0.
extern int sampPanelHandle;

// Draws the sample panel from the current record; the timer shows only for the timer source.
void updateSamplePanel();

// Menu callback of the main panel.
void loadSamplePanel(int menuBar, int menuItem, void* callbackData, int panel);
// Panel callback: discards the panel and redraws the main panel from the instrument.
int quitSamplePanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
// Control callback of the sample panel's controls: writes all three values, whichever called.
int setSampleParams(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
