// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "calibration_panel.h"

#include <algorithm>
#include <cstdint>

#include <Rxpanel.h>
#include <userint.h>

#include "cal_security_code.h"
#include "secondary_panel.h"
#include "set_and_verify.h"
#include "settings_refresh.h"

int calPanelHandle = 0;

namespace {

constexpr VerifiedSetting<ViInt16> kLineFrequency{
    "setCalLfr",
    kCallingControl,
    RX_NAMED_CALL(kprx4160_calLfr),
    RX_NAMED_CALL(kprx4160_calLfr_Q),
    &UutRecord::calLfr,
    {Comparison::Integer, 0,
     "Cal Line Frequency query does not match set value \n Set Value = %d \n Query response = %d",
     "CAL:LFR Error!"},
    refreshCalPanel};

constexpr ReadBackCheck kSecureStateCheck{
    Comparison::Integer, 0,
    "Cal Secure State query does not match setting /n Setting = %d /n Query = %d",
    "CAL:SEC:STATE Error"};

// The line frequencies the instrument knows.
constexpr double kLineFrequencies[] = {50, 60, 400};

// Locked while calibration is secured.
constexpr int kSecuredControls[] = {CALPANEL_DEFAULTS, CALPANEL_RESET, CALPANEL_STORE};

struct MfgTestDisplay {
    int control;
    int test;
};
constexpr MfgTestDisplay kMfgTestDisplays[] = {
    {CALPANEL_MFG0, 0},   {CALPANEL_MFG1, 1},   {CALPANEL_MFG2, 2},   {CALPANEL_MFG4, 4},
    {CALPANEL_MFG5, 5},   {CALPANEL_MFG6, 6},   {CALPANEL_MFG7, 7},   {CALPANEL_MFG8, 8},
    {CALPANEL_MFG30, 30}, {CALPANEL_MFG31, 31}, {CALPANEL_MFG33, 33}, {CALPANEL_MFG34, 34},
    {CALPANEL_MFG35, 35}};

constexpr ViInt16 kSecure = 1;
constexpr ViInt16 kUnsecure = 0;

// A calibration command without read-back: the command, then the calibration refresh.
int calibrationCommand(const char* origin, const char* name, ViStatus (*function)(ViSession),
                       int event) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin(origin);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    if (driverCallFailed(name, function, uut->instrHndl)) return 0;
    refreshCalPanel(*uut);
    return 0;
}

// The code a security change passes: asked for when unsecuring, the panel's setting when
// securing. False when the operator cancelled the prompt.
bool securityCodeFor(ViInt16 state, char (&code)[kSecCodeSize]) {
    if (state != kUnsecure) {
        calSecurityCode(code);
        return true;
    }
    return PromptPopup("Security Password", "Enter the CAL:SEC:CODE", code,
                       kprx4160_SECURITY_CODE_MAX) == 0;
}

// A code leaves no copy behind in memory that is reused.
void forget(char (&code)[kSecCodeSize]) {
    volatile char* bytes = code;
    for (std::size_t i = 0; i < sizeof code; ++i) bytes[i] = '\0';
}

// After a refused change the switch shows the state the instrument kept, read without a second
// popup; a failed read leaves the state the record had.
void redrawSecureState(UutRecord& uut) {
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";
    if (kprx4160_directIO(uut.instrHndl, "CAL:SEC:STAT?", reply) >= VI_SUCCESS) {
        uut.calSecState =
            static_cast<ViInt16>(std::clamp<ViInt32>(replyAsInteger(reply), INT16_MIN, INT16_MAX));
    }
    updateCalPanel();
}

}  // namespace

void updateCalPanel() {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    const int panel = calPanelHandle;
    SetCtrlVal(panel, CALPANEL_LFR, uut->calLfr);
    SetCtrlVal(panel, CALPANEL_CAL_COUNT, uut->calNumber);
    SetCtrlVal(panel, CALPANEL_SECURE, uut->calSecState);
    for (int control : kSecuredControls)
        SetCtrlAttribute(panel, control, ATTR_DIMMED, uut->calSecState != 0 ? 1 : 0);
    SetCtrlVal(panel, CALPANEL_OFFSET, uut->calOffset);
    SetCtrlVal(panel, CALPANEL_GAIN, uut->calGain);
    for (const MfgTestDisplay& display : kMfgTestDisplays) {
        SetCtrlVal(panel, display.control, uut->mfgTest[display.test]);
    }
}

void refreshCalPanel(UutRecord& uut) {
    queryDMMcal(&uut);
    updateCalPanel();
}

void loadCalPanel(int, int, void*, int) {
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    loadSecondaryPanel(calPanelHandle, CALPANEL);
    refreshCalPanel(*uut);
    DisplayPanel(calPanelHandle);
}

int quitCalPanel(int panel, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    discardSecondaryPanel(calPanelHandle, panel);
    return 0;
}

int setCalSecState(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setCalSecState");
    ViInt16 state = 0;
    GetCtrlVal(panel, control, &state);
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;

    char code[kSecCodeSize] = "";
    if (!securityCodeFor(state, code)) {
        // Nothing is sent; the switch goes back to the state the instrument holds.
        refreshCalPanel(*uut);
        return 0;
    }
    // The driver sends no code when securing. A wrong code shows as the instrument's own error,
    // and no error queued before it stands in its place.
    clearStaleErrors(uut->instrHndl);
    const bool failed =
        namedCallFailed(RX_NAMED_CALL(kprx4160_enableDisableSecState), uut->instrHndl,
                        static_cast<const ViChar*>(code), static_cast<ViBoolean>(state));
    forget(code);
    if (failed) {
        redrawSecureState(*uut);
        return 0;
    }

    if (directCommandFailed(*uut, "CAL:SEC:STAT?")) return 0;
    uut->calSecState =
        static_cast<ViInt16>(std::clamp<ViInt32>(replyAsInteger(dioReply), INT16_MIN, INT16_MAX));
    checkWholeNumber(kSecureStateCheck, state, uut->calSecState);
    refreshCalPanel(*uut);
    return 0;
}

int setCalLfr(int panel, int control, int event, void*, int, int) {
    ViInt16 requested = 0;
    const UutRecord* uut = currentRecord();
    if (event == EVENT_COMMIT && uut != nullptr && GetCtrlVal(panel, control, &requested) >= 0) {
        // Only three frequencies exist; a value between them is a step to one.
        SetCtrlVal(panel, control,
                   static_cast<int>(chooseLegalValue(requested, uut->calLfr, kLineFrequencies)));
    }
    return applySetting(kLineFrequency, panel, control, event);
}

int setCalStore(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("setCalStore");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    // The driver unsecures a secured instrument with this code for the store and secures it again.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_storeCalibrationData), uut->instrHndl,
                        static_cast<const ViChar*>(uut->secCode), &uut->calStoreCount))
        return 0;
    refreshCalPanel(*uut);
    return 0;
}

int setCalDef(int, int, int event, void*, int, int) {
    return calibrationCommand("setCalDef", "kprx4160_calDef", kprx4160_calDef, event);
}

int calReset(int, int, int event, void*, int, int) {
    return calibrationCommand("calReset", "kprx4160_calReset", kprx4160_calReset, event);
}

int CalZero(int, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("CalZero");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    if (uut->function != kprx4160_FUNC_VOLT_DC) {
        MessagePopup("CalZero Error!", "CalZero only valid for DC function?");
        return 0;
    }
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_calZero), uut->instrHndl, uut->range)) return 0;
    // The main panel shows the new zero value of the range.
    refreshMain(*uut);
    return 0;
}
