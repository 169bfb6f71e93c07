// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "ui_state.h"

#include <QApplication>
#include <algorithm>
#include <map>

#include "dispatcher.h"
#include "errors.h"
#include "look.h"
#include "panel.h"
#include "userint.h"

namespace rxui {

namespace {

// Maps handles to the live panels and menu bars, sets up the Qt application beneath them and takes
// panels down again. Both kinds of object draw their handles from one counter and are found by
// handle from the moment they are added until discardPanel removes them. Nothing here locks, so
// every call belongs on the user-interface thread.
struct Tables {
    std::map<int, Panel*> panels;
    std::map<int, MenuBar*> menuBars;
    int nextHandle = 1;
};

Tables& tables() {
    static Tables t;
    return t;
}

}  // namespace

bool ensureApplication() {
    static bool lookApplied = false;
    if (QCoreApplication::instance() == nullptr) {
        // The program takes no arguments; Qt still wants a program name.
        static int argc = 1;
        // QApplication keeps referring to argc and argv for its whole life, so they must be
        // static.
        static char name[] = "rxpanel";
        static char* argv[] = {name, nullptr};
        static QApplication* application = new QApplication(argc, argv);
        (void)application;
    }
    // The program may have made its own application object; one that is not a QApplication cannot
    // carry widgets.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        fail(UIEBadArgument, "the program runs a Qt application without widgets");
        return false;
    }
    // Done once, also for an application the program created itself. Without the quit setting,
    // closing the last window could end the event loop.
    if (!lookApplied) {
        lookApplied = true;
        application->setQuitOnLastWindowClosed(false);
        applyApplicationLook(*application);
    }
    return true;
}

// Counting starts at 1, which leaves 0 free to mean no panel.
int newHandle() { return tables().nextHandle++; }

void addPanel(Panel* panel) { tables().panels[panel->handle()] = panel; }

void addMenuBar(MenuBar* bar) { tables().menuBars[bar->handle()] = bar; }

Panel* findPanel(int handle) {
    auto it = tables().panels.find(handle);
    return it == tables().panels.end() ? nullptr : it->second;
}

MenuBar* findMenuBar(int handle) {
    auto it = tables().menuBars.find(handle);
    return it == tables().menuBars.end() ? nullptr : it->second;
}

Control* findControl(int panel, int control, int& error) {
    Panel* p = findPanel(panel);
    if (p == nullptr) {
        error = UIEBadPanelHandle;
        return nullptr;
    }
    Control* c = p->control(control);
    error = c == nullptr ? UIEBadControlId : UIENoError;
    return c;
}

std::vector<int> panelHandles() {
    std::vector<int> handles;
    for (const auto& [handle, panel] : tables().panels) handles.push_back(handle);
    return handles;
}

int discardPanel(int handle) {
    Panel* panel = findPanel(handle);
    if (panel == nullptr) return UIEBadPanelHandle;
    // Each child erases itself from this panel's list, so the loop walks a copy. Children go
    // first, while their parent can still be found.
    for (int child : std::vector<int>(panel->children())) discardPanel(child);
    if (Panel* parent = findPanel(panel->parent())) {
        auto& siblings = parent->children();
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    if (MenuBar* bar = panel->menuBar()) tables().menuBars.erase(bar->handle());
    // Out of the table before it is destroyed, so a lookup made from here on fails instead of
    // reaching a dying panel.
    tables().panels.erase(handle);
    panel->markDiscarded();
    if (panel->window() != nullptr) panel->window()->hide();
    // During a dispatch the panel's own code may still be on the call stack; deleting it now would
    // pull the object from under it.
    if (insideDispatch()) {
        panel->deleteLater();
    } else {
        delete panel;
    }
    return UIENoError;
}

}  // namespace rxui
