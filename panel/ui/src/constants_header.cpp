// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "constants_header.h"

namespace rxui {

namespace {

// Builds the text of a C++ header from a parsed resource file, one inline constexpr int per named
// id. Output follows the file's order: each panel, then its menu bar with menus and items, then
// its controls. Names go out exactly as the model holds them.
void addConstant(std::string& out, const std::string& name, int id) {
    out += "inline constexpr int " + name + " = " + std::to_string(id) + ";\n";
}

}  // namespace

std::string constantsHeader(const ResourceFile& file) {
    std::string out = "// Generated from " + file.name +
                      " by rxui_constants; edit the resource file, not this header.\n"
                      "#pragma once\n";
    for (const PanelSpec& panel : file.panels) {
        // A panel without a title is headed by its constant instead.
        out += "\n// " + (panel.title.empty() ? panel.constant : panel.title) + ".\n";
        addConstant(out, panel.constant, panel.id);
        if (panel.menuBar) {
            addConstant(out, panel.menuBar->constant, panel.menuBar->id);
            for (const MenuSpec& menu : panel.menuBar->menus) {
                addConstant(out, menu.constant, menu.id);
                for (const MenuItemSpec& item : menu.items) {
                    // Separators get no constant.
                    if (!item.separator) addConstant(out, item.constant, item.id);
                }
            }
        }
        for (const ControlSpec& control : panel.controls)
            addConstant(out, control.constant, control.id);
    }
    return out;
}

}  // namespace rxui
