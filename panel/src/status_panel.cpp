// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "status_panel.h"

#include <cstdio>
#include <span>

#include <Rxpanel.h>
#include <kprx4160.h>
#include <userint.h>

#include "error_channel.h"
#include "instrument_table.h"
#include "panel_resources.h"
#include "secondary_panel.h"
#include "startup.h"

int statPanelHandle = 0;

namespace {

struct RegisterBit {
    int mask;
    int control;
};

// IEEE 488.2 status byte bits the panel shows: error queue, message available, event summary,
// request service, operation summary.
constexpr RegisterBit kStatusByteBits[] = {{0x04, STATPANEL_STB_BIT2},
                                           {0x10, STATPANEL_STB_BIT4},
                                           {0x20, STATPANEL_STB_BIT5},
                                           {0x40, STATPANEL_STB_BIT6},
                                           {0x80, STATPANEL_STB_BIT7}};
constexpr RegisterBit kEventRegisterBits[] = {
    {0x01, STATPANEL_ESR_BIT0}, {0x02, STATPANEL_ESR_BIT1}, {0x04, STATPANEL_ESR_BIT2},
    {0x08, STATPANEL_ESR_BIT3}, {0x10, STATPANEL_ESR_BIT4}, {0x20, STATPANEL_ESR_BIT5},
    {0x40, STATPANEL_ESR_BIT6}, {0x80, STATPANEL_ESR_BIT7}};

constexpr int kCommandButtons[] = {STATPANEL_POLL, STATPANEL_ERROR_QUERY, STATPANEL_MASK_CLEAR,
                                   STATPANEL_MASK_UPDATE, STATPANEL_DONE};

constexpr int kBitSetColour = VAL_GREEN;
constexpr int kBitClearColour = VAL_RED;

constexpr int kErrorTextSize = kprx4160_MESSAGE_BUFF_SIZE + 16;

// The bit lamps stay lit; their colour tells the bit.
void showBits(int panel, std::span<const RegisterBit> bits, ViInt32 value) {
    for (const RegisterBit& bit : bits) {
        SetCtrlAttribute(panel, bit.control, ATTR_ON_COLOR,
                         (value & bit.mask) != 0 ? kBitSetColour : kBitClearColour);
    }
}

// The register queries of one look, in order.
constexpr struct {
    ViInt16 selector;
    const char* name;
    int valueControl;
    std::span<const RegisterBit> bits;
} kRegisterQueries[] = {
    {kprx4160_STATUS_BYTE, "kprx4160_queryDeviceStatusReg kprx4160_STATUS_BYTE", STATPANEL_STB,
     kStatusByteBits},
    {kprx4160_EVENT_REG, "kprx4160_queryDeviceStatusReg kprx4160_EVENT_REG", STATPANEL_ESR,
     kEventRegisterBits},
};

// One look at both registers for the routine `origin`; reading the event register clears it in
// the instrument. A failed query shows what it read, 0 when nothing. The first query of the look
// that could not reach the instrument is reported, one error per look, so that a lost connection
// stays one error however long polling runs (its repeats are counted on the main panel's error
// line). An instrument error is not reported: the event register shown is where the operator reads
// it.
void showRegisters(const char* origin, int panel, ViSession instrHndl) {
    const char* failedQuery = nullptr;
    ViStatus failure = VI_SUCCESS;
    for (const auto& query : kRegisterQueries) {
        ViInt32 value = 0;
        const ViStatus result = kprx4160_queryDeviceStatusReg(instrHndl, query.selector, &value);
        SetCtrlVal(panel, query.valueControl, value);
        showBits(panel, query.bits, value);
        if (result < VI_SUCCESS && result != kprx4160_INSTRUMENT_ERROR && failedQuery == nullptr) {
            failedQuery = query.name;
            failure = result;
        }
    }
    if (failedQuery == nullptr) return;
    // Named on every look: callbacks run inside continuous polling name themselves.
    setFunctionOrigin(origin);
    setDriverFunctionCalled("%s", failedQuery);
    callFailed(instrHndl, failure);
}

void setCommandButtonsDimmed(int panel, bool dimmed) {
    for (int button : kCommandButtons) SetCtrlAttribute(panel, button, ATTR_DIMMED, dimmed ? 1 : 0);
}

// The mask fields open at the masks the instrument holds, so that writing one keeps the others.
void showMasks(int panel) {
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    const struct {
        ViInt16 selector;
        int control;
    } masks[] = {{kprx4160_SERVICE_REQUEST_ENABLE, STATPANEL_SRE_MASK},
                 {kprx4160_EVENT_STATUS_ENABLE, STATPANEL_ESE_MASK},
                 {kprx4160_OPERATION_ENABLE, STATPANEL_OPER_MASK}};
    for (const auto& mask : masks) {
        ViInt32 value = 0;
        if (kprx4160_queryDeviceStatusReg(uut->instrHndl, mask.selector, &value) >= VI_SUCCESS)
            SetCtrlVal(panel, mask.control, value);
    }
}

bool panelExists(int panel) {
    int visible = 0;
    return GetPanelAttribute(panel, ATTR_VISIBLE, &visible) >= 0;
}

}  // namespace

int Status(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    statPanelHandle = LoadPanel(panel, kRxpanelResourceFile, STATPANEL);
    // Its layout has one size; closing the window is Done (quitStatusPanel).
    SetPanelAttribute(statPanelHandle, ATTR_SIZABLE, 0);
    SetPanelPos(statPanelHandle, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
    showMasks(statPanelHandle);
    DisplayPanel(statPanelHandle);
    SetPanelAttribute(panelHandle, ATTR_DIMMED, 1);
    return 0;
}

int statusPollQuery(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    if (const UutRecord* uut = currentRecord())
        showRegisters("statusPollQuery", panel, uut->instrHndl);
    return 0;
}

int statusCpollQuery(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int continuous = 0;
    GetCtrlVal(panel, STATPANEL_CONTINUOUS, &continuous);
    if (continuous != 1) return 0;

    setCommandButtonsDimmed(panel, true);
    // Callbacks run nested inside the event check; one of them may close the instruments or
    // quit, which releases the table, or take the status panel away. Either ends the polling.
    const unsigned table = uutTableGeneration();
    while (continuous == 1) {
        int eventPanel = 0;
        int eventControl = 0;
        const int userEvent = GetUserEvent(VAL_NO_WAIT, &eventPanel, &eventControl);
        if (!panelExists(panel)) return 0;
        const UutRecord* uut = uutTableGeneration() == table ? currentRecord() : nullptr;
        if (uut == nullptr) break;

        if (userEvent == EVENT_COMMIT && eventPanel == panel &&
            eventControl == STATPANEL_CONTINUOUS) {
            GetCtrlVal(panel, STATPANEL_CONTINUOUS, &continuous);
            SetCtrlVal(panel, STATPANEL_CONTINUOUS, continuous);
            if (continuous == 0) break;
        }
        showRegisters("statusCpollQuery", panel, uut->instrHndl);
        GetCtrlVal(panel, STATPANEL_CONTINUOUS, &continuous);
    }
    setCommandButtonsDimmed(panel, false);
    return 0;
}

int statusErrorQuery(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    ViInt32 errorNumber = 0;
    ViChar message[kprx4160_MESSAGE_BUFF_SIZE] = "";
    kprx4160_error_query(uut->instrHndl, &errorNumber, message);
    char text[kErrorTextSize];
    std::snprintf(text, sizeof text, "%d, %s", errorNumber, message);
    SetCtrlVal(panel, STATPANEL_ERROR, text);
    return 0;
}

int statusMaskClear(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    kprx4160_setStatusMask(uut->instrHndl, 0, 0, 0);
    SetCtrlVal(panel, STATPANEL_SRE_MASK, 0);
    SetCtrlVal(panel, STATPANEL_OPER_MASK, 0);
    SetCtrlVal(panel, STATPANEL_ESE_MASK, 0);
    return 0;
}

int statusMaskUpdate(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    const UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    ViInt16 serviceRequestEnable = 0;
    ViInt16 eventStatusEnable = 0;
    ViInt16 operationEnable = 0;
    GetCtrlVal(panel, STATPANEL_SRE_MASK, &serviceRequestEnable);
    GetCtrlVal(panel, STATPANEL_ESE_MASK, &eventStatusEnable);
    GetCtrlVal(panel, STATPANEL_OPER_MASK, &operationEnable);
    // A mask outside 0 to 255 is refused by the driver, and nothing is written.
    kprx4160_setStatusMask(uut->instrHndl, serviceRequestEnable, eventStatusEnable,
                           operationEnable);
    return 0;
}

namespace {

void closeStatusPanel(int panel) {
    DiscardPanel(panel);
    if (panel == statPanelHandle) statPanelHandle = 0;
    undimMainPanel();
}

}  // namespace

int statusDone(int panel, int, int event, void*, int, int) {
    if (event == EVENT_COMMIT) closeStatusPanel(panel);
    return 0;
}

int quitStatusPanel(int panel, int event, void*, int, int) {
    if (event == EVENT_CLOSE) closeStatusPanel(panel);
    return 0;
}
