// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Opening and closing the multimeters: open the first one found, choose one from a list, open
// all of them, close every open one. Each opening scans the VXI system and replaces the
// instrument table with a new one holding exactly the instruments it opens.

#include <kprx4160.h>

// Multimeters the last scan found (not the number of open instruments, which is numUUT).
extern ViInt16 numFound;

// The instrument selection panel while loaded.
extern int initPanelHandle;

// Menu callback of the three initialization items, told apart by the item.
void InstrumentInitialize(int menuBar, int menuItem, void* callbackData, int panel);
// Control callback of the selection list: opens the chosen multimeter as the only instrument.
int SelectResource(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
// Menu callback: closes every open instrument and releases the table.
void InstrumentClose(int menuBar, int menuItem, void* callbackData, int panel);
