// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "screenshot_run.h"

#include <cstdio>

#include <Rxpanel.h>
#include <popup_hook.h>
#include <userint.h>

#include "acquisition.h"
#include "instrument_table.h"
#include "panel_callbacks.h"
#include "startup.h"

namespace {

// PANEL_ACQUIRE while cycles run.
constexpr int kButtonRunning = 0;

// Prints the collected popups and tells whether there were any, which runScreenshot counts as a
// failed run.
bool reportPopups() {
    const auto popups = rxui::takePopups();
    for (const auto& popup : popups)
        std::fprintf(stderr, "rxpanel_32: %s: %s\n", popup.title.c_str(), popup.text.c_str());
    return !popups.empty();
}

}  // namespace

int runScreenshot(const char* fileName) {
    // Installed before the start-up, so that a popup raised while opening instruments is collected
    // too.
    rxui::installPopupHook();
    registerPanelCallbacks();
    if (!startFrontPanel() || numUUT < 1) {
        reportPopups();
        std::fprintf(stderr, "rxpanel_32: no instrument opened: no picture written\n");
        return 1;
    }
    // acqData is called directly here, without a click to change the button, so the button is put
    // in its running state first.
    SetCtrlVal(panelHandle, PANEL_ACQUIRE, kButtonRunning);
    acqData(panelHandle, PANEL_ACQUIRE, EVENT_COMMIT, nullptr, 0, 0);
    const bool failed = reportPopups();
    const int saved = SavePanelImage(panelHandle, fileName);
    if (saved < 0) std::fprintf(stderr, "rxpanel_32: %s cannot be written\n", fileName);
    DiscardPanel(panelHandle);
    // A popup during the acquisition gives exit code 1 even when the picture was saved.
    return saved < 0 || failed ? 1 : 0;
}
