// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The status panel: the current instrument's status byte and standard event status register
// bit by bit, polled once or continuously, its oldest error, and its three enable masks. It
// talks to the instrument directly and reports no failure: a failed query shows the value it
// left.

// The status panel while loaded.
extern int statPanelHandle;

// Control callback of the main panel's status button: opens the status panel over the dimmed
// main panel.
int Status(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Control callbacks of the status panel.
int statusPollQuery(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
// Polls without pause while the continuous toggle is on; the interface stays live in between.
int statusCpollQuery(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int statusErrorQuery(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int statusMaskClear(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int statusMaskUpdate(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int statusDone(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
// Panel callback of the status panel: closing its window is Done.
int quitStatusPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
