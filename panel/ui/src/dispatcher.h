// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Hands the operator's actions to the callbacks, keeps the commit events that GetUserEvent
// returns, and runs pending events for loops inside callbacks.

namespace rxui {

class Control;
class MenuBar;
class Panel;

void raiseControlEvent(Control& control, int event);
void raisePanelEvent(Panel& panel, int event);
void raiseMenuEvent(MenuBar& bar, int item);

// Commits, menu selections and window closes raised so far; only the operator raises them.
unsigned long operatorActionCount();

// True while a callback, a window's close handling or GetUserEvent is running.
bool insideDispatch();

void processPendingEvents();
int takeUserEvent(bool wait, int* panel, int* control);

// RunUserInterface's loop and its end.
int runLoop();
void quitLoop(int code);
// Whether QuitUserInterface was called since the loop last ran (tests look at this).
bool takeQuitRequestFromLoop(int* code);

}  // namespace rxui
