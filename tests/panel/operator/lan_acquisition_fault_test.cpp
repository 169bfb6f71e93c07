// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Continuous acquisition from a LAN instrument whose server is killed mid-run: every cycle then
// shows its error popup, the operator's Abort still ends the loop at once, and the instrument
// opens again on a new server.
#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "main_menu.h"
#include "operator_fixture.h"
#include "sim_server.h"
#include "startup.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* kFastSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.25 time_scale=10\n";

}  // namespace

using LanAcquisitionFaultTest = OperatorTest;

TEST_F(LanAcquisitionFaultTest,
       AServerKilledDuringContinuousReadingsShowsItsPopupAndAbortStillEndsTheLoop) {
    useSystem(kFastSystem);
    auto server = std::make_unique<net_test::SimServer>();
    ASSERT_TRUE(server->running());
    usePortmapper(server->portmapperPort());
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);
    popups();

    for (bool vxi11 : {false, true}) {
        SCOPED_TRACE(vxi11 ? "VXI-11" : "SOCKET");
        openTyped(vxi11 ? server->vxi11Resource() : server->socketResource());
        setSwitch(panelHandle, PANEL_CONTINUOUS, true);

        // Let the cycles run for a while, then pull the server from under them; once the lost
        // connection has shown its popup, the operator presses Abort.
        int passes = 0;
        std::vector<rxui::RecordedPopup> shown;
        EventScript script;
        script
            .when([&] { return labelText(panelHandle, PANEL_ACQUIRE) == "Abort" && ++passes > 50; },
                  [&] {
                      EXPECT_TRUE(popups().empty());
                      server->kill();
                  })
            .when(
                [&] {
                    for (auto& p : popups()) shown.push_back(p);
                    return !shown.empty();
                },
                [] { op::click(panelHandle, PANEL_ACQUIRE); });
        op::click(panelHandle, PANEL_ACQUIRE);

        EXPECT_TRUE(script.finished());
        for (auto& p : popups()) shown.push_back(p);
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "RX4160A Error!");
        EXPECT_NE(shown[0].text.find("connection"), std::string::npos) << shown[0].text;
        EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Run");

        setSwitch(panelHandle, PANEL_CONTINUOUS, false);
        op::chooseMenuItem(MENUBAR_CLOSE);
        popups();
        EXPECT_EQ(numUUT, 0);

        server = std::make_unique<net_test::SimServer>();
        ASSERT_TRUE(server->running());
        usePortmapper(server->portmapperPort());
        openTyped(vxi11 ? server->vxi11Resource() : server->socketResource());
        op::click(panelHandle, PANEL_ACQUIRE);  // one cycle on the new server
        EXPECT_TRUE(popups().empty());
        op::chooseMenuItem(MENUBAR_CLOSE);
        popups();
    }
}
