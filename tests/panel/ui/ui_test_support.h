// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// What the layer's tests share: recording callbacks bound by name, the fixture resource file,
// and a fixture that leaves no panel, popup or event behind.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <functional>
#include <string>
#include <vector>

#include "popup_hook.h"
#include "resource_parser.h"
#include "rxui_testing.h"
#include "userint.h"

namespace rxui_test {

struct Event {
    enum class Kind { Control, Panel, Menu } kind;
    int panel;  // for menus: the panel of the menu bar
    int id;     // control or menu item
    int event;  // EVENT_... (menus: EVENT_COMMIT)
    int bar = 0;
};

inline std::vector<Event>& events() {
    static std::vector<Event> recorded;
    return recorded;
}

// Runs inside testControl, after the event is recorded; returns the callback's result.
inline std::function<int(int panel, int control, int event)>& onControl() {
    static std::function<int(int, int, int)> action;
    return action;
}

inline std::function<void(int panel, int event)>& onPanel() {
    static std::function<void(int, int)> action;
    return action;
}

inline int testControl(int panel, int control, int event, void*, int, int) {
    events().push_back({Event::Kind::Control, panel, control, event});
    return onControl() ? onControl()(panel, control, event) : 0;
}

inline int testPanelClosed(int panel, int event, void*, int, int) {
    events().push_back({Event::Kind::Panel, panel, 0, event});
    if (onPanel()) onPanel()(panel, event);
    return 0;
}

inline void testMenu(int bar, int item, void*, int panel) {
    events().push_back({Event::Kind::Menu, panel, item, EVENT_COMMIT, bar});
}

inline void registerTestCallbacks() {
    RegisterCallback("testControl", testControl);
    RegisterCallback("testPanelClosed", testPanelClosed);
    RegisterCallback("testMenu", testMenu);
}

// Only the events of one kind and with one event code, as "control id" lists.
inline std::vector<int> commits() {
    std::vector<int> ids;
    for (const Event& e : events()) {
        if (e.kind == Event::Kind::Control && e.event == EVENT_COMMIT) ids.push_back(e.id);
    }
    return ids;
}

// The program's own resource files, which the layout tests load.
inline std::string resourcePath(const std::string& file) {
    return std::string(RXUI_PANEL_RESOURCES) + "/" + file;
}

// Binds every callback the file names to a recording callback of its kind.
inline void bindAllCallbacks(const rxui::ResourceFile& file) {
    for (const rxui::PanelSpec& panel : file.panels) {
        if (!panel.callback.empty()) RegisterCallback(panel.callback.c_str(), testPanelClosed);
        for (const rxui::ControlSpec& control : panel.controls) {
            if (!control.callback.empty()) RegisterCallback(control.callback.c_str(), testControl);
        }
        if (!panel.menuBar) continue;
        for (const rxui::MenuSpec& menu : panel.menuBar->menus) {
            for (const rxui::MenuItemSpec& item : menu.items) {
                if (!item.callback.empty()) RegisterCallback(item.callback.c_str(), testMenu);
            }
        }
    }
}

inline std::string fixture(const std::string& name) {
    return std::string(RXUI_TEST_FIXTURES) + "/" + name;
}

// Fixture resource constants (fixtures/controls.uir).
enum : int {
    TEST = 1,
    CHILD = 2,
    BAR_FILE = 1,
    BAR_OPEN = 2,
    BAR_CLOSE = 3,
    TEST_INT = 2,
    TEST_SHORT,
    TEST_DOUBLE,
    TEST_INDICATOR,
    TEST_RING,
    TEST_REAL_RING,
    TEST_TEXT_RING,
    TEST_LIST,
    TEST_SWITCH,
    TEST_PAIR,
    TEST_TOGGLE,
    TEST_BUTTON,
    TEST_LED,
    TEST_BOX,
    TEST_STRING,
    TEST_COMMAND,
    TEST_TEXT,
    TEST_EDIT,
    CHILD_DONE = 2,
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestCallbacks();
        rxui::installPopupHook();
        events().clear();
        onControl() = nullptr;
        onPanel() = nullptr;
    }

    void TearDown() override {
        onControl() = nullptr;
        onPanel() = nullptr;
        for (int panel : rxui::loadedPanels()) DiscardPanel(panel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rxui::removePopupHook();
        rxui::takeQuitRequest(nullptr);
    }

    // Loads and shows the fixture's test panel.
    int loadTestPanel() {
        const int panel = LoadPanel(0, fixture("controls.uir").c_str(), TEST);
        EXPECT_GT(panel, 0) << GetUILErrorDetail();
        DisplayPanel(panel);
        events().clear();
        return panel;
    }
};

}  // namespace rxui_test
