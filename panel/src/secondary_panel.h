// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The panels the main panel's menu opens beside it (trigger, sample, calibration, linear
// calibration): one copy of each at a time, its handle held in a global while it is loaded.

// Whether `panel` is loaded now; handles of discarded panels are never reused.
bool panelIsLoaded(int panel);

// Loads panel `resource` of "Rxpanel.uir" as a top-level panel into `handle`, unless `handle`
// holds a loaded panel already: opening a panel again brings the open one back rather than a
// second copy.
void loadSecondaryPanel(int& handle, int resource);

// Discards `panel` on its close event; `handle` forgets it when it was the one it held.
void discardSecondaryPanel(int& handle, int panel);

// Undims the main panel that a secondary panel dimmed, unless the instruments were closed
// meanwhile: then it keeps its dimmed, no-instrument look.
void undimMainPanel();

// Discards every panel opened beside the main one (trigger, sample, calibration, linear
// calibration, status, direct I/O, revisions): they show and change an instrument, and once the
// instruments are closed there is none. Loops running on them end at their next check.
void discardSecondaryPanels();
