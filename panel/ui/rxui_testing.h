// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// For tests: the Qt widgets behind panels, controls and menu items, so that a test can act as
// the operator does (QTest clicks and keys on the real widgets) and look at what is shown.

#include <string>
#include <vector>

class QAction;
class QWidget;

namespace rxui {

QWidget* panelWindow(int panel);
// The widget the operator clicks or types into (a spin box, a combo box, a button, ...).
QWidget* controlInput(int panel, int control);
// The whole visible control: its field, and its caption when it has one.
QWidget* controlField(int panel, int control);
QWidget* controlCaption(int panel, int control);
QAction* menuItemAction(int menuBar, int item);
std::vector<int> loadedPanels();
std::vector<int> controlIds(int panel);

// Whether QuitUserInterface was called since RunUserInterface last ran, with its code.
bool takeQuitRequest(int* code);

// The callbacks a resource file names that are not registered for their kind, as
// "<callback> (<constant>)"; `error` is set when the file cannot be found or read.
std::vector<std::string> unboundCallbacks(const std::string& fileName, std::string* error);

// Where relative resource file names are looked up, in order.
std::vector<std::string> resourceSearchDirectories();

}  // namespace rxui
