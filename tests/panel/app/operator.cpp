// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "operator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <rxui_testing.h>
#include <userint.h>

#include "startup.h"

namespace op {

namespace {

// Finds the Qt widget behind a panel and control number and plays synthetic mouse and key events
// on it, while menu items and windows go through QAction::trigger and QWidget::close. Widget
// lookups share one helper that records a failure and still returns null, because an ASSERT cannot
// be used in a function that returns a value. The ASSERTs in the void functions end just that
// function, so the calling test runs on after a failed step.
QWidget* input(int panel, int control) {
    QWidget* widget = rxui::controlInput(panel, control);
    EXPECT_NE(widget, nullptr) << "panel " << panel << " has no control " << control;
    return widget;
}

// The item is scrolled into view first, because its rectangle is in viewport coordinates and would
// otherwise lie outside the visible area. The clicks go to the viewport for the same reason.
void clickItemOf(QAbstractItemView* view, int index, bool twice) {
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    const QPoint centre = view->visualRect(item).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

// The index counts from 0. A null widget passes both casts as null and ends in the failure at the
// bottom.
void chooseItem(int panel, int control, int index) {
    QWidget* widget = input(panel, control);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        ASSERT_LT(index, combo->count());
        // Open the list and click the item, as the hand does: one choice, one commit.
        combo->showPopup();
        clickItemOf(combo->view(), index, false);
        return;
    }
    if (auto* list = qobject_cast<QAbstractItemView*>(widget)) {
        ASSERT_LT(index, list->model()->rowCount());
        clickItemOf(list, index, true);
        return;
    }
    ADD_FAILURE() << "control " << control << " is not a ring or a list";
}

void typeAndConfirm(int panel, int control, const std::string& text) {
    QWidget* widget = input(panel, control);
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    // Select all and delete, so that the new text replaces the old; an empty text therefore
    // confirms an empty field.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    if (!text.empty()) QTest::keyClicks(widget, QString::fromStdString(text));
    QTest::keyClick(widget, Qt::Key_Return);
}

void click(int panel, int control) {
    QWidget* widget = input(panel, control);
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void chooseMenuItem(int item) {
    QAction* action = rxui::menuItemAction(GetPanelMenuBar(panelHandle), item);
    ASSERT_NE(action, nullptr) << "no menu item " << item;
    // QAction::trigger does nothing on a disabled action, so without this check a dimmed item
    // would pass unnoticed.
    ASSERT_TRUE(action->isEnabled()) << "menu item " << item << " is dimmed";
    action->trigger();
}

void closeWindow(int panel) {
    QWidget* window = rxui::panelWindow(panel);
    ASSERT_NE(window, nullptr) << "no panel " << panel;
    window->close();
}

}  // namespace op
