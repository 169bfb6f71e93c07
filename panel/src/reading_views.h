// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The views fed by every fetch: the meter display, the instrument's reading history with its
// trend and histogram, and the statistics over the plot window. During a continuous run the
// plots are redrawn at most ten times a second, so that drawing never holds up the readings;
// a fetch outside a continuous run is drawn at once.

#include <kprx4160.h>

struct UutRecord;

// Takes the `count` readings of one fetch from the instrument of `uut`; `flags` (null: none)
// marks overloads as a register read reports them. `cycleStarted` (seconds since the epoch) is
// when the cycle that took them was initiated; 0 takes the time of the instrument's last reading
// before. Each reading is given the time readingTimes says.
void showNewReadings(const UutRecord& uut, const ViReal64* readings, const ViInt16* flags,
                     int count, double cycleStarted = 0.0);

// Redraws the plots and the statistics of the current instrument now.
void drawReadingViews();

// Callbacks of the plot controls.
int plotSettings(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int resetStatistics(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
void registerReadingViewCallbacks();
