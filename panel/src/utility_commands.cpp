// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "utility_commands.h"

#include <cstring>
#include <string>

#include <Rxpanel.h>
#include <rx/secret_mask.h>
#include <userint.h>

#include "driver_call.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "panel_resources.h"
#include "secondary_panel.h"
#include "settings_refresh.h"
#include "startup.h"

// Carries out commands that concern the whole instrument and runs the revisions and direct I/O
// panels. Reset and self-test call the driver, then re-read the settings and redraw the main
// panel, or only redraw it when the call failed. Raw commands may change settings too, but their
// refresh waits until the direct I/O panel is closed. Commands that talk to the instrument take
// its session from currentRecord() and do nothing further when that is null.
int revPanelHandle = 0;
int dioPanelHandle = 0;

namespace {

// Room for any command the command box takes; a longer text is not sent rather than sent cut.
constexpr int kDirectCommandSize = kDioBufferSize;

// The query has to come first: updatePanel would otherwise draw the settings from before the
// command.
void refreshMainPanel(UutRecord& uut) {
    queryDMM(&uut);
    updatePanel(1);
}

// Puts `text` into line 0 of a text box, replacing what that line held.
void showOnFirstLine(int panel, int control, const char* text) {
    int lines = 0;
    GetNumTextBoxLines(panel, control, &lines);
    if (lines > 0) {
        ReplaceTextBoxLine(panel, control, 0, text);
    } else {
        InsertTextBoxLine(panel, control, 0, text);
    }
}

}  // namespace

void InstrumentReset(int, int, void*, int) {
    setFunctionOrigin("InstrumentReset");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_reset), uut->instrHndl)) {
        updatePanel(0);
        return;
    }
    refreshMainPanel(*uut);
}

void InstrumentSelfTest(int, int, void*, int) {
    setFunctionOrigin("InstrumentSelfTest");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    ViInt16 result = 0;
    ViChar message[kprx4160_MESSAGE_BUFF_SIZE] = "";
    // This tests whether the call worked. The outcome of the self-test itself comes back in
    // `result` and `message`, and the operator is shown the message.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_self_test), uut->instrHndl, &result, message)) {
        updatePanel(0);
        return;
    }
    MessagePopup("Self Test", message);
    refreshMainPanel(*uut);
}

void InstrumentError(int, int, void*, int) {
    setFunctionOrigin("InstrumentError");
    // No driver function is called here, so the name passed to the popup is set by hand.
    setDriverFunctionCalled("kprx4160_INSTRUMENT_ERROR");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    // Reporting the instrument-error status makes the popup read the instrument's oldest error.
    status = kprx4160_INSTRUMENT_ERROR;
    errorPopup(uut->instrHndl, status, functionOrigin, driverFunctionCalled);
}

void Revisions(int, int, void*, int) {
    setFunctionOrigin("Revisions");
    UutRecord* uut = currentRecord();
    if (uut == nullptr) return;
    revPanelHandle = LoadPanel(0, kRxpanelResourceFile, REVPANEL);
    ViChar driverRevision[kprx4160_REVISION_BUFF_SIZE] = "";
    ViChar instrumentRevision[kprx4160_REVISION_BUFF_SIZE] = "";
    // The panel is loaded but not yet displayed, so after a failure it is discarded without having
    // appeared.
    if (namedCallFailed(RX_NAMED_CALL(kprx4160_revision_query), uut->instrHndl, driverRevision,
                        instrumentRevision)) {
        DiscardPanel(revPanelHandle);
        return;
    }
    showOnFirstLine(revPanelHandle, REVPANEL_DRIVER_REV, driverRevision);
    showOnFirstLine(revPanelHandle, REVPANEL_INSTR_REV, instrumentRevision);
    DisplayPanel(revPanelHandle);
}

// Nothing is undimmed here because Revisions leaves the main panel undimmed.
int quitRev(int panel, int event, void*, int, int) {
    if (event == EVENT_CLOSE) DiscardPanel(panel);
    return 0;
}

// Opens even without an instrument; directSend makes that check when a command is sent.
void DirectIO(int, int, void*, int) {
    dioPanelHandle = LoadPanel(0, kRxpanelResourceFile, DIOPANEL);
    SetPanelPos(dioPanelHandle, VAL_AUTO_CENTER, VAL_AUTO_CENTER);
    DisplayPanel(dioPanelHandle);
    SetPanelAttribute(panelHandle, ATTR_DIMMED, 1);
}

int directSend(int panel, int, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("directSend");
    ViChar reply[kprx4160_READ_BUFF_SIZE] = "";

    char command[kDirectCommandSize] = "";
    const int read = GetCtrlVal(panel, DIOPANEL_COMMAND, command);
    // A failed read and an empty box both send nothing and put the cursor back into the command
    // box.
    if (read < 0 || command[0] == '\0') {
        SetActiveCtrl(panel, DIOPANEL_COMMAND);
        return 0;
    }

    int lines = 0;
    GetNumTextBoxLines(panel, DIOPANEL_REPLY, &lines);
    if (lines >= 1) ResetTextBox(panel, DIOPANEL_REPLY, "");

    // A question mark anywhere makes it a query: "*IDN?" gives index 4, "*RST" gives -1 and leaves
    // the reply box dimmed.
    const bool query = FindPattern(command, 0, -1, "?", 0, 0) >= 0;
    SetCtrlAttribute(panel, DIOPANEL_REPLY, ATTR_DIMMED, query ? 0 : 1);

    UutRecord* uut = currentRecord();
    if (uut == nullptr) return 0;
    clearStaleErrors(uut->instrHndl);
    nameDirectCommand(command);
    const ViStatus result = kprx4160_directIO(uut->instrHndl, command, reply);
    if (callFailed(uut->instrHndl, result)) return 0;

    // Masking keeps the length: a six-character reply appears as six mask characters.
    if (query) {
        // The security code the instrument tells is not shown in the clear.
        const std::string shown = rx::asksForSecurityCode(command)
                                      ? std::string(std::strlen(reply), rx::kMaskChar)
                                      : std::string(reply);
        InsertTextBoxLine(panel, DIOPANEL_REPLY, 0, shown.c_str());
    }
    SetActiveCtrl(panel, DIOPANEL_COMMAND);
    return 0;
}

int quitDioPanel(int panel, int event, void*, int, int) {
    if (event != EVENT_CLOSE) return 0;
    DiscardPanel(panel);
    // If a second panel was loaded meanwhile, closing the older one must not clear the newer one's
    // handle.
    if (panel == dioPanelHandle) dioPanelHandle = 0;
    undimMainPanel();
    // instrumentOpen() is asked first because the record is dereferenced without a null check.
    if (instrumentOpen()) refreshMainPanel(*currentRecord());
    return 0;
}
