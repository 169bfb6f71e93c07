// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ui_test_support.h"

namespace {

using namespace rxui_test;
using Ids = std::vector<int>;

// The operator's hand on the real widgets of the fixture panel.
class Operator : public UiTest {
  protected:
    // The base class is set up before the panel is loaded. The window is made active because Qt
    // gives keyboard focus to widgets of the active window, and many tests here depend on focus
    // events.
    void SetUp() override {
        UiTest::SetUp();
        panel = loadTestPanel();
        QApplication::setActiveWindow(rxui::panelWindow(panel));
    }

    // Returns the real widget behind a control as the type the test expects. Another type gives
    // null and a recorded failure, but the calling test goes on.
    template <typename W>
    W* input(int control) {
        auto* w = qobject_cast<W*>(rxui::controlInput(panel, control));
        EXPECT_NE(w, nullptr) << control;
        return w;
    }

    // The record is cleared after the move, so the focus events, and any commit made by leaving
    // the previous control, do not count in the test that follows.
    void focus(int control) {
        rxui::controlInput(panel, control)->setFocus(Qt::TabFocusReason);
        events().clear();
    }

    // Ctrl+A selects the old text, so the first character typed replaces it. No Enter is sent:
    // confirming or leaving is up to the test.
    void type(int control, const QString& text) {
        QWidget* w = rxui::controlInput(panel, control);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
    }

    int intValue(int control) {
        // A start value that no test expects, so a failed read cannot look like a correct one.
        int value = -99;
        EXPECT_EQ(GetCtrlVal(panel, control, &value), UIENoError);
        return value;
    }

    int panel = 0;
};

TEST_F(Operator, ChoosingARingItemCommitsIt) {
    focus(TEST_RING);
    QTest::keyClick(input<QComboBox>(TEST_RING), Qt::Key_Down);
    EXPECT_EQ(commits(), Ids{TEST_RING});
    EXPECT_EQ(intValue(TEST_RING), 3);
    // events() keeps all kinds of event in order while commits() picks the commits out, so the
    // first entry shows what came before the commit.
    const Event& changed = events().front();
    EXPECT_EQ(changed.event, EVENT_VAL_CHANGED) << "the change comes before its commit";
    EXPECT_EQ(changed.panel, panel);
}

// Goes through the ways a number can be entered on one panel; the record is cleared between the
// steps so that each expectation covers one action.
TEST_F(Operator, ANumberCommitsWhenConfirmedOrLeftChanged) {
    focus(TEST_INT);
    type(TEST_INT, "42");
    EXPECT_TRUE(commits().empty()) << "typing alone commits nothing";
    QTest::keyClick(rxui::controlInput(panel, TEST_INT), Qt::Key_Return);
    EXPECT_EQ(commits(), Ids{TEST_INT});
    EXPECT_EQ(intValue(TEST_INT), 42);

    events().clear();
    QTest::keyClick(rxui::controlInput(panel, TEST_INT), Qt::Key_Return);
    EXPECT_EQ(commits(), Ids{TEST_INT}) << "Enter confirms an unchanged value too";

    events().clear();
    type(TEST_INT, "7");
    // Moving the focus to another control is how the test leaves this one; the changed 7 is then
    // committed without Enter.
    rxui::controlInput(panel, TEST_SHORT)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commits(), Ids{TEST_INT}) << "leaving with a changed value";
    EXPECT_EQ(intValue(TEST_INT), 7);

    focus(TEST_INT);
    rxui::controlInput(panel, TEST_SHORT)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(commits().empty()) << "leaving without a change";

    focus(TEST_INT);
    // 500 lies above the range, and the value read back is its upper end, 100, not the earlier 7.
    type(TEST_INT, "500");
    QTest::keyClick(rxui::controlInput(panel, TEST_INT), Qt::Key_Return);
    EXPECT_EQ(intValue(TEST_INT), 100) << "the operator's entry is held to the control's range";

    focus(TEST_SHORT);
    // A step counts as a finished entry: it commits at once, with neither Enter nor a change of
    // focus.
    QTest::keyClick(rxui::controlInput(panel, TEST_SHORT), Qt::Key_Up);
    EXPECT_EQ(commits(), Ids{TEST_SHORT}) << "a step with the arrow key";
    EXPECT_EQ(intValue(TEST_SHORT), 1);

    focus(TEST_INDICATOR);
    // The digit and Enter both go straight to the widget, so the indicator itself has to refuse
    // them.
    QTest::keyClicks(rxui::controlInput(panel, TEST_INDICATOR), "5");
    QTest::keyClick(rxui::controlInput(panel, TEST_INDICATOR), Qt::Key_Return);
    EXPECT_TRUE(commits().empty()) << "an indicator takes no entry";
}

TEST_F(Operator, ButtonsTogglesAndSwitchesCommitEachPress) {
    QTest::mouseClick(input<QPushButton>(TEST_BUTTON), Qt::LeftButton);
    EXPECT_EQ(commits(), Ids{TEST_BUTTON});

    events().clear();
    EXPECT_EQ(intValue(TEST_TOGGLE), 1) << "idle: value 1";
    // The toggle's value runs opposite to what one might expect: 1 when idle, 0 after the first
    // press, 1 again after the second.
    QTest::mouseClick(input<QPushButton>(TEST_TOGGLE), Qt::LeftButton);
    EXPECT_EQ(commits(), Ids{TEST_TOGGLE});
    EXPECT_EQ(intValue(TEST_TOGGLE), 0);
    QTest::mouseClick(input<QPushButton>(TEST_TOGGLE), Qt::LeftButton);
    EXPECT_EQ(intValue(TEST_TOGGLE), 1);

    events().clear();
    auto* check = input<QCheckBox>(TEST_SWITCH);
    // A check box reacts on its box and label, and the middle of a wide one may be empty space, so
    // the click is aimed near the left edge, halfway down.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
    EXPECT_EQ(commits(), Ids{TEST_SWITCH});
    EXPECT_EQ(intValue(TEST_SWITCH), 1);

    events().clear();
    QToolButton* b = nullptr;
    // The two choices are separate tool buttons inside one control, so the wanted one is found by
    // its text.
    for (auto* choice : rxui::controlField(panel, TEST_PAIR)->findChildren<QToolButton*>()) {
        if (choice->text() == "B") b = choice;
    }
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(commits(), Ids{TEST_PAIR});
    EXPECT_EQ(intValue(TEST_PAIR), 1);
    events().clear();
    // Clicks the button that is already chosen; a commit here would make panel code act on a value
    // that has not changed.
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(commits().empty()) << "choosing the choice already made changes nothing";
}

TEST_F(Operator, OnlyTheOperatorsCommitsAreCountedAsActions) {
    // The test works with differences from this count, so actions counted earlier do not matter.
    const unsigned long before = GetOperatorActionCount();
    ASSERT_EQ(SetCtrlVal(panel, TEST_INT, 7), UIENoError);
    focus(TEST_STRING);
    EXPECT_EQ(GetOperatorActionCount(), before) << "a value set by the program, a focus change";

    QTest::mouseClick(input<QPushButton>(TEST_BUTTON), Qt::LeftButton);
    QTest::mouseClick(input<QPushButton>(TEST_TOGGLE), Qt::LeftButton);
    // Two clicks add two, although a value change is also reported for the toggle: commits are
    // counted, not events.
    EXPECT_EQ(GetOperatorActionCount(), before + 2);
}

// Compares a string that commits when left with one declared to commit on Enter, then checks the
// history of the latter.
TEST_F(Operator, StringsCommitOnEnterAndAsDeclaredOnLeaving) {
    focus(TEST_STRING);
    QTest::keyClicks(rxui::controlInput(panel, TEST_STRING), "abc");
    rxui::controlInput(panel, TEST_COMMAND)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commits(), Ids{TEST_STRING}) << "left with changed text";

    focus(TEST_COMMAND);
    QTest::keyClicks(rxui::controlInput(panel, TEST_COMMAND), "*IDN?");
    rxui::controlInput(panel, TEST_STRING)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(commits().empty()) << "commit=enter: leaving does not send";

    focus(TEST_COMMAND);
    // The text typed before is still in the field, so Enter sends it without further typing, and
    // sends it again the second time.
    QTest::keyClick(rxui::controlInput(panel, TEST_COMMAND), Qt::Key_Return);
    QTest::keyClick(rxui::controlInput(panel, TEST_COMMAND), Qt::Key_Return);
    EXPECT_EQ(commits(), (Ids{TEST_COMMAND, TEST_COMMAND}))
        << "Enter sends, also the same text again";

    // Builds the history to be walked through: *IDN? was sent above and *RST is sent now. From the
    // emptied field, Up gives *RST and then *IDN?; Down goes back over *RST to the empty line.
    auto* command = input<QLineEdit>(TEST_COMMAND);
    command->clear();
    QTest::keyClicks(command, "*RST");
    QTest::keyClick(command, Qt::Key_Return);
    command->clear();
    QTest::keyClick(command, Qt::Key_Up);
    EXPECT_EQ(command->text(), "*RST");
    QTest::keyClick(command, Qt::Key_Up);
    EXPECT_EQ(command->text(), "*IDN?");
    QTest::keyClick(command, Qt::Key_Down);
    QTest::keyClick(command, Qt::Key_Down);
    EXPECT_EQ(command->text(), "");
}

TEST_F(Operator, AListItemCommitsOnDoubleClickOrEnter) {
    // Index -1 appends, so the second name becomes item 1, the one clicked below.
    for (const char* name : {"VXI0::24::INSTR", "VXI0::32::INSTR"})
        InsertListItem(panel, TEST_LIST, -1, name, name);
    auto* list = input<QListWidget>(TEST_LIST);
    const QRect second = list->visualItemRect(list->item(1));
    // Item rectangles are in the coordinates of the list's viewport, which is also the widget that
    // takes the mouse events, so the clicks go there and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_TRUE(commits().empty()) << "a single click only selects";
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(commits(), Ids{TEST_LIST});
    // Must hold the longest name and its terminating zero: the names here have 15 characters and
    // need 16 bytes.
    char name[32];
    GetCtrlVal(panel, TEST_LIST, name);
    EXPECT_STREQ(name, "VXI0::32::INSTR");
    events().clear();
    list->setFocus();
    // Moves from the second item back to the first, so Enter commits a different name from the
    // double click and the two cannot be confused.
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(commits(), Ids{TEST_LIST});
    GetCtrlVal(panel, TEST_LIST, name);
    EXPECT_STREQ(name, "VXI0::24::INSTR");
}

// Enter is not tried here; leaving the box with changed text is what commits it.
TEST_F(Operator, AnEditableTextBoxCommitsWhenLeftChanged) {
    focus(TEST_EDIT);
    QTest::keyClicks(input<QPlainTextEdit>(TEST_EDIT), "note");
    rxui::controlInput(panel, TEST_STRING)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(commits(), Ids{TEST_EDIT});
}

// Sets values, list items, texts and attributes from the program and then moves the focus through
// several of the controls. Panel code could otherwise be called back for its own updates.
TEST_F(Operator, WhatTheProgramSetsRaisesNoEvent) {
    // Focused before its value is set, because a control that compares its text on leaving could
    // take the program's 12 for an entry of the operator.
    focus(TEST_INT);
    SetCtrlVal(panel, TEST_INT, 12);
    SetCtrlVal(panel, TEST_SHORT, 3);
    SetCtrlVal(panel, TEST_DOUBLE, 2.5);
    SetCtrlVal(panel, TEST_RING, 1);
    SetCtrlIndex(panel, TEST_RING, 2);
    InsertListItem(panel, TEST_RING, 0, "zero", 0);
    DeleteListItem(panel, TEST_RING, 0, 1);
    DeleteListItem(panel, TEST_REAL_RING, 0, -1);
    InsertListItem(panel, TEST_REAL_RING, -1, "300V", 300.0);
    InsertListItem(panel, TEST_LIST, -1, "VXI0::24::INSTR", "VXI0::24::INSTR");
    SetCtrlIndex(panel, TEST_LIST, 0);
    SetCtrlVal(panel, TEST_SWITCH, 1);
    SetCtrlVal(panel, TEST_PAIR, 1);
    SetCtrlVal(panel, TEST_TOGGLE, 0);
    SetCtrlVal(panel, TEST_LED, 1);
    SetCtrlVal(panel, TEST_STRING, "abc");
    SetCtrlVal(panel, TEST_EDIT, "text");
    ResetTextBox(panel, TEST_BOX, "");
    InsertTextBoxLine(panel, TEST_BOX, 0, "line");
    SetCtrlAttribute(panel, TEST_TOGGLE, ATTR_LABEL_TEXT, "Abort");
    SetCtrlAttribute(panel, TEST_INT, ATTR_DIMMED, 1);
    SetCtrlAttribute(panel, TEST_INT, ATTR_DIMMED, 0);
    // Qt takes the focus from a widget that is disabled, so dimming may have cost the control its
    // focus; it is given back before the test leaves it.
    SetActiveCtrl(panel, TEST_INT);
    // Leaving a control whose value the program set is no change of the operator's.
    rxui::controlInput(panel, TEST_SHORT)->setFocus(Qt::TabFocusReason);
    rxui::controlInput(panel, TEST_EDIT)->setFocus(Qt::TabFocusReason);
    rxui::controlInput(panel, TEST_STRING)->setFocus(Qt::TabFocusReason);
    rxui::controlInput(panel, TEST_INT)->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(commits().empty());
    // The focus moves raise events of their own, so the record need not be empty; it must just
    // hold no commit and no value change.
    for (const Event& e : events()) EXPECT_NE(e.event, EVENT_VAL_CHANGED) << e.id;
}

TEST_F(Operator, FocusMovesRaiseTheirOwnEvents) {
    focus(TEST_INT);
    SetActiveCtrl(panel, TEST_DOUBLE);
    // Exactly two events, so the entries read below exist and no commit slips in between losing
    // and gaining the focus.
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[0].id, TEST_INT);
    EXPECT_EQ(events()[0].event, EVENT_LOST_FOCUS);
    EXPECT_EQ(events()[1].id, TEST_DOUBLE);
    EXPECT_EQ(events()[1].event, EVENT_GOT_FOCUS);
    EXPECT_EQ(GetActiveCtrl(panel), TEST_DOUBLE);
}

TEST_F(Operator, ClosingAWindowTellsThePanelCallbackAndKeepsThePanel) {
    // Loaded as a child of the first panel, so the test covers closing both a child and its
    // parent.
    const int child = LoadPanel(panel, fixture("controls.uir").c_str(), CHILD);
    DisplayPanel(child);
    events().clear();
    rxui::panelWindow(child)->close();
    rxui::panelWindow(panel)->close();
    // One close event per window, in the order of closing.
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[0].kind, Event::Kind::Panel);
    EXPECT_EQ(events()[0].panel, child);
    EXPECT_EQ(events()[0].event, EVENT_CLOSE);
    EXPECT_EQ(events()[1].panel, panel);
    EXPECT_TRUE(rxui::panelWindow(panel)->isVisible())
        << "the panel's code decides what closing does";
    // Displaying the child again succeeds, which shows that its handle outlived the closing.
    EXPECT_EQ(DisplayPanel(child), UIENoError);
}

TEST_F(Operator, PanelsDeclaredToDiscardOnCloseGoAway) {
    // The resource file names its callbacks, so they are registered before the panel is loaded.
    RegisterCallback("SelectResource", testControl);
    RegisterCallback("chooseRecent", testControl);
    const int selection =
        LoadPanel(0, (std::string(RXUI_PANEL_RESOURCES) + "/Initialize.uir").c_str(), 1);
    ASSERT_GT(selection, 0) << GetUILErrorDetail();
    DisplayPanel(selection);
    rxui::panelWindow(selection)->close();
    // The handle is refused after closing, in contrast to the panels of the test above, whose
    // handles stay valid.
    EXPECT_EQ(DisplayPanel(selection), UIEBadPanelHandle);
}

TEST_F(Operator, MenuSelectionsCallTheirItemsCallback) {
    const int bar = GetPanelMenuBar(panel);
    // Filters the shared record anew at every call, so it reflects what has happened since the
    // last clear; other kinds of event are left out.
    auto menuEvents = [] {
        std::vector<Event> menu;
        for (const Event& e : events()) {
            if (e.kind == Event::Kind::Menu) menu.push_back(e);
        }
        return menu;
    };
    rxui::menuItemAction(bar, BAR_CLOSE)->trigger();
    ASSERT_EQ(menuEvents().size(), 1u);
    EXPECT_EQ(menuEvents()[0].bar, bar);
    EXPECT_EQ(menuEvents()[0].id, BAR_CLOSE);
    // The callback receives the panel along with the bar and the item, so it can tell where the
    // selection was made.
    EXPECT_EQ(menuEvents()[0].panel, panel);
    events().clear();
    SetMenuBarAttribute(bar, BAR_OPEN, ATTR_DIMMED, 1);
    // Triggering a disabled action does nothing in Qt, so an event here would mean that dimming
    // had not reached the action.
    rxui::menuItemAction(bar, BAR_OPEN)->trigger();
    EXPECT_TRUE(menuEvents().empty()) << "a dimmed item cannot be selected";
}

}  // namespace
