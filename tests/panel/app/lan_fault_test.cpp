// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The panel on a LAN instrument whose server goes away: the operator is told, the panel keeps
// working, and once a server is back the connection commands open the instrument again.
#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "kill_relay.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "sim_server.h"
#include "startup.h"

#include <memory>

class LanFaultTest : public PanelTest {
  protected:
    // Closes the instruments as the operator would; the panel is then dimmed with none open.
    void closeAll() {
        op::chooseMenuItem(MENUBAR_CLOSE);
        popups();
        EXPECT_EQ(numUUT, 0);
        EXPECT_TRUE(panelDimmed(panelHandle));
    }
};

TEST_F(LanFaultTest, AKilledServerIsReportedAndTheInstrumentOpensAgainOnceAServerIsBack) {
    auto server = std::make_unique<net_test::SimServer>();
    ASSERT_TRUE(server->running());
    usePortmapper(server->portmapperPort());
    startPanel();
    closeAll();

    for (bool vxi11 : {false, true}) {
        SCOPED_TRACE(vxi11 ? "VXI-11" : "SOCKET");
        openTyped(vxi11 ? server->vxi11Resource() : server->socketResource());
        EXPECT_EQ(textValue(panelHandle, PANEL_SLOT), "LAN") << "a network instrument has no slot";

        // The connection is lost under an open session: the next refresh (choosing the
        // instrument again re-reads its whole configuration) fails with the error popup.
        server->kill();
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "RX4160A Error!");
        EXPECT_NE(shown[0].text.find("connection"), std::string::npos) << shown[0].text;

        // The panel stays usable: the instruments close without a crash or a hang.
        closeAll();

        server = std::make_unique<net_test::SimServer>();
        ASSERT_TRUE(server->running());
        usePortmapper(server->portmapperPort());
        openTyped(vxi11 ? server->vxi11Resource() : server->socketResource());
        EXPECT_STRNE(uutList[0].instrRev, "") << "the record was not refreshed";
        op::chooseMenuItem(MENUBAR_CLOSE);
        EXPECT_TRUE(popups().empty());
    }
}

TEST_F(LanFaultTest, AServerKilledAtAnyPointOfARefreshIsReportedAndThePanelCarriesOn) {
    startPanel();
    closeAll();

    // How many messages one refresh sends, learnt from a refresh that works.
    std::size_t refreshMessages = 0;
    {
        net_test::SimServer server;
        net_test::KillRelay relay(server, server.socketPort());
        ASSERT_TRUE(server.running() && relay.listening());
        openTyped(relay.socketResource());
        const std::size_t before = relay.messages();
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        for (const auto& p : popups()) ADD_FAILURE() << p.title << ": " << p.text;
        refreshMessages = relay.messages() - before;
        ASSERT_GT(refreshMessages, 10u);
        closeAll();
    }

    // The server dies as each message of the refresh arrives in turn, from the first to the
    // last (the refresh sends about 140).
    for (std::size_t k = 1; k <= refreshMessages; ++k) {
        SCOPED_TRACE("server killed at message " + std::to_string(k) + " of " +
                     std::to_string(refreshMessages));
        net_test::SimServer server;
        net_test::KillRelay relay(server, server.socketPort());
        ASSERT_TRUE(server.running() && relay.listening());
        openTyped(relay.socketResource());
        relay.killAt(relay.messages() + k);
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        ASSERT_TRUE(relay.killed());

        // The refresh says once that it could not finish, naming the lost connection.
        auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        for (const auto& p : shown) {
            EXPECT_EQ(p.title, "RX4160A Error!");
            EXPECT_NE(p.text.find("connection"), std::string::npos) << p.text;
        }

        // The panel still answers the operator: another refresh reports the loss again, and
        // the instruments close.
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        EXPECT_FALSE(popups().empty());
        closeAll();
    }

    // With a server back, the connection commands open the instrument and refresh it.
    net_test::SimServer server;
    ASSERT_TRUE(server.running());
    openTyped(server.socketResource());
    op::chooseItem(panelHandle, PANEL_UUT, 0);
    EXPECT_TRUE(popups().empty());
    EXPECT_STRNE(uutList[0].instrRev, "");
    closeAll();
}
