// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A loaded panel: its window (menu bar above a body that holds the controls), its controls by
// id, its child panels, and its menu bar.

#include <QAction>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control.h"
#include "resource_model.h"

namespace rxui {

class Container;
class Panel;

// The top-level or child window of a panel; it hands the window's close button to the panel.
class PanelWindow : public QWidget {
    Q_OBJECT

  public:
    PanelWindow(Panel& panel, QWidget* parent);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    Panel& panel_;
};

class MenuBar {
  public:
    struct Entry {
        QPointer<QAction> action;
        MenuCallbackPtr callback = nullptr;
        bool menu = false;
        int parentMenu = 0;   // items: the id of their menu
        bool dimmed = false;  // as the program or the resource file set it
        bool live = false;    // items: stays live while the panel is dimmed
    };

    MenuBar(int handle, Panel& panel, QMenuBar* bar) : handle_(handle), panel_(panel), bar_(bar) {}

    int handle() const { return handle_; }
    Panel& panel() const { return panel_; }
    QMenuBar* widget() const { return bar_; }
    std::map<int, Entry>& entries() { return entries_; }
    Entry* entry(int id);
    // Enables each menu and item as its own dimmed state and the panel's allow: a dimmed panel
    // leaves only its live items (and the menus that hold them) to the operator.
    void applyDimming(bool panelDimmed);

  private:
    int handle_;
    Panel& panel_;
    QPointer<QMenuBar> bar_;
    std::map<int, Entry> entries_;
};

class Panel : public QObject {
    Q_OBJECT

  public:
    Panel(int handle, int parent, const PanelSpec& spec, const std::string& fileName);
    ~Panel() override;

    int handle() const { return handle_; }
    int parent() const { return parent_; }
    int resourceId() const { return resourceId_; }
    const std::string& constant() const { return constant_; }
    const std::string& fileName() const { return fileName_; }

    PanelWindow* window() const { return window_; }
    QWidget* body() const { return body_; }
    void setWindow(PanelWindow* window, QWidget* body) {
        window_ = window;
        body_ = body;
    }

    Control* control(int id) const;
    std::map<int, Control*>& controls() { return controls_; }
    void adoptContainer(std::unique_ptr<Container> container);

    MenuBar* menuBar() const { return menuBar_.get(); }
    void setMenuBar(std::unique_ptr<MenuBar> bar) { menuBar_ = std::move(bar); }

    std::vector<int>& children() { return children_; }

    PanelCallbackPtr callback() const { return callback_; }
    void setCallback(PanelCallbackPtr callback) { callback_ = callback; }
    CloseAction closeAction() const { return closeAction_; }

    bool dimmed() const { return dimmed_; }

    // Set once the program has placed the window; until then DisplayPanel places it.
    bool positioned() const { return positioned_; }
    void setPositioned() { positioned_ = true; }
    void setDimmed(bool dimmed);

    // What the window lets the operator do; applied to the window's decorations.
    struct Behaviour {
        bool sizable = true;
        bool canMinimize = true;
        bool canMaximize = true;
        bool closeVisible = true;
    };
    const Behaviour& behaviour() const { return behaviour_; }
    void setBehaviour(const Behaviour& behaviour);

    // Set when DiscardPanel took the panel out of the table; from then on it raises no events.
    bool discarded() const { return discarded_; }
    void markDiscarded() { discarded_ = true; }

  private:
    int handle_;
    int parent_;
    int resourceId_;
    std::string constant_;
    std::string fileName_;
    CloseAction closeAction_;
    PanelCallbackPtr callback_ = nullptr;
    QPointer<PanelWindow> window_;
    QPointer<QWidget> body_;
    std::map<int, Control*> controls_;  // owned as QObject children
    std::vector<std::unique_ptr<Container>> containers_;
    std::unique_ptr<MenuBar> menuBar_;
    std::vector<int> children_;
    Behaviour behaviour_;
    bool dimmed_ = false;
    bool positioned_ = false;
    bool discarded_ = false;
};

}  // namespace rxui
