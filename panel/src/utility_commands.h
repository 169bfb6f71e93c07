// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Commands on the current instrument as a whole: reset, self-test, the oldest error of its
// queue, the revisions panel and the direct I/O panel for raw SCPI.

// The revisions and the direct I/O panel while loaded (a second load replaces the handle).
extern int revPanelHandle;
extern int dioPanelHandle;

// Menu callbacks of the main panel.
void InstrumentReset(int menuBar, int menuItem, void* callbackData, int panel);
void InstrumentSelfTest(int menuBar, int menuItem, void* callbackData, int panel);
void InstrumentError(int menuBar, int menuItem, void* callbackData, int panel);
void Revisions(int menuBar, int menuItem, void* callbackData, int panel);
void DirectIO(int menuBar, int menuItem, void* callbackData, int panel);

// Control callback of the direct I/O panel: sends the typed command, shows a query's reply.
int directSend(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
// Panel callbacks of the direct I/O and the revisions panel.
int quitDioPanel(int panel, int event, void* callbackData, int eventData1, int eventData2);
int quitRev(int panel, int event, void* callbackData, int eventData1, int eventData2);
