// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The Data menu: the current instrument's readings (the plot window) saved to a file with their
// settings, copied to the clipboard, or logged to a file as they arrive.

void saveReadings(int menuBar, int menuItem, void* callbackData, int panel);
void copyReadings(int menuBar, int menuItem, void* callbackData, int panel);
// Starts a log in a file the operator names, or ends the running one.
void logToFile(int menuBar, int menuItem, void* callbackData, int panel);
void registerDataMenuCallbacks();
