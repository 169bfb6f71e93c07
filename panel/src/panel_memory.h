// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What the panel remembers between runs: the resource names last opened (offered again in the
// selection panel), the main window's size and place, which panels were open beside it, and the
// plot settings.

#include <string>
#include <vector>

inline constexpr int kRecentResources = 10;

// Puts `name` first in the recent list (once), keeping the newest kRecentResources.
void rememberResource(const char* name);
std::vector<std::string> recentResources();

// The main window's geometry and the plot settings as the last run left them; before the main
// panel is shown.
void restorePanelMemory();
void savePanelMemory();
void savePlotSettings();
// Reopens the panels that were open beside the main one when the last run ended; once an
// instrument is open, for they show and change it.
void reopenPanels();

// Fills the selection panel's recent ring.
void showRecentResources(int selectionPanel);
// Control callback of the recent ring: the chosen name goes into the typed name.
int chooseRecent(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
