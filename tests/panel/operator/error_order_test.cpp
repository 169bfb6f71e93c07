// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Error popups name the error of the operation they report: an error the instrument queued for
// an earlier command is neither blamed on a later one nor shown in its place.
#include <Rxpanel.h>
#include <popup_hook.h>
#include <rxvisa/testdevice.h>
#include <userint.h>
#include <visa.h>

#include "calibration_panel.h"
#include "instrument_table.h"
#include "main_menu.h"
#include "operator_fixture.h"
#include "startup.h"
#include "trigger_panel.h"
#include "utility_commands.h"

namespace {

constexpr const char* kDmm = "VXI0::24::INSTR";

}  // namespace

using ErrorOrderTest = OperatorTest;

TEST_F(ErrorOrderTest, AFailedDirectQueryIsReportedWithItsOwnErrorAndClosingRefreshesCleanly) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    op::chooseMenuItem(MENUBAR_DIRECT_IO);
    // The instrument queues "Undefined header" and never answers; the reply times out.
    dmm.device().failNext(rxvisa::TestOperation::Read, VI_ERROR_TMO);
    op::typeAndConfirm(dioPanelHandle, DIOPANEL_COMMAND, "FOO:BAR?");

    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("Function Origin: directSend\n", 0), 0u) << shown[0].text;
    EXPECT_NE(shown[0].text.find("Undefined header"), std::string::npos) << shown[0].text;

    op::closeWindow(dioPanelHandle);
    EXPECT_TRUE(popups().empty()) << "the refresh is not blamed for the direct query";
    EXPECT_FALSE(panelDimmed(panelHandle));
    EXPECT_TRUE(dmm.received("TRIG:SOUR?\n")) << "the refresh ran to its end";
}

TEST_F(ErrorOrderTest, AWrongSecurityCodeShowsItsOwnErrorAndTheSwitchStaysSecured) {
    InstrumentProxy& dmm = watch(kDmm);
    dmm.sendToInstrument("CAL:SEC:STAT ON\n");
    startPanel();
    op::chooseMenuItem(MENUBAR_CAL);
    ASSERT_TRUE(popups().empty());
    // Another controller left an error in the queue.
    dmm.sendToInstrument("FOO:BAR\n");
    rxui::queuePromptAnswer("WRONG1");

    setSwitch(calPanelHandle, CALPANEL_SECURE, false);

    const auto shown = popups();
    ASSERT_EQ(shown.size(), 2u);  // the prompt, then the error
    EXPECT_NE(shown[1].text.find("incorrect security code"), std::string::npos) << shown[1].text;
    EXPECT_EQ(shown[1].text.find("Undefined header"), std::string::npos) << shown[1].text;
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_SECURE), 1) << "the instrument stays secured";
}

TEST_F(ErrorOrderTest, RefusedValuesAreRedrawnFromTheInstrument) {
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    const struct {
        const char* name;
        int menuItem;
        int* panel;
        int control;
        const char* typed;
        bool lostWrite;  // the instrument never gets the command
        int kept;
    } cases[] = {
        {"failed line frequency", MENUBAR_CAL, &calPanelHandle, CALPANEL_LFR, "50", true, 60},
        {"failed trigger count", MENUBAR_TRIGGER, &trigPanelHandle, TRIGPANEL_COUNT, "2", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        op::chooseMenuItem(c.menuItem);
        ASSERT_EQ(intValue(*c.panel, c.control), c.kept);
        dmm.clearMessages();
        if (c.lostWrite) dmm.device().failNext(rxvisa::TestOperation::Write, VI_ERROR_IO);

        op::typeAndConfirm(*c.panel, c.control, c.typed);

        EXPECT_EQ(popups().size(), 1u);
        EXPECT_EQ(intValue(*c.panel, c.control), c.kept)
            << "the field shows what the instrument holds";
        op::closeWindow(*c.panel);
    }
}
