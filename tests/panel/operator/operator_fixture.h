// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The panel tests' fixture with the operator's panels and loops forgotten between tests, and
// what the tests of looping callbacks need: a script of actions that runs inside the
// loop's own event processing, and switches set as the hand sets them.

#include <functional>
#include <string>
#include <vector>

#include "panel_fixture.h"

class OperatorTest : public PanelTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Flips an on/off switch to `on` by clicking it (or its "on" or "off" choice).
    static void setSwitch(int panel, int control, bool on);

    static std::string labelText(int panel, int control);
    // The messages after the first one equal to `from` (all of them when there is none).
    static std::vector<std::string> messagesAfter(const std::vector<std::string>& messages,
                                                  const std::string& from);
    static int countStartingWith(const std::vector<std::string>& messages,
                                 const std::string& prefix);
};

// Steps that run one after another while a callback loops: each waits until its condition holds
// (checked at every pass of the event processing), then acts once. Unfinished steps are dropped
// when the script is destroyed.
class EventScript {
  public:
    EventScript();
    ~EventScript();
    EventScript(const EventScript&) = delete;
    EventScript& operator=(const EventScript&) = delete;

    EventScript& when(std::function<bool()> condition, std::function<void()> action);
    bool finished() const { return next_ >= steps_.size(); }

  private:
    struct Step {
        std::function<bool()> condition;
        std::function<void()> action;
    };
    void tick();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    class QTimer* timer_;
};
