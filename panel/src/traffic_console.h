// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The traffic console: the SCPI the panel exchanged with its instruments, from the I/O trace the
// VISA library writes (RXVISA_TRACE; the console starts one in a scratch file when none runs).
// It follows the trace in force: the one RXVISA_TRACE names when the console opens and at each
// refresh, which the library takes up whenever an instrument is opened.
// One line per message, "time session -> text" for what was written and "<-" for what was
// read, security codes masked; the newest kTrafficLines lines, refreshed as readings arrive and
// by its Refresh button, and copyable.

#include <string>

inline constexpr int kTrafficLines = 500;

// The console line of one trace line, or "" for a trace line that carries no message.
std::string trafficLine(const std::string& traceLine);

void showTrafficConsole(int menuBar, int menuItem, void* callbackData, int panel);
// Reads what the trace gained since the last refresh into the open console.
void refreshTrafficConsole();
int trafficConsoleButtons(int panel, int control, int event, void* callbackData, int eventData1,
                          int eventData2);
void registerTrafficConsoleCallbacks();

extern int trafficPanelHandle;
