// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "panel.h"

#include <QCloseEvent>
#include <QLayout>
#include <QStyle>

#include "container.h"
#include "dispatcher.h"

namespace rxui {

// Passes the parent window to QWidget, which then owns this window, while panel_ is only a
// reference, so the panel has to outlive any event the window still delivers.
PanelWindow::PanelWindow(Panel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The window stays until the panel's code discards or hides it.
    event->ignore();
    raisePanelEvent(panel_, EVENT_CLOSE);
}

MenuBar::Entry* MenuBar::entry(int id) {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

Panel::Panel(int handle, int parent, const PanelSpec& spec, const std::string& fileName)
    : handle_(handle),
      parent_(parent),
      resourceId_(spec.id),
      constant_(spec.constant),
      fileName_(fileName),
      closeAction_(spec.close) {}

// The flag is set before the window goes, so whatever runs during the teardown already finds the
// panel discarded. window_ is a QPointer: if Qt has deleted the window first, along with its
// parent window, data() is null and the delete does nothing.
Panel::~Panel() {
    discarded_ = true;
    delete window_.data();
}

Control* Panel::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void Panel::adoptContainer(std::unique_ptr<Container> container) {
    containers_.push_back(std::move(container));
}

// Works in two passes because a menu depends on its items. Say the panel is dimmed and menu 10
// holds item 11 (live) and item 12 (not live): 11 stays enabled and marks menu 10, 12 is disabled,
// and the second pass keeps menu 10 open so that 11 can be reached. A live item that is itself
// dimmed marks nothing.
void MenuBar::applyDimming(bool panelDimmed) {
    std::map<int, bool> menuHasLiveItem;
    for (auto& [id, e] : entries_) {
        if (e.menu || !e.action) continue;
        const bool enabled = !e.dimmed && (!panelDimmed || e.live);
        e.action->setEnabled(enabled);
        if (enabled) menuHasLiveItem[e.parentMenu] = true;
    }
    for (auto& [id, e] : entries_) {
        if (!e.menu || !e.action) continue;
        e.action->setEnabled(!e.dimmed && (!panelDimmed || menuHasLiveItem[id]));
    }
}

void Panel::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    if (menuBar_) menuBar_->applyDimming(dimmed);
    if (!body_) return;
    body_->setEnabled(!dimmed);
    body_->setProperty("dimmed", dimmed);
    // A style sheet rule that selects on a dynamic property is not evaluated again when the
    // property changes; unpolishing and polishing makes the new value show.
    body_->style()->unpolish(body_);
    body_->style()->polish(body_);
}

void Panel::setBehaviour(const Behaviour& behaviour) {
    behaviour_ = behaviour;
    if (!window_) return;
    const bool wasVisible = window_->isVisible();
    Qt::WindowFlags flags = parent_ != 0 ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (behaviour.canMinimize) flags |= Qt::WindowMinimizeButtonHint;
    if (behaviour.canMaximize && behaviour.sizable) flags |= Qt::WindowMaximizeButtonHint;
    if (behaviour.closeVisible) flags |= Qt::WindowCloseButtonHint;
    window_->setWindowFlags(flags);
    if (QLayout* layout = window_->layout()) {
        layout->setSizeConstraint(behaviour.sizable ? QLayout::SetDefaultConstraint
                                                    : QLayout::SetFixedSize);
    }
    // Changing the flags of a shown window hides it.
    if (wasVisible) window_->show();
}

}  // namespace rxui
