// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What an operator does on the panels, on the real widgets: choose a ring or list item, type
// and confirm a text, click, choose a menu item, close a window. Each acts the way the hand
// does (mouse and keys), so that the panel sees the events it would see in use.

#include <string>

class QWidget;

namespace op {

void chooseItem(int panel, int control, int index);
void typeAndConfirm(int panel, int control, const std::string& text);
void click(int panel, int control);
// An item of the main panel's menu bar.
void chooseMenuItem(int item);
void closeWindow(int panel);

}  // namespace op
