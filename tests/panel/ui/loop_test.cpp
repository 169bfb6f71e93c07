// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui_test_support.h"

namespace {

using namespace rxui_test;

// Loops inside callbacks, as the status polling and the acquisition run them: GetUserEvent and
// ProcessSystemEvents keep the interface alive, and callbacks run nested from there.
class Loops : public UiTest {
  protected:
    // The base set-up runs first because the panel is loaded on top of it. Each test thus starts
    // with its own freshly loaded panel, and press and pressSoon look controls up through that
    // handle.
    void SetUp() override {
        UiTest::SetUp();
        panel = loadTestPanel();
        QApplication::setActiveWindow(rxui::panelWindow(panel));
    }

    // Where the operator clicks: a check box on its box, anything else in its middle.
    static void click(QWidget* target) {
        // A check box takes clicks only on its box and label, so the middle of a wide one can
        // miss. A point 8 pixels in from the left at half height lands on the box.
        const QPoint at = qobject_cast<QCheckBox*>(target) != nullptr
                              ? QPoint(8, target->height() / 2)
                              : target->rect().center();
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    // The click is delivered synchronously, so the control's callback, with anything nested in it,
    // has returned by the time this does. The tests can check their results on the next line.
    void press(int control) { click(rxui::controlInput(panel, control)); }

    // The operator's press, made while the running callback lets events in.
    void pressSoon(int control) {
        // The zero timer fires only when an event loop next runs, so the press lands inside the
        // GetUserEvent or ProcessSystemEvents call that follows. The QPointer turns null if the
        // panel is destroyed first, and the click is then dropped.
        QPointer<QWidget> target = rxui::controlInput(panel, control);
        QTimer::singleShot(0, [target] {
            if (target) click(target);
        });
    }

    static constexpr int kTurns = 1000;  // a loop that never sees its event ends here and fails
    int panel = 0;
};

TEST_F(Loops, GetUserEventReturnsTheCommitsMadeWhileTheLoopRuns) {
    // Turns count from 1, so 0 means the event has not been found; the same variable ends the
    // loop.
    int foundOnTurn = 0;
    std::vector<int> seenBeforeReturn;
    onControl() = [&](int p, int control, int event) {
        // The nested callback for the toggle comes through here too and leaves with 0, which lets
        // its commit go on to GetUserEvent instead of swallowing it.
        if (control != TEST_BUTTON || event != EVENT_COMMIT) return 0;
        pressSoon(TEST_TOGGLE);
        for (int turn = 1; turn <= kTurns && foundOnTurn == 0; ++turn) {
            // Starting at -1 makes the checks below prove that GetUserEvent itself writes 0 to
            // both when there is no event.
            int fromPanel = -1;
            int fromControl = -1;
            const int got = GetUserEvent(VAL_NO_WAIT, &fromPanel, &fromControl);
            if (got == EVENT_NONE) {
                EXPECT_EQ(fromPanel, 0);
                EXPECT_EQ(fromControl, 0);
            } else if (got == EVENT_COMMIT && fromPanel == p && fromControl == TEST_TOGGLE) {
                foundOnTurn = turn;
                // The copy is taken at the moment GetUserEvent hands over the toggle. Read after
                // the press, the list would hold both commits whatever the order had been.
                seenBeforeReturn = commits();
            }
        }
        return 0;
    };
    press(TEST_BUTTON);
    EXPECT_GT(foundOnTurn, 0);
    EXPECT_EQ(seenBeforeReturn, (std::vector<int>{TEST_BUTTON, TEST_TOGGLE}))
        << "the toggle's callback ran first";
}

TEST_F(Loops, CommitsNotTakenInsideACallbackAreForgotten) {
    press(TEST_TOGGLE);  // outside any callback: nobody loops for it
    onControl() = [&](int, int control, int event) {
        if (control == TEST_BUTTON && event == EVENT_COMMIT) {
            pressSoon(TEST_SWITCH);
            // These turns run the switch's callback but nobody calls GetUserEvent, so its commit
            // is still untaken when the button's callback returns.
            for (int turn = 0; turn < 5; ++turn) ProcessSystemEvents();
        }
        return 0;
    };
    press(TEST_BUTTON);
    onControl() = nullptr;
    int p = -1;
    int c = -1;
    // VAL_NO_WAIT makes the call return at once. Neither the toggle's commit from outside a
    // callback nor the switch's from inside one may turn up here.
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_NONE);
    // All three callbacks did run, so the empty answer above comes from forgotten commits and not
    // from missed presses.
    EXPECT_EQ(commits(), (std::vector<int>{TEST_TOGGLE, TEST_BUTTON, TEST_SWITCH}));
}

TEST_F(Loops, ASwallowedCommitDoesNotReachGetUserEvent) {
    bool sawSwitch = false;
    onControl() = [&](int, int control, int event) {
        if (control == TEST_SWITCH) return 1;  // swallowed
        if (control != TEST_BUTTON || event != EVENT_COMMIT) return 0;
        pressSoon(TEST_SWITCH);
        // There is no early way out, because the event is expected not to come; the turns only
        // give it the chance.
        for (int turn = 0; turn < 20; ++turn) {
            int c = 0;
            if (GetUserEvent(VAL_NO_WAIT, nullptr, &c) == EVENT_COMMIT && c == TEST_SWITCH)
                sawSwitch = true;
        }
        return 0;
    };
    press(TEST_BUTTON);
    EXPECT_FALSE(sawSwitch);
    // The switch's callback must have run, or its absence from GetUserEvent would prove nothing.
    EXPECT_EQ(commits(), (std::vector<int>{TEST_BUTTON, TEST_SWITCH}));
}

TEST_F(Loops, GetUserEventWaitsForTheNextCommitOrMenuSelection) {
    const int bar = GetPanelMenuBar(panel);
    int first = 0;
    int firstFrom = 0;
    int second = 0;
    int secondFrom = 0;
    onControl() = [&](int, int control, int event) {
        if (control != TEST_BUTTON || event != EVENT_COMMIT) return 0;
        // The press has to be queued before the waiting call, since this callback gets no further
        // until an event arrives.
        pressSoon(TEST_SWITCH);
        GetUserEvent(VAL_WAIT, &firstFrom, &first);
        // The menu item is triggered only after the first wait has returned, so each wait has
        // exactly one event to find and the order is fixed.
        QTimer::singleShot(0, [bar] { rxui::menuItemAction(bar, BAR_OPEN)->trigger(); });
        GetUserEvent(VAL_WAIT, &secondFrom, &second);
        return 0;
    };
    press(TEST_BUTTON);
    EXPECT_EQ(first, TEST_SWITCH);
    EXPECT_EQ(firstFrom, panel);
    EXPECT_EQ(second, BAR_OPEN);
    // For a menu selection the first output is the menu bar's handle, where a control's commit
    // gives the panel's.
    EXPECT_EQ(secondFrom, bar);
}

// The acquisition's abort: the running callback lets events in, the press on its own button
// runs it again nested, which sets the stop flag; the outer run then ends.
TEST_F(Loops, ProcessSystemEventsRunsTheAbortPressNested) {
    int stop = 0;
    int depth = 0;
    int deepest = 0;
    int turns = 0;
    onControl() = [&](int p, int control, int event) {
        if (control != TEST_TOGGLE || event != EVENT_COMMIT) return 0;
        // The outer run raises depth to 1 and the nested one to 2, so deepest ends at 2 only if
        // the second press ran inside the first.
        deepest = std::max(deepest, ++depth);
        // Both runs write the same stop. The outer press must read 0 here to enter the loop; the
        // nested press flips the toggle to 1, which the outer loop sees as soon as
        // ProcessSystemEvents returns.
        GetCtrlVal(p, TEST_TOGGLE, &stop);
        if (stop != 0) {
            SetCtrlAttribute(p, TEST_TOGGLE, ATTR_LABEL_TEXT, "Run");
        } else {
            // The label is set before events are let in, so the nested run's "Run" comes later and
            // is the one that stays.
            SetCtrlAttribute(p, TEST_TOGGLE, ATTR_LABEL_TEXT, "Abort");
            pressSoon(TEST_TOGGLE);
            for (turns = 0; turns < kTurns && stop == 0; ++turns) ProcessSystemEvents();
        }
        --depth;
        return 0;
    };
    press(TEST_TOGGLE);
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(stop, 1);
    EXPECT_LT(turns, kTurns);
    char label[8];
    GetCtrlAttribute(panel, TEST_TOGGLE, ATTR_LABEL_TEXT, label);
    EXPECT_STREQ(label, "Run");
}

TEST_F(Loops, APanelDiscardedByItsOwnCallbacksGoesSafely) {
    QPointer<QWidget> window = rxui::panelWindow(panel);
    onControl() = [](int p, int control, int event) {
        if (control == TEST_BUTTON && event == EVENT_COMMIT) DiscardPanel(p);
        return 0;
    };
    press(TEST_BUTTON);
    // The handle is refused at once, while the window itself may live on until events are
    // processed, since its button was still handling the click when the panel was discarded.
    EXPECT_EQ(DisplayPanel(panel), UIEBadPanelHandle);
    ProcessSystemEvents();
    EXPECT_TRUE(window.isNull()) << "destroyed once nothing of it runs";

    panel = loadTestPanel();
    onPanel() = [](int p, int event) {
        if (event == EVENT_CLOSE) DiscardPanel(p);
    };
    // close() sends the close event directly, so the panel is discarded while its own window is
    // still handling that event.
    rxui::panelWindow(panel)->close();
    EXPECT_EQ(DisplayPanel(panel), UIEBadPanelHandle);
}

TEST_F(Loops, ALoopEndsCleanlyWhenItsPanelGoesAwayUnderIt) {
    int endedOn = 0;
    onPanel() = [](int p, int event) {
        if (event == EVENT_CLOSE) DiscardPanel(p);
    };
    onControl() = [&](int p, int control, int event) {
        if (control != TEST_BUTTON || event != EVENT_COMMIT) return 0;
        QPointer<QWidget> window = rxui::panelWindow(p);
        // The close is queued so that it arrives within ProcessSystemEvents below, while this
        // callback of the same panel is still running.
        QTimer::singleShot(0, [window] {
            if (window) window->close();
        });
        for (int turn = 1; turn <= kTurns; ++turn) {
            ProcessSystemEvents();
            int value = 0;
            // The bad handle code is how a polling loop learns that its panel is gone; it must
            // then leave instead of using the handle again.
            if (GetCtrlVal(p, TEST_INT, &value) == UIEBadPanelHandle) {
                endedOn = turn;
                break;
            }
        }
        return 0;
    };
    press(TEST_BUTTON);
    EXPECT_GT(endedOn, 0);
}

TEST_F(Loops, RunUserInterfaceReturnsTheCodeGivenToQuitUserInterface) {
    // Should the quit never come, the guard ends the loop and the test fails instead of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QuitUserInterface(-99); });
    // One guard of 20 seconds covers all the runs below. Its -99 matches none of the expected
    // codes 7, 3 and 5, so a run it ends fails the comparison.
    guard.start(20000);

    onControl() = [](int, int control, int event) {
        if (control == TEST_BUTTON && event == EVENT_COMMIT) QuitUserInterface(7);
        return 0;
    };
    pressSoon(TEST_BUTTON);
    EXPECT_EQ(RunUserInterface(), 7);

    // A quit from a callback nested in another's loop ends the loop once both have returned.
    int stop = 0;
    bool outerFinished = false;
    onControl() = [&](int, int control, int event) {
        if (event != EVENT_COMMIT) return 0;
        if (control == TEST_BUTTON) {
            stop = 1;
            QuitUserInterface(3);
        } else if (control == TEST_TOGGLE) {
            pressSoon(TEST_BUTTON);
            // The nested button press sets stop, which lets this loop end. QuitUserInterface alone
            // does not cut the callback short, as outerFinished proves.
            for (int turn = 0; turn < kTurns && stop == 0; ++turn) ProcessSystemEvents();
            outerFinished = true;
        }
        return 0;
    };
    pressSoon(TEST_TOGGLE);
    EXPECT_EQ(RunUserInterface(), 3);
    EXPECT_TRUE(outerFinished);

    QuitUserInterface(5);
    EXPECT_EQ(RunUserInterface(), 5) << "a quit asked for before the loop ends it at once";
}

}  // namespace
