// Copyright the RX4160A project contributors; licensed under the MIT licence.
// A security code typed into a direct command never shows in the clear: not in the error popup
// that names the command, nor in the error channel that keeps it, whichever way it is spelt.
#include <Rxpanel.h>
#include <userint.h>

#include <string>

#include "error_channel.h"
#include "main_menu.h"
#include "panel_fixture.h"
#include "utility_commands.h"

namespace {

constexpr const char* kCode = "QX7731";

struct Spelling {
    const char* name;
    std::string command;  // a wrong code: the instrument refuses it, and the popup names it
};

}  // namespace

class SecurityCodeMaskingTest : public PanelTest {
  protected:
    void expectMasked(const Spelling& spelling) {
        SCOPED_TRACE(spelling.name);
        op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, spelling.command);
        const auto shown = popups();
        ASSERT_EQ(shown.size(), 1u) << spelling.command;
        EXPECT_NE(shown[0].text.find("Driver Function Called: kprx4160_directIO "),
                  std::string::npos)
            << shown[0].text;
        EXPECT_EQ(shown[0].text.find(kCode), std::string::npos) << shown[0].text;
        EXPECT_EQ(std::string(driverFunctionCalled).find(kCode), std::string::npos);
    }

    void openDirectIo() {
        startPanel();
        op::chooseMenuItem(MENUBAR_DIRECT_IO);
        ASSERT_TRUE(panelLoaded(dioPanelHandle));
    }
};

TEST_F(SecurityCodeMaskingTest, BlockCodesAreMaskedInEveryHeaderSpelling) {
    const std::string code = kCode;
    const Spelling spellings[] = {
        {"short form", "CAL:SEC:STAT OFF,#16" + code},
        {"long form", "CALibration:SECure:STATe OFF,#16" + code},
        {"lower case", "cal:sec:stat off,#16" + code},
        {"after a ';'", "*CLS;:CAL:SEC:STAT OFF,#16" + code},
        {"a new code", "CAL:SEC:CODE #16" + code},
    };
    openDirectIo();
    for (const Spelling& spelling : spellings) expectMasked(spelling);
}

TEST_F(SecurityCodeMaskingTest, QuotedCodesAreMaskedInEveryHeaderSpelling) {
    const std::string code = kCode;
    const Spelling spellings[] = {
        {"double quotes", "CAL:SEC:STAT OFF,\"" + code + "\""},
        {"single quotes", "CAL:SEC:STAT OFF,'" + code + "'"},
        {"long form", "CALIBRATION:SECURE:STATE OFF,\"" + code + "\""},
        {"after a ';'", "*CLS;:CAL:SEC:STAT OFF,\"" + code + "\""},
        {"a new code", "CAL:SEC:CODE \"" + code + "\""},
    };
    openDirectIo();
    for (const Spelling& spelling : spellings) expectMasked(spelling);
}

TEST_F(SecurityCodeMaskingTest, TheCodeTheInstrumentTellsIsNotShownInTheReplyBox) {
    InstrumentProxy& dmm = watch("VXI0::24::INSTR");
    dmm.sendToInstrument(std::string("CAL:SEC:STAT OFF,\"TQ8053\"\n"));
    openDirectIo();
    for (const char* query : {"CAL:SEC:CODE?", "calibration:secure:code?"}) {
        SCOPED_TRACE(query);
        op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, query);
        EXPECT_TRUE(popups().empty());
        char reply[256] = "";
        GetTextBoxLine(dioPanelHandle, DIOPANEL_REPLY, 0, reply);
        EXPECT_EQ(std::string(reply).find("TQ8053"), std::string::npos) << reply;
        EXPECT_NE(std::string(reply).find("***"), std::string::npos) << reply;
    }
}
