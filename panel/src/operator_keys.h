// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The acquisition from the keyboard, through the Acquire menu: Run (F5) starts what the Run
// button starts, Abort (Esc) stops a running acquisition as a second press does, and Ctrl+T flips
// the continuous switch.

void runFromKeyboard(int menuBar, int menuItem, void* callbackData, int panel);
void abortFromKeyboard(int menuBar, int menuItem, void* callbackData, int panel);
void toggleContinuous(int menuBar, int menuItem, void* callbackData, int panel);
void registerOperatorKeyCallbacks();
