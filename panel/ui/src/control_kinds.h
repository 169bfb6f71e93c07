// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The control kinds a resource file declares, one row each: the keyword, the factory that
// makes its widgets, the rule for its data type, and the attributes it accepts beyond those every
// control takes (constant, id, label, callback, dimmed, visible, width, default, placement).

#include <string_view>

#include "resource_model.h"

class QWidget;

namespace rxui {

class Control;
class Panel;

using ControlFactory = Control* (*)(Panel& panel, const ControlSpec& spec, QWidget* parent);

// Where a control's data type comes from.
enum class TypeRule {
    None,          // holds no value (buttons): type= is refused
    Text,          // always text
    Number,        // type=int, short or double, required
    NumberOrText,  // type=int, short, double or text, required (rings, lists)
    Whole,         // type=int or short, int by default (switches, toggles, LEDs)
};

// Groups of attributes a kind accepts.
enum ControlAttributes : unsigned {
    kModeAttribute = 1u << 0,   // mode=hot|indicator
    kNumberEntry = 1u << 1,     // min, max, inc, format, precision
    kLookAttribute = 1u << 2,   // look=normal|display
    kTextEntry = 1u << 3,       // maxlen, commit, history
    kLinesAttribute = 1u << 4,  // lines
    kLampColours = 1u << 5,     // on_color, off_color
    kOffOnValues = 1u << 6,     // values=off,on
    kChoiceTexts = 1u << 7,     // off_text, on_text
    kItemBlock = 1u << 8,       // a block of `item "label" value` lines
};

struct ControlKindRow {
    ControlKind kind;
    const char* name;
    ControlFactory make;
    TypeRule type;
    unsigned attributes;
    bool indicatorByDefault;
    int defaultLines;  // kinds with kLinesAttribute
};

// The row of a resource-file keyword, or null when no kind has that name.
const ControlKindRow* controlKindNamed(std::string_view name);
const ControlKindRow& controlKindRow(ControlKind kind);

}  // namespace rxui
