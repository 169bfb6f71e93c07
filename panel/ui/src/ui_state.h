// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The table of loaded panels and menu bars by handle, and the application object under them.

#include <vector>

namespace rxui {

class Control;
class MenuBar;
class Panel;

// Makes sure the Qt application exists, creating it with the project's look when the program
// has none; false (with the error detail set) when widgets cannot be made.
bool ensureApplication();

int newHandle();
void addPanel(Panel* panel);
void addMenuBar(MenuBar* bar);
Panel* findPanel(int handle);
MenuBar* findMenuBar(int handle);
// The control, or null with `error` set to UIEBadPanelHandle or UIEBadControlId.
Control* findControl(int panel, int control, int& error);
std::vector<int> panelHandles();

// Takes the panel, its child panels and its menu bar out of the tables and destroys them: at
// once when nothing of theirs is running, otherwise as soon as control returns to the loop.
int discardPanel(int handle);

}  // namespace rxui
