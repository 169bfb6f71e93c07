// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The panels' look: one style, palette and style sheet for the whole program, so that live,
// read-only and dimmed controls are told apart at a glance.

#include <QColor>
#include <QFont>

class QApplication;
class QPushButton;
class QWidget;

namespace rxui {

void applyApplicationLook(QApplication& application);

QColor colorOf(int rgb);
void setForeground(QWidget& widget, int rgb);
// The font of reading displays: large, fixed-width, like a bench meter's digits.
QFont displayFont();
// The least width that shows the button's whole text released (the style's own look) and, for a
// toggle, pressed (the style sheet's look of a checked button, with its own padding).
int buttonTextWidth(const QPushButton& button);

}  // namespace rxui
