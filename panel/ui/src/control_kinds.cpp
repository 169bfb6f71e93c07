// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "control_kinds.h"

#include "controls/factory.h"

namespace rxui {

namespace {

// Describes each control kind in one table row and answers look-ups by keyword or by enum value.
// The resource keyword leads to a row through controlKindNamed, and makeControl calls the factory
// stored in the row of the declared kind. The columns follow the member order of ControlKindRow,
// so the textbox row, for example, makes an indicator by default with 4 lines.
constexpr ControlKindRow kControlKinds[] = {
    {ControlKind::Numeric, "numeric", makeNumericControl, TypeRule::Number,
     kModeAttribute | kNumberEntry | kLookAttribute, false, 0},
    {ControlKind::Ring, "ring", makeRingControl, TypeRule::NumberOrText,
     kModeAttribute | kItemBlock, false, 0},
    {ControlKind::List, "list", makeListControl, TypeRule::NumberOrText,
     kLinesAttribute | kItemBlock, false, 6},
    {ControlKind::Switch, "switch", makeSwitchControl, TypeRule::Whole,
     kModeAttribute | kOffOnValues | kChoiceTexts, false, 0},
    {ControlKind::Toggle, "toggle", makeToggleControl, TypeRule::Whole, kOffOnValues, false, 0},
    {ControlKind::Button, "button", makeButtonControl, TypeRule::None, 0, false, 0},
    {ControlKind::Led, "led", makeLedControl, TypeRule::Whole, kLampColours, false, 0},
    {ControlKind::TextBox, "textbox", makeTextBoxControl, TypeRule::Text,
     kModeAttribute | kLinesAttribute, true, 4},
    {ControlKind::String, "string", makeStringControl, TypeRule::Text, kModeAttribute | kTextEntry,
     false, 0},
    {ControlKind::Text, "text", makeTextControl, TypeRule::Text, kLookAttribute, false, 0},
    {ControlKind::Graph, "graph", makeGraphControl, TypeRule::None, 0, true, 0},
};

}  // namespace

// Compares the whole keyword, case included, so "Ring" finds nothing where "ring" does. Callers
// must handle null.
const ControlKindRow* controlKindNamed(std::string_view name) {
    for (const ControlKindRow& row : kControlKinds) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Returns a reference into the static table, valid for the whole run. A new enum value needs a
// row, or it would be treated as numeric.
const ControlKindRow& controlKindRow(ControlKind kind) {
    for (const ControlKindRow& row : kControlKinds) {
        if (row.kind == kind) return row;
    }
    return kControlKinds[0];  // every kind has its row
}

Control* makeControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    return controlKindRow(spec.kind).make(panel, spec, parent);
}

}  // namespace rxui
