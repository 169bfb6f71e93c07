// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "rxui_testing.h"

#include <QLabel>

#include "callback_registry.h"
#include "dispatcher.h"
#include "panel.h"
#include "resource_locator.h"
#include "resource_parser.h"
#include "ui_state.h"

namespace rxui {

// Gives access to the live widgets, actions and ids behind panel and menu bar handles, and checks
// a resource file's callback names against the registry. The lookups go through the tables of
// loaded panels and menu bars, and an unknown handle or id gives null or an empty list.
// unboundCallbacks instead parses the file itself and needs no panel loaded, so its answer depends
// on what has been registered by the time it is called.
QWidget* panelWindow(int panel) {
    Panel* p = findPanel(panel);
    return p != nullptr ? p->window() : nullptr;
}

QWidget* controlInput(int panel, int control) {
    // The code is dropped here, so a bad panel handle and an unknown control id both come back as
    // the same null.
    int error = 0;
    Control* c = findControl(panel, control, error);
    return c != nullptr ? c->inputWidget() : nullptr;
}

QWidget* controlField(int panel, int control) {
    int error = 0;
    Control* c = findControl(panel, control, error);
    return c != nullptr ? c->field() : nullptr;
}

QWidget* controlCaption(int panel, int control) {
    int error = 0;
    Control* c = findControl(panel, control, error);
    return c != nullptr ? c->caption() : nullptr;
}

QAction* menuItemAction(int menuBar, int item) {
    MenuBar* bar = findMenuBar(menuBar);
    if (bar == nullptr) return nullptr;
    MenuBar::Entry* entry = bar->entry(item);
    return entry != nullptr ? entry->action.data() : nullptr;
}

std::vector<int> loadedPanels() { return panelHandles(); }

// An unknown panel gives an empty list, just as a panel without controls does.
std::vector<int> controlIds(int panel) {
    std::vector<int> ids;
    if (Panel* p = findPanel(panel)) {
        for (const auto& [id, control] : p->controls()) ids.push_back(id);
    }
    return ids;
}

bool takeQuitRequest(int* code) { return takeQuitRequestFromLoop(code); }

// Lists "callback (CONSTANT)" once per use, so a name two controls share appears twice. An empty
// list also comes back when the file is not found or does not parse. `error` is written only in
// those cases and not cleared otherwise, so pass it in empty to tell the two apart.
std::vector<std::string> unboundCallbacks(const std::string& fileName, std::string* error) {
    std::vector<std::string> unbound;
    std::string searched;
    const auto path = locateResourceFile(fileName, searched);
    if (!path) {
        if (error != nullptr) *error = fileName + ": not found (looked in " + searched + ")";
        return unbound;
    }
    const ParseResult parsed = readResourceFile(*path, fileName);
    if (!parsed.file) {
        if (error != nullptr) *error = parsed.error;
        return unbound;
    }
    for (const PanelSpec& panel : parsed.file->panels) {
        // An empty name means no callback was asked for. Panels, controls and menu items each use
        // the lookup for their own kind.
        if (!panel.callback.empty() && findPanelCallback(panel.callback) == nullptr) {
            unbound.push_back(panel.callback + " (" + panel.constant + ")");
        }
        for (const ControlSpec& control : panel.controls) {
            if (!control.callback.empty() && findControlCallback(control.callback) == nullptr) {
                unbound.push_back(control.callback + " (" + control.constant + ")");
            }
        }
        // The menus are the last check of a panel; one added below this line would be skipped for
        // panels without a menu bar.
        if (!panel.menuBar) continue;
        for (const MenuSpec& menu : panel.menuBar->menus) {
            for (const MenuItemSpec& item : menu.items) {
                if (!item.callback.empty() && findMenuCallback(item.callback) == nullptr) {
                    unbound.push_back(item.callback + " (" + item.constant + ")");
                }
            }
        }
    }
    return unbound;
}

std::vector<std::string> resourceSearchDirectories() { return resourceDirectories(); }

}  // namespace rxui
