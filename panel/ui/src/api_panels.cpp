// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdio>

#include "api_support.h"
#include "panel_builder.h"
#include "resource_locator.h"
#include "resource_parser.h"
#include "userint.h"

using rxui::MenuBar;
using rxui::Panel;
using rxui::withPanel;

namespace {

// A panel that does not load is reported where an operator or a developer will see it, besides
// the detail the program can ask for.
int loadFailure(int code, const std::string& detail) {
    // Written to stderr at once, so the message is seen even if the program never looks at the
    // returned code.
    std::fprintf(stderr, "rxui: LoadPanel: %s\n", detail.c_str());
    return rxui::fail(code, detail);
}

// Changes one flag of the panel's behaviour, chosen by a pointer to member. The whole structure is
// read, altered and set again, so the other flags keep their values.
int setFlag(Panel& panel, bool Panel::Behaviour::*member, int value) {
    Panel::Behaviour behaviour = panel.behaviour();
    behaviour.*member = value != 0;
    panel.setBehaviour(behaviour);
    return UIENoError;
}

// Finds a menu bar and one of its entries, then runs the action on the entry. A negative result
// from the action is a failure and gets a detail text with the operation's name; zero or more is
// passed back as the result.
template <typename Action>
int withMenuEntry(int menuBar, int item, const char* operation, Action action) {
    MenuBar* bar = rxui::findMenuBar(menuBar);
    if (bar == nullptr) {
        return rxui::fail(
            UIEBadMenuBarHandle,
            std::string(operation) + ": no menu bar has the handle " + std::to_string(menuBar));
    }
    MenuBar::Entry* entry = bar->entry(item);
    // An entry without an action is treated as missing, so the lambdas may use entry.action
    // without a test of their own.
    if (entry == nullptr || !entry->action) {
        return rxui::fail(
            UIEBadMenuItemId,
            std::string(operation) + ": the menu bar has no menu or item " + std::to_string(item));
    }
    const int code = action(*entry);
    if (code < 0) return rxui::fail(code, std::string(operation) + ": " + GetUILErrorString(code));
    rxui::succeed();
    return code;
}

// Gives an empty rectangle for a missing panel or window, which SetPanelPos tests for with
// isEmpty.
QRect windowArea(const Panel* panel) {
    return panel != nullptr && panel->window() != nullptr ? panel->window()->frameGeometry()
                                                          : QRect();
}

// The panel's window centred on `area` as far as the window's size allows, then moved into the
// screen so that its title bar can always be reached.
void centre(Panel& p, const QRect& area, int top, int left) {
    QWidget* window = p.window();
    // Style and size must be settled before the frame is measured below. Only a window that is not
    // visible is resized to its contents; one on the screen keeps its size.
    window->ensurePolished();
    if (!window->isVisible()) window->adjustSize();
    // No screen may lie under the centre of the area, so the primary screen stands in, and without
    // that the area itself.
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : area;
    const QSize size = window->frameGeometry().size();
    // An area at x 100 that is 800 wide and a window 400 wide give 100 + (800 - 400) / 2 = 300. A
    // left other than VAL_AUTO_CENTER is used as a screen coordinate, not as an offset within the
    // area.
    int x = left == VAL_AUTO_CENTER ? area.x() + (area.width() - size.width()) / 2 : left;
    int y = top == VAL_AUTO_CENTER ? area.y() + (area.height() - size.height()) / 2 : top;
    // QRect::right is the last column inside, hence the + 1. On a screen from 0 to 1919 a window
    // 400 wide starts at 1520 at most. The lower bound is applied last, so a window wider than the
    // screen starts at its left edge.
    x = std::max(std::min(x, available.right() + 1 - size.width()), available.x());
    y = std::max(std::min(y, available.bottom() + 1 - size.height()), available.y());
    window->move(x, y);
}

// Where a panel the program has not placed opens: over its parent, or for a top-level panel over
// the application's main window (the oldest panel on the screen), so that secondary panels
// always open in one place and never over the main window's menu bar in a corner.
QRect defaultArea(Panel& p) {
    if (Panel* parent = rxui::findPanel(p.parent())) return windowArea(parent);
    for (int handle : rxui::panelHandles()) {
        Panel* other = rxui::findPanel(handle);
        // The panel being placed is skipped, as are hidden ones, since neither offers a place to
        // open over.
        if (other != &p && other != nullptr && other->window() != nullptr &&
            other->window()->isVisible()) {
            return windowArea(other);
        }
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace

// Goes from file name to panel handle in steps that each end in loadFailure if they fail: locate
// the file, parse it, find the resource number, build the panel. The result is a handle, or a
// negative code from buildPanel.
int LoadPanel(int parent, const char* fileName, int resourceId) {
    if (fileName == nullptr || *fileName == '\0')
        return loadFailure(UIEBadArgument, "no resource file named");
    // The detail already recorded is passed on, so that it reaches stderr as well.
    if (!rxui::ensureApplication()) return loadFailure(UIEBadArgument, GetUILErrorDetail());
    std::string searched;
    // The searched places are collected in the second argument and used only for the message when
    // nothing is found.
    const auto path = rxui::locateResourceFile(fileName, searched);
    if (!path)
        return loadFailure(UIEFileNotFound,
                           std::string(fileName) + ": not found (looked in " + searched + ")");
    const rxui::ParseResult parsed = rxui::readResourceFile(*path, fileName);
    if (!parsed.file) return loadFailure(UIEBadResourceFile, parsed.error);
    const rxui::PanelSpec* spec = parsed.file->find(resourceId);
    if (spec == nullptr) {
        return loadFailure(UIEResourceNotFound, std::string(fileName) +
                                                    ": no panel has the resource number " +
                                                    std::to_string(resourceId));
    }
    const int handle = rxui::buildPanel(*parsed.file, *spec, parent);
    if (handle < 0) return loadFailure(handle, GetUILErrorDetail());
    return handle;
}

int DisplayPanel(int panel) {
    return withPanel(panel, "DisplayPanel", [](Panel& p) {
        // Centring happens only for a hidden panel that has no position yet. Marking it as
        // positioned keeps it where the operator moved it when it is hidden and shown again.
        if (!p.positioned() && !p.window()->isVisible()) {
            centre(p, defaultArea(p), VAL_AUTO_CENTER, VAL_AUTO_CENTER);
            p.setPositioned();
        }
        p.window()->show();
        // Windows without a window system (the offscreen platform) have nothing to raise.
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) p.window()->raise();
        p.window()->activateWindow();
        return UIENoError;
    });
}

int HidePanel(int panel) {
    return withPanel(panel, "HidePanel", [](Panel& p) {
        p.window()->hide();
        return UIENoError;
    });
}

int DiscardPanel(int panel) {
    return withPanel(panel, "DiscardPanel", [panel](Panel&) { return rxui::discardPanel(panel); });
}

int SetPanelPos(int panel, int top, int left) {
    return withPanel(panel, "SetPanelPos", [&](Panel& p) {
        // Centring uses the parent's window, or the primary screen if there is no such window. The
        // top and left values replace centring one by one, so a panel can have a fixed top and
        // still be centred across.
        QRect area = windowArea(rxui::findPanel(p.parent()));
        if (area.isEmpty()) {
            QScreen* screen = QGuiApplication::primaryScreen();
            area = screen != nullptr ? screen->availableGeometry() : QRect();
        }
        // The position is still moved into the screen by centre, so the panel may end up elsewhere
        // than the values asked for.
        centre(p, area, top, left);
        p.setPositioned();
        return UIENoError;
    });
}

// Sets the numeric attributes, where anything but 0 means on. Position and size can be read by
// GetPanelAttribute but not set here: ATTR_TOP, for instance, gives UIEBadAttribute.
int SetPanelAttribute(int panel, int attribute, int value) {
    return withPanel(panel, "SetPanelAttribute", [&](Panel& p) {
        switch (attribute) {
            case ATTR_DIMMED: p.setDimmed(value != 0); return UIENoError;
            case ATTR_VISIBLE: p.window()->setVisible(value != 0); return UIENoError;
            case ATTR_SIZABLE: return setFlag(p, &Panel::Behaviour::sizable, value);
            case ATTR_CAN_MINIMIZE: return setFlag(p, &Panel::Behaviour::canMinimize, value);
            case ATTR_CAN_MAXIMIZE: return setFlag(p, &Panel::Behaviour::canMaximize, value);
            case ATTR_CLOSE_ITEM_VISIBLE: return setFlag(p, &Panel::Behaviour::closeVisible, value);
            default: return UIEBadAttribute;
        }
    });
}

int SetPanelAttribute(int panel, int attribute, const char* value) {
    if (value == nullptr) return rxui::fail(UIEBadArgument, "SetPanelAttribute: null text");
    return withPanel(panel, "SetPanelAttribute", [&](Panel& p) {
        if (attribute != ATTR_TITLE) return UIEBadAttribute;
        p.window()->setWindowTitle(QString::fromUtf8(value));
        return UIENoError;
    });
}

int GetPanelAttribute(int panel, int attribute, int* value) {
    if (value == nullptr)
        return rxui::fail(UIEBadArgument, "GetPanelAttribute: no variable to store into");
    return withPanel(panel, "GetPanelAttribute", [&](Panel& p) {
        const QWidget* window = p.window();
        switch (attribute) {
            case ATTR_DIMMED: *value = p.dimmed() ? 1 : 0; break;
            case ATTR_VISIBLE: *value = window->isVisible() ? 1 : 0; break;
            case ATTR_SIZABLE: *value = p.behaviour().sizable ? 1 : 0; break;
            case ATTR_CAN_MINIMIZE: *value = p.behaviour().canMinimize ? 1 : 0; break;
            case ATTR_CAN_MAXIMIZE: *value = p.behaviour().canMaximize ? 1 : 0; break;
            case ATTR_CLOSE_ITEM_VISIBLE: *value = p.behaviour().closeVisible ? 1 : 0; break;
            // In Qt, x and y of a window include its frame while width and height do not, so the
            // four values together do not describe the outer rectangle.
            case ATTR_TOP: *value = window->y(); break;
            case ATTR_LEFT: *value = window->x(); break;
            case ATTR_WIDTH: *value = window->width(); break;
            case ATTR_HEIGHT: *value = window->height(); break;
            default: return UIEBadAttribute;
        }
        return UIENoError;
    });
}

int GetPanelAttribute(int panel, int attribute, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0)
        return rxui::fail(UIEBadArgument, "GetPanelAttribute: no buffer");
    return withPanel(panel, "GetPanelAttribute", [&](Panel& p) {
        if (attribute != ATTR_TITLE) return UIEBadAttribute;
        return rxui::storeText(p.window()->windowTitle().toStdString(), buffer, capacity);
    });
}

int GetPanelMenuBar(int panel) {
    // A result of 0 means that the panel has no menu bar, so callers must not take it for a
    // handle.
    return withPanel(panel, "GetPanelMenuBar",
                     [](Panel& p) { return p.menuBar() != nullptr ? p.menuBar()->handle() : 0; });
}

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int value) {
    return withMenuEntry(menuBar, menuOrItem, "SetMenuBarAttribute", [&](MenuBar::Entry& entry) {
        switch (attribute) {
            // The braces give bar its own scope; without them the jump to the next case label
            // would skip its initialisation and not compile.
            case ATTR_DIMMED: {
                // Only the entry's own flag is stored here. The bar then applies dimming with the
                // panel's state, so both are known when the result is worked out. The lookup
                // cannot fail, as withMenuEntry has just found the same handle.
                entry.dimmed = value != 0;
                MenuBar* bar = rxui::findMenuBar(menuBar);
                bar->applyDimming(bar->panel().dimmed());
                return UIENoError;
            }
            case ATTR_CHECKED:
                // A menu cannot carry a check mark, only an item can.
                if (entry.menu) return UIEBadAttribute;
                // A QAction that is not checkable does not report a check, so it is made checkable
                // before the state is set. It stays checkable when the value is 0.
                entry.action->setCheckable(true);
                entry.action->setChecked(value != 0);
                return UIENoError;
            default: return UIEBadAttribute;
        }
    });
}

int SetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, const char* value) {
    if (value == nullptr) return rxui::fail(UIEBadArgument, "SetMenuBarAttribute: null text");
    return withMenuEntry(menuBar, menuOrItem, "SetMenuBarAttribute", [&](MenuBar::Entry& entry) {
        if (attribute != ATTR_ITEM_NAME) return UIEBadAttribute;
        entry.action->setText(QString::fromUtf8(value));
        return UIENoError;
    });
}

int GetMenuBarAttribute(int menuBar, int menuOrItem, int attribute, int* value) {
    if (value == nullptr)
        return rxui::fail(UIEBadArgument, "GetMenuBarAttribute: no variable to store into");
    return withMenuEntry(menuBar, menuOrItem, "GetMenuBarAttribute", [&](MenuBar::Entry& entry) {
        switch (attribute) {
            // Reports the entry's own flag, not whether it can be used now: an entry on a dimmed
            // panel still reads 0 if it was not dimmed itself.
            case ATTR_DIMMED: *value = entry.dimmed ? 1 : 0; return UIENoError;
            case ATTR_CHECKED: *value = entry.action->isChecked() ? 1 : 0; return UIENoError;
            default: return UIEBadAttribute;
        }
    });
}
