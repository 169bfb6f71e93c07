// Copyright the RX4160A project contributors; licensed under the MIT licence.
// One lost connection is one error box: its repeats, met while the operator has not acted
// again, are counted on the main panel's error line, and the operator's next action shows the
// box again. The LAN instrument's server is killed under the panel.
#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "main_menu.h"
#include "operator_fixture.h"
#include "settings_refresh.h"
#include "sim_server.h"
#include "startup.h"
#include "status_panel.h"

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr const char* kThreeMultimeters =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2\n"
    "VXI0::32::INSTR rx4160 slot=3\n"
    "VXI0::40::INSTR rx4160 slot=4\n";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

class ErrorLineTest : public OperatorTest {
  protected:
    // The panel with the one LAN instrument open, whose server is then killed.
    void openAndLoseTheConnection() {
        server_ = std::make_unique<net_test::SimServer>();
        ASSERT_TRUE(server_->running());
        startPanel();
        op::chooseMenuItem(MENUBAR_CLOSE);
        popups();
        openTyped(server_->socketResource());
        server_->kill();
    }

    static std::string errorLine() { return textValue(panelHandle, PANEL_ERROR_LINE); }

    // Expects exactly one box since the last look, naming the lost connection.
    void expectOneConnectionBox() {
        const auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "RX4160A Error!");
        EXPECT_TRUE(contains(shown[0].text, "connection")) << shown[0].text;
    }

  private:
    std::unique_ptr<net_test::SimServer> server_;
};

TEST_F(ErrorLineTest, ContinuousStatusPollingShowsOneBoxAndCountsTheRepeatsUntilSwitchedOff) {
    openAndLoseTheConnection();
    op::click(panelHandle, PANEL_STATUS_BUTTON);
    ASSERT_GT(statPanelHandle, 0);
    const int statusPanel = statPanelHandle;

    EventScript script;
    script.when([] { return contains(errorLine(), "(repeated 5 times)"); },
                [&] { op::click(statusPanel, STATPANEL_CONTINUOUS); });
    op::click(statusPanel, STATPANEL_CONTINUOUS);

    EXPECT_TRUE(script.finished());
    expectOneConnectionBox();
    const std::string line = errorLine();
    EXPECT_EQ(
        line.rfind("statusCpollQuery, kprx4160_queryDeviceStatusReg kprx4160_STATUS_BYTE: ", 0), 0u)
        << line;
    EXPECT_TRUE(contains(line, "connection")) << line;
    EXPECT_TRUE(contains(line, "(repeated 5 times)")) << line;
    EXPECT_FALSE(dimmed(statusPanel, STATPANEL_POLL)) << "polling has ended";

    // Each press of Poll is the operator's own request: a box each time, the count starts anew.
    for (int press = 0; press < 2; ++press) {
        op::click(statusPanel, STATPANEL_POLL);
        expectOneConnectionBox();
        EXPECT_EQ(errorLine().rfind("statusPollQuery, ", 0), 0u) << errorLine();
        EXPECT_FALSE(contains(errorLine(), "repeated")) << errorLine();
    }
    op::click(statusPanel, STATPANEL_DONE);
}

TEST_F(ErrorLineTest, ARefreshTheProgramRunsAgainIsCountedAndTheOperatorsNextActionShowsABox) {
    openAndLoseTheConnection();

    // As open-all refreshes instrument after instrument, with nothing done by the operator.
    for (int run = 0; run < 3; ++run) queryDMM(&uutList[0]);
    expectOneConnectionBox();
    EXPECT_EQ(errorLine().rfind("queryDMM, ", 0), 0u) << errorLine();
    EXPECT_TRUE(contains(errorLine(), "(repeated 2 times)")) << errorLine();

    op::chooseItem(panelHandle, PANEL_UUT, 0);
    expectOneConnectionBox();
    EXPECT_FALSE(contains(errorLine(), "repeated")) << errorLine();
    queryDMM(&uutList[0]);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(contains(errorLine(), "(repeated 1 time)")) << errorLine();
}

TEST_F(ErrorLineTest, ASettingChangedOnALostConnectionShowsOneBoxForTheSetAndItsReadBack) {
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"function", [] { op::chooseItem(panelHandle, PANEL_FUNCTION, 2); }},
        {"range", [] { op::chooseItem(panelHandle, PANEL_RANGE, 1); }},
        {"math", [] { setSwitch(panelHandle, PANEL_MATH, true); }},
    };
    openAndLoseTheConnection();
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.change();
        expectOneConnectionBox();
        EXPECT_TRUE(contains(errorLine(), "connection")) << errorLine();
        EXPECT_FALSE(contains(errorLine(), "repeated")) << errorLine();
    }
}

TEST_F(ErrorLineTest, OpenAllOverInstrumentsThatAllLoseTheConnectionShowsOneBox) {
    // The scan lists VXI instruments only: their connections break as each refresh begins.
    useSystem(kThreeMultimeters);
    InstrumentProxy* dmms[] = {&watch("VXI0::24::INSTR"), &watch("VXI0::32::INSTR"),
                               &watch("VXI0::40::INSTR")};
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);
    ASSERT_TRUE(popups().empty());
    for (InstrumentProxy* dmm : dmms) dmm->disconnectAt("CONF?\n");

    op::chooseMenuItem(MENUBAR_INIT_ALL);
    expectOneConnectionBox();
    EXPECT_EQ(errorLine().rfind("queryDMM, ", 0), 0u) << errorLine();
    EXPECT_TRUE(contains(errorLine(), "(repeated 2 times)")) << errorLine();
}
