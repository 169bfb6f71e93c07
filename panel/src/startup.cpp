// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "startup.h"

#include <Rxpanel.h>
#include <userint.h>

#include "acquisition.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "panel_callbacks.h"
#include "panel_memory.h"
#include "panel_resources.h"
#include "settings_refresh.h"

// Runs the program from callback registration to exit: the main panel is loaded and shown, the
// first instrument is opened into record 0 of the table, and the user interface then runs until
// quitMain ends it. The panel handle, the table, numUUT and whichUUT are shared by the callbacks.
// Reading an instrument's settings into its record comes before updatePanel(1), both at start and
// when the ring changes.
int panelHandle = 0;

namespace {

// PANEL_STATUS: how the start-up connection went.
constexpr int kStartupConnected = 0;
constexpr int kStartupNotConnected = 1;

}  // namespace

// The index is also the item's value, so SetWhichUUT reads a table index straight from the ring.
void listUut(int index) {
    InsertListItem(panelHandle, PANEL_UUT, index, uutList[index].rsrcName, index);
}

// A count of -1 deletes from item 0 to the end.
void clearUutRing() { DeleteListItem(panelHandle, PANEL_UUT, 0, -1); }

int runFrontPanel() {
    registerPanelCallbacks();
    if (!startFrontPanel()) return 1;
    const int code = RunUserInterface();
    DiscardPanel(panelHandle);
    return code;
}

bool startFrontPanel() {
    setFunctionOrigin("main");
    panelHandle = LoadPanel(0, kRxpanelResourceFile, PANEL);
    SetPanelPos(panelHandle, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
    restorePanelMemory();
    SetPanelAttribute(panelHandle, ATTR_DIMMED, 1);
    if (DisplayPanel(panelHandle) < 0) {
        MessagePopup("ERROR", "Error displaying the Main Panel");
        return false;
    }

    bool connected = false;
    // uutList[0] is used only once this succeeds.
    if (replaceUutTable(1)) {
        setDriverFunctionCalled("kprx4160_autoConnectToFirst");
        const ViStatus result = kprx4160_autoConnectToFirst(&uutList[0].instrHndl);
        connected = !callFailed(uutList[0].instrHndl, result);
    }

    if (connected) {
        numUUT = 1;
        queryDMM(&uutList[0]);
        uutList[0].traceFeedIndex = 0;
        listUut(0);
        SetCtrlIndex(panelHandle, PANEL_UUT, 0);
        SetCtrlVal(panelHandle, PANEL_STATUS, kStartupConnected);
        updatePanel(1);
        reopenPanels();
    } else {
        SetCtrlVal(panelHandle, PANEL_STATUS, kStartupNotConnected);
        updatePanel(0);
    }
    // A missing instrument still counts as a started panel; only a display failure returns false.
    return true;
}

int SetWhichUUT(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    int chosen = 0;
    // With numUUT at 2, only 0 and 1 pass; whichUUT is otherwise left unchanged.
    if (GetCtrlVal(panel, control, &chosen) < 0 || chosen < 0 || chosen >= numUUT) return 0;
    whichUUT = chosen;
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    queryDMM(uut);
    updatePanel(1);
    return 0;
}

int quitMain(int, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    // A running acquisition leaves the instrument initiated unless it is aborted first.
    if (acquisitionRunning()) measAbort();
    setFunctionOrigin("quitMain");
    for (ViInt16 i = 0; i < numUUT; ++i) {
        setDriverFunctionCalled("kprx4160_close number %d of %d", i + 1, numUUT);
        // A session closed by an earlier attempt, or never opened, is skipped.
        const ViStatus result = closeRecordSession(uutList[i]);
        // A failed close keeps the program running with its table intact. If the second of three
        // fails, the next attempt skips the first and retries the second.
        if (callFailed(uutList[i].instrHndl, result)) return 0;
    }
    releaseUutTable();
    savePanelMemory();
    // RunUserInterface returns this 0, which becomes the exit code.
    QuitUserInterface(0);
    return 0;
}
