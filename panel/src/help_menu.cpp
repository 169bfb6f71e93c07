// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "help_menu.h"

#include <cstdio>
#include <visa.h>

#include <Rxpanel.h>
#include <userint.h>

#include "instrument_table.h"
#include "panel_resources.h"
#include "startup.h"

// Serves the two Help menu choices. The guide is read from its file at each choice and put in the
// text box of a panel whose handle is kept here, so that a later choice can reuse the window.
// About gathers its text from the VISA library and the current instrument record, and works
// without an open instrument.
int helpPanelHandle = 0;

namespace {

constexpr const char* kGuideFile = "README-operator.md";
// The guide is a few pages; anything far larger is not the guide.
constexpr long kMaxGuideBytes = 1 << 20;

// Appends the file to `text`. False means that the path could not be found or the file not opened;
// a read that stops early still returns true with what was read.
bool readGuide(std::string& text) {
    char path[4096] = "";
    if (GetDataFilePath(kGuideFile, path, sizeof path) < 0) return false;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char chunk[8192];
    std::size_t n = 0;
    // The size is tested after the read, so a chunk read once the limit is reached is dropped: 128
    // full chunks of 8192 bytes make exactly 1048576.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 &&
           static_cast<long>(text.size()) < kMaxGuideBytes)
        text.append(chunk, n);
    std::fclose(file);
    return true;
}

// Opens a resource manager session of its own, so it needs no instrument, and closes it before
// formatting.
std::string visaVersion() {
    ViSession rm = VI_NULL;
    if (viOpenDefaultRM(&rm) < VI_SUCCESS) return "not available";
    ViUInt32 version = 0;
    ViChar maker[256] = "";
    viGetAttribute(rm, VI_ATTR_RSRC_IMPL_VERSION, &version);
    viGetAttribute(rm, VI_ATTR_RSRC_MANF_NAME, maker);
    viClose(rm);
    char text[320];
    // The version packs 12 bits of major, 12 of minor and 8 of sub-minor number: 0x00500800 prints
    // as 5.8.0.
    std::snprintf(text, sizeof text, "%s %u.%u.%u", maker, (version >> 20) & 0xFFF,
                  (version >> 8) & 0xFFF, version & 0xFF);
    return text;
}

}  // namespace

void showOperatorGuide(int, int, void*, int) {
    std::string text;
    if (!readGuide(text)) {
        MessagePopup("Operator guide", "The operator guide (README-operator.md) was not found.");
        return;
    }
    // One window: a second choice raises it.
    if (helpPanelHandle <= 0 || DisplayPanel(helpPanelHandle) < 0) {
        // Reached with no window yet or when the kept handle can no longer be displayed. A failed
        // load leaves a handle that makes the next choice try again.
        helpPanelHandle = LoadPanel(0, kRxpanelResourceFile, HELPPANEL);
        if (helpPanelHandle <= 0) return;
    }
    ResetTextBox(helpPanelHandle, HELPPANEL_TEXT, text.c_str());
    DisplayPanel(helpPanelHandle);
}

std::string aboutText() {
    std::string text = std::string("RX4160A soft front panel ") + RXPANEL_VERSION + "\n";
    text += "VISA library: " + visaVersion() + "\n";
    const UutRecord* uut = currentRecord();
    // The driver and instrument lines come from the record, so they are added only while it holds
    // a session.
    if (uut == nullptr || uut->instrHndl == VI_NULL) return text + "No instrument is open.";
    text += std::string("Driver: ") + uut->driverRev + "\n";
    text += std::string("Instrument: ") + uut->rsrcName + "\n";
    text += std::string("Identity and revisions: ") + uut->instrRev;
    return text;
}

void showAbout(int, int, void*, int) { MessagePopup("About", aboutText().c_str()); }

void registerHelpMenuCallbacks() {
    RegisterCallback("showOperatorGuide", showOperatorGuide);
    RegisterCallback("showAbout", showAbout);
}
