// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "operator_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include <rxui_testing.h>
#include <userint.h>

#include "acquisition.h"
#include "cal_security_code.h"
#include "calibration_panel.h"
#include "linear_calibration_panel.h"
#include "sample_panel.h"
#include "trigger_panel.h"

namespace {

// Only sets the handles to 0 and discards no panel, so TearDown calls it after the base class has
// had its turn with them.
void forgetOperatorState() {
    trigPanelHandle = sampPanelHandle = calPanelHandle = calLinPanelHandle = 0;
    acqAbort = 0;
    linAcqAbort = 0;
    std::fill(std::begin(readingFlagBuf), std::end(readingFlagBuf), ViInt16{0});
    unsetenv(kCalSecurityCodeVariable);
}

}  // namespace

void OperatorTest::SetUp() {
    PanelTest::SetUp();
    forgetOperatorState();
}

void OperatorTest::TearDown() {
    PanelTest::TearDown();
    forgetOperatorState();
}

// Works on both shapes a switch can have, a check box or a pair of choice buttons. A failed ASSERT
// leaves this function only; the calling test runs on.
void OperatorTest::setSwitch(int panel, int control, bool on) {
    QWidget* field = rxui::controlField(panel, control);
    ASSERT_NE(field, nullptr) << "no control " << control;
    if (auto* check = qobject_cast<QCheckBox*>(field)) {
        // A click toggles the box, so it is sent only when the state differs from the one wanted.
        if (check->isChecked() != on) QTest::mouseClick(check, Qt::LeftButton);
        return;
    }
    // Two choices side by side: "off" first, "on" second.
    std::vector<QAbstractButton*> choices;
    for (QAbstractButton* button : field->findChildren<QAbstractButton*>()) {
        // A button without the property yields false and is skipped.
        if (button->property("rxuiChoice").toBool()) choices.push_back(button);
    }
    // Also guards the indexing below, which needs both entries.
    ASSERT_EQ(choices.size(), 2u) << "control " << control << " is not a switch";
    QTest::mouseClick(choices[on ? 1 : 0], Qt::LeftButton);
}

std::string OperatorTest::labelText(int panel, int control) {
    char text[256] = "";
    EXPECT_GE(GetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, text), 0);
    return text;
}

std::vector<std::string> OperatorTest::messagesAfter(const std::vector<std::string>& messages,
                                                     const std::string& from) {
    auto start = std::find(messages.begin(), messages.end(), from);
    if (start == messages.end()) return messages;
    return {std::next(start), messages.end()};
}

int OperatorTest::countStartingWith(const std::vector<std::string>& messages,
                                    const std::string& prefix) {
    // rfind from position 0 can match only at the start, so this is a prefix test; an empty prefix
    // counts every message.
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }));
}

EventScript::EventScript() : timer_(new QTimer) {
    // A zero interval makes the timer fire on each pass of the event loop, including loops that a
    // callback runs itself.
    timer_->setInterval(0);
    QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
    timer_->start();
}

EventScript::~EventScript() { delete timer_; }

EventScript& EventScript::when(std::function<bool()> condition, std::function<void()> action) {
    steps_.push_back({std::move(condition), std::move(action)});
    return *this;
}

void EventScript::tick() {
    // At most one step runs per tick, and a condition that is false holds back all the steps
    // behind it.
    if (finished() || !steps_[next_].condition()) return;
    // The action may run callbacks that process events, and so this timer, again.
    const Step& step = steps_[next_++];
    step.action();
}
