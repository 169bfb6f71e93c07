// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Makes the control of a resource declaration with its widgets, children of `parent`; the
// control itself belongs to the panel.

#include "control.h"

namespace rxui {

Control* makeControl(Panel& panel, const ControlSpec& spec, QWidget* parent);

Control* makeNumericControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeRingControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeListControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeSwitchControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeToggleControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeButtonControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeLedControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeTextBoxControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeStringControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeTextControl(Panel& panel, const ControlSpec& spec, QWidget* parent);
Control* makeGraphControl(Panel& panel, const ControlSpec& spec, QWidget* parent);

}  // namespace rxui
