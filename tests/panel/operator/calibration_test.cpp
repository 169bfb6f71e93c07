// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The calibration panel: securing and unsecuring, the security code setting, line frequency,
// store, defaults and reset, and the zero calibration of the main panel.
#include <algorithm>
#include <cstdlib>

#include <Rxpanel.h>
#include <popup_hook.h>
#include <rxvisa/testdevice.h>
#include <sim/rx4160.h>
#include <userint.h>

#include "cal_security_code.h"
#include "calibration_panel.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "operator_fixture.h"
#include "startup.h"

namespace {

// Drives the calibration panel with simulated operator actions and then checks the commands that
// reached the instrument, the popups raised and the state of the controls. openCalPanel starts
// each test: it sets the security state on the instrument before the panel opens, then clears the
// message log so that later checks see only the traffic of the step under test. popups() hands
// over the boxes raised since its last call, so it has to be called between steps. An answer to a
// prompt must be queued before the action that raises the prompt.
constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kFactoryCode = "TQ8053";
constexpr int kLockedControls[] = {CALPANEL_STORE, CALPANEL_DEFAULTS, CALPANEL_RESET};

}  // namespace

class CalibrationPanelTest : public OperatorTest {
  protected:
    InstrumentProxy* dmm = nullptr;

    void openCalPanel(bool secured) {
        dmm = &watch(kDmm);
        // Sent straight to the instrument before the panel starts, so the switch is right only if
        // the panel reads the state back. Unsecuring needs the code in the command, securing does
        // not.
        dmm->sendToInstrument(secured ? "CAL:SEC:STAT ON\n" : "CAL:SEC:STAT OFF,\"TQ8053\"\n");
        startPanel();
        op::chooseMenuItem(MENUBAR_CAL);
        ASSERT_TRUE(panelLoaded(calPanelHandle));
        ASSERT_TRUE(popups().empty());
        ASSERT_EQ(intValue(calPanelHandle, CALPANEL_SECURE), secured ? 1 : 0);
        // Drops the start-up and refresh traffic; with it left in, messages()[0] would not be the
        // first message of the action under test.
        dmm->clearMessages();
    }

    void expectLocked(bool locked) {
        for (int control : kLockedControls)
            EXPECT_EQ(dimmed(calPanelHandle, control), locked) << control;
    }

    // The space that ends the prefix leaves out the query CAL:SEC:STAT?, which the refresh also
    // sends, so only a command that sets the state is returned. With none sent the result is empty
    // and matches no expected command.
    std::string firstSecurityCommand() const {
        for (const std::string& message : dmm->messages()) {
            if (message.rfind("CAL:SEC:STAT ", 0) == 0) return message;
        }
        return "";
    }

    // Neither a popup nor the error channel ever holds `code`.
    void expectNowhere(const std::string& code, const std::vector<rxui::RecordedPopup>& shown) {
        // `code` must have at least one character: find() reports an empty string at position 0 of
        // any text, which would fail these checks.
        for (const auto& popup : shown) {
            EXPECT_EQ(popup.title.find(code), std::string::npos);
            EXPECT_EQ(popup.text.find(code), std::string::npos) << popup.text;
        }
        EXPECT_EQ(std::string(driverFunctionCalled).find(code), std::string::npos);
    }
};

TEST_F(CalibrationPanelTest, SecuringAsksNothingAndUnsecuringAsksForTheMaskedCode) {
    openCalPanel(true);
    EXPECT_FALSE(panelDimmed(panelHandle)) << "the main panel stays live beside it";
    expectLocked(true);

    rxui::queuePromptAnswer(kFactoryCode);
    setSwitch(calPanelHandle, CALPANEL_SECURE, false);
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, rxui::RecordedPopup::Kind::Prompt);
    EXPECT_EQ(shown[0].title, "Security Password");
    EXPECT_EQ(shown[0].text, "Enter the CAL:SEC:CODE");
    EXPECT_TRUE(shown[0].masked);
    // Errors queued before it are read away first; then the state command goes.
    EXPECT_EQ(dmm->messages()[0], "SYST:ERR?\n");
    // The code goes as a length-prefixed block: # starts it, 1 says the length has one digit, 6 is
    // the length of TQ8053, and the six characters follow.
    EXPECT_EQ(firstSecurityCommand(), "CAL:SEC:STAT 0, #16TQ8053");
    // The table entry, the switch and the three buttons must all follow the instrument's new
    // state.
    EXPECT_EQ(uutList[0].calSecState, 0);
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_SECURE), 0);
    expectLocked(false);
    expectNowhere(kFactoryCode, shown);

    // Without this, firstSecurityCommand would return the unsecuring command from the step above.
    dmm->clearMessages();
    setSwitch(calPanelHandle, CALPANEL_SECURE, true);
    shown = popups();
    EXPECT_TRUE(shown.empty()) << "no prompt when securing";
    EXPECT_EQ(firstSecurityCommand(), "CAL:SEC:STAT 1");
    EXPECT_EQ(uutList[0].calSecState, 1);
    expectLocked(true);
}

TEST_F(CalibrationPanelTest, AWrongCodeShowsTheInstrumentsOwnErrorAndNothingMore) {
    openCalPanel(true);
    rxui::queuePromptAnswer("WRONG1");

    setSwitch(calPanelHandle, CALPANEL_SECURE, false);

    const auto shown = popups();
    // The prompt is box 0 and the error is box 1.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "RX4160A Error!");
    // rfind with position 0 tests for a prefix, so the origin lines are fixed while the
    // instrument's own wording may follow them.
    EXPECT_EQ(shown[1].text.rfind("Function Origin: setCalSecState\nDriver Function Called: "
                                  "kprx4160_enableDisableSecState\n\n",
                                  0),
              0u)
        << shown[1].text;
    EXPECT_NE(shown[1].text.find("incorrect security code"), std::string::npos) << shown[1].text;
    // Asked past the panel, to show that the refused code left the instrument itself secured.
    EXPECT_EQ(dmm->askInstrument("CAL:SEC:STAT?\n"), "1");
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_SECURE), 1) << "the switch shows the state kept";
    expectNowhere("WRONG1", shown);
}

TEST_F(CalibrationPanelTest, ACancelledPromptSendsNothingAndShowsTheStateAgain) {
    openCalPanel(true);
    rxui::queuePromptCancel();

    setSwitch(calPanelHandle, CALPANEL_SECURE, false);

    EXPECT_EQ(popups().size(), 1u);
    EXPECT_EQ(dmm->count("CAL:SEC:STAT 0"), 0);
    // An unsecuring command carries the code after the 0, so each message is also tested by its
    // beginning.
    for (const std::string& m : dmm->messages()) EXPECT_NE(m.rfind("CAL:SEC:STAT 0", 0), 0u) << m;
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_SECURE), 1);
    expectLocked(true);
}

TEST_F(CalibrationPanelTest, ABadSecurityCodeSettingIsReportedWithoutItsValue) {
    const char* settings[] = {"", "THIRTEENCHARS"};
    openCalPanel(false);
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        setenv(kCalSecurityCodeVariable, setting, 1);
        // The instrument is unsecured at the start of each pass, so this is a real change of
        // state.
        setSwitch(calPanelHandle, CALPANEL_SECURE, true);
        const auto shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Security Code Setting");
        EXPECT_NE(shown[0].text.find(kCalSecurityCodeVariable), std::string::npos);
        if (*setting != '\0') expectNowhere(setting, shown);
        EXPECT_EQ(uutList[0].calSecState, 1) << "securing needs no code and still happens";

        // Brings the instrument back to unsecured for the next pass. The setting is removed first
        // so that its report does not mix with this step, and popups() then discards the prompt.
        unsetenv(kCalSecurityCodeVariable);
        rxui::queuePromptAnswer(kFactoryCode);
        setSwitch(calPanelHandle, CALPANEL_SECURE, false);
        popups();
    }
    setSwitch(calPanelHandle, CALPANEL_SECURE, true);
    EXPECT_TRUE(popups().empty()) << "an unset setting is the factory code";
}

TEST_F(CalibrationPanelTest, LineFrequencyIsReadBackAndStepsBetweenItsThreeValues) {
    openCalPanel(false);
    op::typeAndConfirm(calPanelHandle, CALPANEL_LFR, "50");
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm->received("CAL:LFR 50\n"));
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_LFR), 50);

    // Replaces one read-back with a wrong answer: 400 is set, 60 comes back, and the box must name
    // both numbers.
    dmm->answerOnce("CAL:LFR?\n", "60\n");
    op::typeAndConfirm(calPanelHandle, CALPANEL_LFR, "400");
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "CAL:LFR Error!");
    EXPECT_EQ(shown[0].text,
              "Cal Line Frequency query does not match set value \n Set Value = 400 \n Query "
              "response = 60");

    // Only 50, 60 and 400 exist: a value between is a step from the present one to the next
    // in its direction, as a spin arrow gives it.
    const struct {
        const char* typed;
        const char* sent;
        int shown;
    } steps[] = {{"399", "CAL:LFR 60\n", 60},
                 {"61", "CAL:LFR 400\n", 400},
                 {"45", "CAL:LFR 50\n", 50},
                 {"58", "CAL:LFR 60\n", 60}};
    // The rows build on each other, each starting from the frequency the row before left. From
    // 400, 399 steps down to 60; from 60, 61 steps up to 400; 45 lies below the lowest value and
    // gives 50, not the next step down; from 50, 58 steps up to 60. Changing the order can change
    // the expected results.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.typed);
        dmm->clearMessages();
        op::typeAndConfirm(calPanelHandle, CALPANEL_LFR, step.typed);
        EXPECT_TRUE(popups().empty());
        EXPECT_TRUE(dmm->received(step.sent));
        EXPECT_EQ(intValue(calPanelHandle, CALPANEL_LFR), step.shown);
    }
}

TEST_F(CalibrationPanelTest, StoreDefaultsAndResetRedrawTheConstants) {
    openCalPanel(false);
    const struct {
        int button;
        const char* command;
    } cases[] = {{CALPANEL_DEFAULTS, "CAL:DEF\n"},
                 {CALPANEL_RESET, "CAL:RES\n"},
                 {CALPANEL_STORE, "CAL:STOR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dmm->clearMessages();
        op::click(calPanelHandle, c.button);
        EXPECT_TRUE(popups().empty());
        EXPECT_TRUE(dmm->received(c.command));
        // Only messages after the command count, so a query sent before it cannot pass for the
        // refresh.
        const auto after = messagesAfter(dmm->messages(), c.command);
        EXPECT_NE(std::find(after.begin(), after.end(), "CAL:SEC:STAT?"), after.end())
            << "the calibration refresh follows";
    }
    // One of the three cases stores, so the table and the panel must both show a count of 1.
    EXPECT_EQ(uutList[0].calStoreCount, 1);
    EXPECT_EQ(intValue(calPanelHandle, CALPANEL_CAL_COUNT), 1);
}

TEST_F(CalibrationPanelTest, ZeroCalibrationIsForDcVoltsOnly) {
    openCalPanel(false);
    op::chooseItem(panelHandle, PANEL_FUNCTION, kprx4160_FUNC_VOLT_AC);
    dmm->clearMessages();

    // Called directly, so the check inside the callback is tested whatever state the button is in.
    CalZero(panelHandle, PANEL_CAL_ZERO, EVENT_COMMIT, nullptr, 0, 0);
    auto shown = popups();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "CalZero Error!");
    EXPECT_EQ(shown[0].text, "CalZero only valid for DC function?");
    // The function is checked before anything is sent, so a refusal leaves the instrument
    // untouched.
    EXPECT_TRUE(dmm->messages().empty());

    op::chooseItem(panelHandle, PANEL_FUNCTION, kprx4160_FUNC_VOLT_DC);
    op::chooseItem(panelHandle, PANEL_RANGE, 2);  // 10 V
    // The instrument takes a zero only from a shorted input.
    sim::rx4160Controls(rxvisa::simulatedDevice(kDmm))
        ->setInput(sim::Rx4160Controls::Channel::A, sim::Rx4160Controls::Function::VoltageDc, 0.0);
    dmm->clearMessages();
    op::click(panelHandle, PANEL_CAL_ZERO);
    EXPECT_TRUE(popups().empty());
    ASSERT_FALSE(dmm->messages().empty());
    // The command carries the range in volts, not the list index: item 2 is sent as 10.
    EXPECT_EQ(dmm->messages()[0], "CAL:ZERO 10\n");
    EXPECT_TRUE(dmm->received("CONF?\n"));
    EXPECT_TRUE(visible(panelHandle, PANEL_ZERO_VALUE));
}
