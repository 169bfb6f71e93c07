// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <Initialize.h>
#include <Rxpanel.h>
#include <userint.h>

#include "acquisition.h"
#include "error_channel.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "panel_memory.h"
#include "panel_resources.h"
#include "secondary_panel.h"
#include "settings_refresh.h"
#include "startup.h"
#include "text_copy.h"

ViInt16 numFound = 0;
int initPanelHandle = 0;

namespace {

// Every opening asks for the identification check and the reset.
constexpr ViBoolean kIdQuery = 1;
constexpr ViBoolean kResetDevice = 1;

// Indexed by the scan's gpibVxi flag.
constexpr const char* kInterfacePrefixes[] = {"VXI", "GPIB-VXI"};

struct ScanResult {
    ViInt16 logicalAddress[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 slot[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 interfaceNumber[kprx4160_SCAN_MAX_ENTRIES] = {};
    ViInt16 gpibVxi = 0;

    // Entries the scan filled.
    int entries() const { return std::clamp<int>(numFound, 0, kprx4160_SCAN_MAX_ENTRIES); }

    void resourceName(int entry, char* name, std::size_t size) const {
        std::snprintf(name, size, "%s%i::%i::INSTR", kInterfacePrefixes[gpibVxi != 0 ? 1 : 0],
                      interfaceNumber[entry], logicalAddress[entry]);
    }
};

bool openRecord(UutRecord& uut) {
    const ViStatus result = kprx4160_init(uut.rsrcName, kIdQuery, kResetDevice, &uut.instrHndl);
    if (callFailed(uut.instrHndl, result)) return false;
    rememberResource(uut.rsrcName);
    return true;
}

// The new table holds the opened instruments from index 0 on; the first becomes current.
void showFirstInstrument() {
    whichUUT = 0;
    SetCtrlIndex(panelHandle, PANEL_UUT, 0);
}

void openFirst(const ScanResult& scan) {
    if (!replaceUutTable(1)) return;
    clearUutRing();
    UutRecord& uut = uutList[0];
    // With nothing found this is the name built from the zero-filled entry, and its init fails.
    scan.resourceName(0, uut.rsrcName, sizeof uut.rsrcName);
    setDriverFunctionCalled("kprx4160_init number %d of %d", 1, numFound);
    if (!openRecord(uut)) return;
    numUUT = 1;
    listUut(0);
    showFirstInstrument();
    queryDMM(&uut);
    updatePanel(1);
}

void offerSelection(const ScanResult& scan) {
    clearUutRing();
    initPanelHandle = LoadPanel(0, kInitializeResourceFile, INITPANEL);
    for (int i = 0; i < scan.entries(); ++i) {
        char name[kRsrcNameSize];
        scan.resourceName(i, name, sizeof name);
        InsertListItem(initPanelHandle, INITPANEL_RESOURCE, i, name, name);
    }
    showRecentResources(initPanelHandle);
    DisplayPanel(initPanelHandle);
}

void openAll(const ScanResult& scan) {
    const int count = scan.entries();
    if (count == 0) {
        MessagePopup("No RX4160A Found",
                     "The scan found no RX4160A multimeter, so none was opened.");
        return;
    }
    if (!replaceUutTable(count)) return;
    numUUT = static_cast<ViInt16>(count);
    clearUutRing();
    for (int i = 0; i < count; ++i) {
        UutRecord& uut = uutList[i];
        scan.resourceName(i, uut.rsrcName, sizeof uut.rsrcName);
        setDriverFunctionCalled("kprx4160_init number %d of %d", i + 1, numFound);
        if (!openRecord(uut)) return;
        listUut(i);
    }
    for (int i = 0; i < count; ++i) queryDMM(&uutList[i]);
    showFirstInstrument();
    updatePanel(1);
}

// The resource name typed into the selection panel, without surrounding blanks; false when
// none was typed.
bool typedResourceName(int panel, char* name, std::size_t size) {
    char typed[kRsrcNameSize] = "";
    if (GetCtrlVal(panel, INITPANEL_TYPED_NAME, typed) < 0) return false;
    typed[sizeof typed - 1] = '\0';
    const char* start = typed;
    while (*start == ' ' || *start == '\t') ++start;
    std::size_t length = std::strlen(start);
    while (length > 0 && (start[length - 1] == ' ' || start[length - 1] == '\t')) --length;
    if (length == 0 || length >= size) return false;
    std::memcpy(name, start, length);
    name[length] = '\0';
    return true;
}

}  // namespace

void InstrumentInitialize(int, int menuItem, void*, int) {
    setFunctionOrigin("InstrumentInitialize");
    setDriverFunctionCalled("kprx4160_scanChassis");
    ScanResult scan;
    // No instrument is open while these items are enabled, so there is no session to report on.
    const ViStatus result = kprx4160_scanChassis(scan.logicalAddress, scan.slot,
                                                 scan.interfaceNumber, &numFound, &scan.gpibVxi);
    if (callFailed(VI_NULL, result)) return;

    switch (menuItem) {
        case MENUBAR_INIT_FIRST: openFirst(scan); break;
        case MENUBAR_INIT_SELECT: offerSelection(scan); break;
        case MENUBAR_INIT_ALL: openAll(scan); break;
        default: break;
    }
}

int SelectResource(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    setFunctionOrigin("SelectResource");

    // A typed name is opened when the operator confirms it, or presses Open with one typed;
    // else the name chosen in the list.
    char label[kRsrcNameSize] = "";
    const bool typed = typedResourceName(panel, label, sizeof label);
    if (control == INITPANEL_TYPED_NAME && !typed) return 0;
    if (!typed || control == INITPANEL_RESOURCE) {
        int index = -1;
        if (GetCtrlIndex(panel, INITPANEL_RESOURCE, &index) < 0 || index < 0) return 0;
        GetLabelFromIndex(panel, INITPANEL_RESOURCE, index, label);
    }
    // Read as the selection panel offers them; every opening asks for the identification check
    // and the reset whatever they say.
    int option1 = 0;
    int option2 = 0;
    GetCtrlVal(panel, INITPANEL_OPTION1, &option1);
    GetCtrlVal(panel, INITPANEL_OPTION2, &option2);

    if (!replaceUutTable(1)) return 0;
    UutRecord& uut = uutList[0];
    copyText(uut.rsrcName, label);
    setDriverFunctionCalled("Initializing selected RX4160 of %d", numFound);
    if (!openRecord(uut)) return 0;  // the selection panel stays for another choice

    numUUT = 1;
    listUut(0);
    showFirstInstrument();
    queryDMM(&uut);
    updatePanel(1);
    DiscardPanel(panel);
    return 0;
}

void InstrumentClose(int, int, void*, int) {
    setFunctionOrigin("InstrumentClose");
    // A running acquisition leaves the instrument initiated unless it is aborted first.
    if (acquisitionRunning()) measAbort();
    setFunctionOrigin("InstrumentClose");
    setDriverFunctionCalled("kprx4160_close");
    updatePanel(0);
    for (whichUUT = 0; whichUUT < numUUT; ++whichUUT) {
        UutRecord& uut = uutList[whichUUT];
        const ViStatus result = closeRecordSession(uut);
        if (callFailed(uut.instrHndl, result)) {
            updatePanel(0);
            return;
        }
    }
    releaseUutTable();
    discardSecondaryPanels();
}
