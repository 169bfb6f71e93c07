// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The traffic console: trace lines made console lines (messages only, security codes masked),
// and through the panel the messages of a reading as the instrument exchanged them, from the
// trace in force. The tests also run together in one process (rxpanel_traffic_console_together).
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <visa.h>

#include <Rxpanel.h>
#include <userint.h>

#include "main_panel_display.h"
#include "operator_fixture.h"
#include "startup.h"
#include "traffic_console.h"
#include "utility_commands.h"

TEST(TrafficLine, KeepsTheMessagesAndMasksSecurityCodes) {
    const struct {
        const char* trace;
        const char* shown;
    } cases[] = {
        {"2026-12-21T16:17:25.866538Z 0x00000006 viWrite(\"*IDN?\\n\", count=6, ret=6) -> "
         "0x00000000 5us",
         "16:17:25.866538Z 0x00000006 -> *IDN?\\n"},
        {"2026-12-21T16:17:25.866496Z 0x00000006 viRead(count=1023, \"128\\n\", ret=4) -> "
         "0x00000000 14us",
         "16:17:25.866496Z 0x00000006 <- 128\\n"},
        {"2026-12-21T16:17:25.000000Z 0x00000006 viWrite(\"CAL:SEC:CODE #18SECRET99\\n\", "
         "count=25, ret=25) -> 0x00000000 5us",
         nullptr},
        {"2026-12-21T16:17:25.000000Z 0x00000006 viGetAttribute(attr=0x3fff0001) -> 0x0 1us", ""},
        {"2026-12-21T16:17:25.908967Z 0x00000006 viScanf(format=\"%lg%c\", "
         "\"+5.000010000E+00\\n\") -> 0x00000000 12us",
         "16:17:25.908967Z 0x00000006 <- +5.000010000E+00\\n"},
        {"2026-12-21T16:17:25.0Z 0x6 viWrite(\"unterminated", ""},
        {"garbage", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::string shown = trafficLine(c.trace);
        if (c.shown != nullptr) {
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_EQ(shown.find("SECRET99"), std::string::npos) << shown;
            EXPECT_NE(shown.find("CAL:SEC:CODE"), std::string::npos) << shown;
        }
    }
}

// The fixture ends a trace the test or the console started.
class TrafficConsoleTest : public OperatorTest {
  protected:
    // Opens the panel on one multimeter of this description and the console beside it.
    void startWithConsole(const char* multimeter) {
        useSystem(std::string("VXI0::0::INSTR controller slot=0\n") + multimeter);
        watch("VXI0::24::INSTR");
        startPanel();
        op::chooseMenuItem(MENUBAR_TRAFFIC);
    }
};

TEST_F(TrafficConsoleTest, ShowsTheMessagesOfAReading) {
    startWithConsole("VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.5 time_scale=10\n");
    ASSERT_TRUE(popups().empty());
    ASSERT_TRUE(panelLoaded(trafficPanelHandle));
    op::click(panelHandle, PANEL_ACQUIRE);
    const std::string text = textValue(trafficPanelHandle, TRAFPANEL_TEXT);
    EXPECT_NE(text.find("-> INIT:IMM\\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-> FETC?\\n"), std::string::npos) << text;
    EXPECT_NE(text.find("<- +1.5"), std::string::npos) << text;
    screenshot(trafficPanelHandle, "operator_traffic");

    op::click(trafficPanelHandle, TRAFPANEL_CLEAR);
    EXPECT_EQ(textValue(trafficPanelHandle, TRAFPANEL_TEXT), "");
    op::click(panelHandle, PANEL_ACQUIRE);
    op::click(trafficPanelHandle, TRAFPANEL_COPY);
    char copied[65536] = "";
    ClipboardGetText(copied, sizeof copied);
    EXPECT_NE(std::string(copied).find("-> FETC?\\n"), std::string::npos);
    EXPECT_NE(std::string(copied).find("-> INIT:IMM\\n"), std::string::npos);
    DiscardPanel(trafficPanelHandle);
    trafficPanelHandle = 0;
}

TEST_F(TrafficConsoleTest, ShowsADirectSendAtOnce) {
    startWithConsole("VXI0::24::INSTR rx4160 slot=2 noise=0 time_scale=10\n");
    op::chooseMenuItem(MENUBAR_DIRECT_IO);
    ASSERT_TRUE(panelLoaded(dioPanelHandle));
    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "TRIG:COUN 7");
    ASSERT_TRUE(popups().empty());
    const std::string text = textValue(trafficPanelHandle, TRAFPANEL_TEXT);
    EXPECT_NE(text.find("-> TRIG:COUN 7\n"), std::string::npos) << text;
    DiscardPanel(dioPanelHandle);
    dioPanelHandle = 0;
    DiscardPanel(trafficPanelHandle);
    trafficPanelHandle = 0;
}

// The console reads the trace in force: a trace named anew is followed once the library takes
// it up, when an instrument is opened.
TEST_F(TrafficConsoleTest, FollowsTheTraceInForce) {
    QTemporaryDir dir;
    const std::string first = dir.filePath("first.trace").toStdString();
    const std::string second = dir.filePath("second.trace").toStdString();
    setenv("RXVISA_TRACE", first.c_str(), 1);
    startWithConsole("VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=1.5 time_scale=10\n");
    op::click(panelHandle, PANEL_ACQUIRE);
    EXPECT_NE(textValue(trafficPanelHandle, TRAFPANEL_TEXT).find("-> FETC?\\n"), std::string::npos);

    op::chooseMenuItem(MENUBAR_CLOSE);
    setenv("RXVISA_TRACE", second.c_str(), 1);
    op::chooseMenuItem(MENUBAR_INIT_FIRST);
    op::click(trafficPanelHandle, TRAFPANEL_CLEAR);
    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_TRUE(popups().empty());
    const std::string text = textValue(trafficPanelHandle, TRAFPANEL_TEXT);
    EXPECT_NE(text.find("-> FETC?\\n"), std::string::npos) << text;
    EXPECT_GT(QFileInfo(QString::fromStdString(second)).size(), 0);
    DiscardPanel(trafficPanelHandle);
    trafficPanelHandle = 0;
}
