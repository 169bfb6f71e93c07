// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Continuous acquisition from a LAN instrument whose server is killed mid-run: the first failure
// shows one error popup and ends the run, and the instrument opens again on a new server.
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

TEST_F(LanAcquisitionFaultTest, AServerKilledDuringContinuousReadingsShowsOnePopupAndEndsTheRun) {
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

        // Let the cycles run for a while, then pull the server from under them: the first
        // failure is reported once and ends the run, continuous or not.
        int passes = 0;
        EventScript script;
        script.when(
            [&] { return labelText(panelHandle, PANEL_ACQUIRE) == "Abort" && ++passes > 50; },
            [&] {
                EXPECT_TRUE(popups().empty());
                server->kill();
            });
        op::click(panelHandle, PANEL_ACQUIRE);

        EXPECT_TRUE(script.finished());
        const auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "RX4160A Error!");
        EXPECT_NE(shown[0].text.find("connection"), std::string::npos) << shown[0].text;
        EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Run");
        EXPECT_EQ(intValue(panelHandle, PANEL_ACQUIRE), 1);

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
