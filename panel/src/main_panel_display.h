// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Draws the main panel from the current record. It only reads the record: every value shown
// was read from the instrument by the refresh just before.

#include <kprx4160.h>

// The main panel's menu bar, fetched again by every updatePanel.
extern int menuBarHandle;

// 1: the live look, every setting drawn and the instrument commands enabled. 0: the dimmed
// look, values left as they are and only the initialization commands enabled. Both redraw the
// calculate area.
void updatePanel(ViUInt16 connected);

// Redraws the calculate results and shows the controls of the present calculate function.
void updateCalcDisplay();
