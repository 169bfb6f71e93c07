// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "secondary_panel.h"

#include <userint.h>

#include "instrument_table.h"
#include "panel_resources.h"
#include "startup.h"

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
    if (currentRecord() != nullptr) SetPanelAttribute(panelHandle, ATTR_DIMMED, 0);
}
