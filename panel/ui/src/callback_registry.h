// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The one place callbacks are bound by name: the resource files name them, the program registers
// them, and loading a panel looks every name up here.

#include <string>
#include <variant>
#include <vector>

#include "userint.h"

namespace rxui {

using AnyCallback = std::variant<CtrlCallbackPtr, PanelCallbackPtr, MenuCallbackPtr>;

enum class CallbackKind { Control, Panel, Menu };

const char* callbackKindName(CallbackKind kind);

int registerCallback(const std::string& name, AnyCallback callback);

// The callback registered under `name`, or null when there is none of that kind; `found` tells
// whether the name is registered for another kind.
CtrlCallbackPtr findControlCallback(const std::string& name, bool* foundOtherKind = nullptr);
PanelCallbackPtr findPanelCallback(const std::string& name, bool* foundOtherKind = nullptr);
MenuCallbackPtr findMenuCallback(const std::string& name, bool* foundOtherKind = nullptr);

}  // namespace rxui
