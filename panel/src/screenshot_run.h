// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The program run for pictures and checks without an operator: starts the panel, opens the
// first multimeter found, takes one reading, writes a PNG of the main window to `fileName` and
// ends. No popup waits for anyone: each one is written to the standard error stream instead.
// Returns the program's exit code: 0 with the picture written, 1 otherwise.
int runScreenshot(const char* fileName);
