// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The panel on a LAN instrument whose server goes away: the operator is told, the panel keeps
// working, and once a server is back the connection commands open the instrument again.
#include <Initialize.h>
#include <Rxpanel.h>
#include <userint.h>

#include "connection.h"
#include "instrument_table.h"
#include "startup.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "sim_server.h"

#include <cstdlib>
#include <memory>

class LanFaultTest : public PanelTest {
protected:
    void TearDown() override {
        ::unsetenv("RXVISA_PORTMAPPER_PORT");
        PanelTest::TearDown();
    }

    // Opens `name` through the selection panel's typed name and expects no message box.
    void openTyped(const std::string& name) {
        op::chooseMenuItem(MENUBAR_INIT_SELECT);
        ASSERT_TRUE(panelLoaded(initPanelHandle));
        op::typeAndConfirm(initPanelHandle, INITPANEL_TYPED_NAME, name);
        for (const auto& p : popups()) ADD_FAILURE() << p.title << ": " << p.text;
        ASSERT_EQ(numUUT, 1);
        EXPECT_EQ(uutList[0].rsrcName, name);
        EXPECT_FALSE(panelDimmed(panelHandle));
    }
};

TEST_F(LanFaultTest, AKilledServerIsReportedAndTheInstrumentOpensAgainOnceAServerIsBack) {
    auto server = std::make_unique<net_test::SimServer>();
    ASSERT_TRUE(server->running());
    ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server->portmapperPort()).c_str(), 1);
    startPanel();
    op::chooseMenuItem(MENUBAR_CLOSE);
    popups();

    for (bool vxi11 : {false, true}) {
        SCOPED_TRACE(vxi11 ? "VXI-11" : "SOCKET");
        openTyped(vxi11 ? server->vxi11Resource() : server->socketResource());

        // The connection is lost under an open session: the next refresh (choosing the
        // instrument again re-reads its whole configuration) fails with the error popup.
        server->kill();
        op::chooseItem(panelHandle, PANEL_UUT, 0);
        auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "RX4160A Error!");
        EXPECT_NE(shown[0].text.find("connection"), std::string::npos) << shown[0].text;

        // The panel stays usable: the instruments close without a crash or a hang.
        op::chooseMenuItem(MENUBAR_CLOSE);
        popups();
        EXPECT_EQ(numUUT, 0);
        EXPECT_TRUE(panelDimmed(panelHandle));

        server = std::make_unique<net_test::SimServer>();
        ASSERT_TRUE(server->running());
        ::setenv("RXVISA_PORTMAPPER_PORT", std::to_string(server->portmapperPort()).c_str(), 1);
        openTyped(vxi11 ? server->vxi11Resource() : server->socketResource());
        EXPECT_STRNE(uutList[0].instrRev, "") << "the record was not refreshed";
        op::chooseMenuItem(MENUBAR_CLOSE);
        EXPECT_TRUE(popups().empty());
    }
}
