// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>

namespace rxui {

namespace {

// Property selectors: "rxuiBody" is a panel's body (dimmed while the panel is), "indicator"
// marks read-only values, "display" the reading displays, "rxuiNote" the notes of empty groups.
constexpr const char* kStyleSheet = R"(
QGroupBox {
  font-weight: bold;
  border: 1px solid #aab4bf;
  border-radius: 5px;
  margin-top: 1.3em;
  padding: 4px 6px 4px 6px;
  background: #f6f8fa;
}
QGroupBox::title {
  subcontrol-origin: margin;
  left: 9px;
  padding: 0 4px;
  color: #1f3f66;
}
QGroupBox:disabled { background: #e4e4e4; border-color: #c4c4c4; }
QGroupBox::title:disabled { color: #9a9a9a; }
QGroupBox QWidget { font-weight: normal; }
QWidget#rxuiBody[dimmed="true"] { background: #d6d6d6; }
QLabel[rxuiNote="true"] { color: #8c8c8c; font-style: italic; }
QAbstractSpinBox[indicator="true"], QLineEdit[indicator="true"], QPlainTextEdit[indicator="true"] {
  background: #e9eef4;
  border: 1px solid #c3ccd6;
  border-radius: 2px;
}
QAbstractSpinBox[indicator="true"]:disabled, QLineEdit[indicator="true"]:disabled,
QPlainTextEdit[indicator="true"]:disabled {
  background: #dedede;
  color: #a0a0a0;
}
QAbstractSpinBox[display="true"], QLabel[display="true"] {
  background: #15251a;
  color: #aef0a0;
  border: 2px solid #506a58;
  border-radius: 4px;
  padding: 4px 10px;
}
QAbstractSpinBox[display="true"]:disabled, QLabel[display="true"]:disabled {
  background: #c8c8c8;
  color: #8a8a8a;
  border-color: #b0b0b0;
}
QToolButton[rxuiChoice="true"] {
  border: 1px solid #8d99a6;
  background: #f7f9fb;
  padding: 2px 10px;
}
QToolButton[rxuiChoice="true"]:checked { background: #2f6fb3; color: white; border-color: #24588e; }
QToolButton[rxuiChoice="true"]:disabled { background: #e4e4e4; color: #a0a0a0; border-color: #c4c4c4; }
QToolButton[rxuiChoice="true"]:checked:disabled { background: #b0b0b0; color: #f2f2f2; }
QPushButton:checked { background: #c83c3c; color: white; border: 1px solid #8a2020; border-radius: 3px; padding: 4px 10px; }
)";

}  // namespace

void applyApplicationLook(QApplication& application) {
    // The style goes first, as its standard palette is the base for the colours below. If Fusion
    // is not available, create() returns null and the current style stays. The application takes
    // ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create("Fusion")) application.setStyle(fusion);
    QPalette palette = application.style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEF, 0xF2));
    palette.setColor(QPalette::Base, Qt::white);
    // The same blue as a checked rxuiChoice button in kStyleSheet; change the two together.
    palette.setColor(QPalette::Highlight, QColor(0x2F, 0x6F, 0xB3));
    // Setting the Disabled group alone leaves the active and inactive colours as the style chose
    // them.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xE2, 0xE2, 0xE2));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0xDA, 0xDA, 0xDA));
    application.setPalette(palette);
    application.setStyleSheet(kStyleSheet);
}

// Takes 0xRRGGBB and ignores higher bits: 0x2F6FB3 gives red 47, green 111 and blue 179.
QColor colorOf(int rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void setForeground(QWidget& widget, int rgb) {
    QPalette palette = widget.palette();
    // Widgets draw their text with different roles: line edits use Text, labels WindowText and
    // buttons ButtonText. Setting all three makes this work for each of them.
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        // Disabled is left out on purpose of the loop's colour groups, so a disabled widget keeps
        // its grey text.
        palette.setColor(QPalette::Active, role, colorOf(rgb));
        palette.setColor(QPalette::Inactive, role, colorOf(rgb));
    }
    widget.setPalette(palette);
}

int buttonTextWidth(const QPushButton& button) {
    // The checked look's horizontal padding and border (kStyleSheet), and a little air.
    constexpr int kCheckedFrame = 2 * (10 + 1) + 6;
    // The hint describes the button as it is styled now, and the checked rule brings its own
    // padding and border.
    const int released = button.minimumSizeHint().width();
    if (!button.isCheckable()) return released;
    // The larger width fits both states, so the text is not cut when the button is checked. With
    // kCheckedFrame at 28, a text 80 pixels wide needs 108; a released width of 96 gives 108, one
    // of 120 stays 120.
    return std::max(released,
                    button.fontMetrics().horizontalAdvance(button.text()) + kCheckedFrame);
}

// A fixed-pitch font keeps a reading from shifting as its digits change. It also lets TextControl
// reserve room by multiplying the width of one 0, since each character is as wide.
QFont displayFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(22);
    font.setBold(true);
    return font;
}

}  // namespace rxui
