// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The Help menu: the operator guide in a window of its own, and About: the versions of the
// panel, the driver and the VISA library, and the open instrument's identity and revisions.

#include <string>

void showOperatorGuide(int menuBar, int menuItem, void* callbackData, int panel);
void showAbout(int menuBar, int menuItem, void* callbackData, int panel);
// The text About shows.
std::string aboutText();
void registerHelpMenuCallbacks();

// The operator guide's window while it is open, else 0.
extern int helpPanelHandle;
