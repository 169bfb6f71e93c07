// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "controls/factory.h"

namespace rxui {

// Turns a control declaration into a live control by choosing the make function for its kind. The
// panel, spec and parent are handed on unchanged, so the chosen function does all the building.
// The switch has no default label, which lets a compiler warn about enum values that are not
// listed.
Control* makeControl(Panel& panel, const ControlSpec& spec, QWidget* parent) {
    switch (spec.kind) {
        case ControlKind::Numeric: return makeNumericControl(panel, spec, parent);
        case ControlKind::Ring: return makeRingControl(panel, spec, parent);
        case ControlKind::List: return makeListControl(panel, spec, parent);
        case ControlKind::Switch: return makeSwitchControl(panel, spec, parent);
        case ControlKind::Toggle: return makeToggleControl(panel, spec, parent);
        case ControlKind::Button: return makeButtonControl(panel, spec, parent);
        case ControlKind::Led: return makeLedControl(panel, spec, parent);
        case ControlKind::TextBox: return makeTextBoxControl(panel, spec, parent);
        case ControlKind::String: return makeStringControl(panel, spec, parent);
        case ControlKind::Text: return makeTextControl(panel, spec, parent);
    }
    return nullptr;
}

}  // namespace rxui
