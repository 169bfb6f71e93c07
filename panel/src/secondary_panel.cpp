// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "secondary_panel.h"

#include <userint.h>

#include "calibration_panel.h"
#include "instrument_table.h"
#include "linear_calibration_panel.h"
#include "panel_resources.h"
#include "sample_panel.h"
#include "startup.h"
#include "status_panel.h"
#include "trigger_panel.h"
#include "utility_commands.h"

// Keeps the global panel handles in step with the panels that are really loaded. Loading stores a
// handle, discarding sets it back to 0, and this test tells a live handle from 0, a negative error
// code or a stale one.
bool panelIsLoaded(int panel) {
    int visible = 0;
    return panel > 0 && GetPanelAttribute(panel, ATTR_VISIBLE, &visible) >= 0;
}

void loadSecondaryPanel(int& handle, int resource) {
    if (!panelIsLoaded(handle)) handle = LoadPanel(0, kRxpanelResourceFile, resource);
}

void discardSecondaryPanel(int& handle, int panel) {
    DiscardPanel(panel);
    if (panel == handle) handle = 0;
}

void undimMainPanel() {
    if (instrumentOpen()) SetPanelAttribute(panelHandle, ATTR_DIMMED, 0);
}

void discardSecondaryPanels() {
    // Pointers to the globals, so that the loop can reset the handles themselves and not copies.
    int* const handles[] = {&trigPanelHandle, &sampPanelHandle, &calPanelHandle, &calLinPanelHandle,
                            &statPanelHandle, &dioPanelHandle,  &revPanelHandle};
    for (int* handle : handles) {
        if (panelIsLoaded(*handle)) DiscardPanel(*handle);
        *handle = 0;
    }
}
