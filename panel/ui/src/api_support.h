// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What every API entry point does around its work: find the panel or control, and leave a
// detail naming it when the work fails.

#include <string>

#include "control.h"
#include "errors.h"
#include "panel.h"
#include "ui_state.h"

namespace rxui {

template <typename Action>
int withPanel(int handle, const char* operation, Action action) {
    Panel* panel = findPanel(handle);
    if (panel == nullptr) {
        return fail(UIEBadPanelHandle,
                    std::string(operation) + ": no panel has the handle " + std::to_string(handle));
    }
    const int code = action(*panel);
    if (code < 0)
        return fail(code, std::string(operation) + " on " + panel->constant() + ": " +
                              GetUILErrorString(code));
    succeed();
    return code;
}

template <typename Action>
int withControl(int panel, int control, const char* operation, Action action) {
    int error = UIENoError;
    Control* c = findControl(panel, control, error);
    if (c == nullptr) {
        return fail(error, std::string(operation) + ": " +
                               (error == UIEBadPanelHandle
                                    ? "no panel has the handle " + std::to_string(panel)
                                    : findPanel(panel)->constant() + " has no control with id " +
                                          std::to_string(control)));
    }
    const int code = action(*c);
    if (code < 0)
        return fail(
            code, std::string(operation) + " on " + c->constant() + ": " + GetUILErrorString(code));
    succeed();
    return code;
}

}  // namespace rxui
