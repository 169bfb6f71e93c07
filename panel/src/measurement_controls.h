// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The main panel's measurement configuration: function, range with automatic ranging, aperture,
// integration time, input channel, read type and detector bandwidth. Each control writes its
// setting to the current instrument, reads it back, reports a mismatch and redraws the main
// panel from the instrument. Range, aperture and integration time go to the driver functions of
// the function the instrument is in.

// Control callbacks of the main panel.
int setFunction(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
// "Auto Range" (value -1.0) switches automatic ranging on; any other item sets a fixed range.
int setRange(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int setAperture(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setNPLC(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int setChan(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
// Keeps the chosen item's index in the record (the acquisition reads by it) before the driver call.
int setReadType(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int setBwDetect(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
