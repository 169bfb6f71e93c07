// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The program's start, its main panel, the choice of the current instrument and quitting.

// The main panel.
extern int panelHandle;

// The whole program: registers the callbacks, starts the panel and runs the user interface
// until the main window is closed. Returns the program's exit code.
int runFrontPanel();

// Loads and shows the main panel dimmed and opens the first multimeter found; false when the
// main panel cannot be shown (the operator has been told). The callbacks must be registered.
bool startFrontPanel();

// Adds record `index` of the table to the UUT ring as item `index`, labelled with its resource
// name; and empties the ring.
void listUut(int index);
void clearUutRing();

// Control callback of the UUT ring: makes the chosen instrument current and redraws from it.
int SetWhichUUT(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
// Panel callback of the main panel: closing it closes every instrument and ends the program.
int quitMain(int panel, int event, void* callbackData, int eventData1, int eventData2);
