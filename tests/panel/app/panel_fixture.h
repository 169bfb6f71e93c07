// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// The front panel running in the test process against the simulated VXI system: the system is
// described in a file of a temporary directory, multimeters can be watched through proxies,
// and the popup hook records the message boxes instead of showing them.

#include <gtest/gtest.h>

#include <popup_hook.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "instrument_proxy.h"
#include "operator.h"

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes `description` the simulated system (one resource a line); without a call the
    // built-in system is used.
    void useSystem(const std::string& description);
    // Watches the multimeter `resourceName` from now on; call before the panel opens it.
    InstrumentProxy& watch(const std::string& resourceName);
    // VXI-11 names are looked up at the port mapper on `port` (a test's own server) until the
    // test ends.
    static void usePortmapper(std::uint16_t port);

    // Registers the callbacks as the program does (and checks that every callback the resource
    // files name is served), then starts the panel.
    void bindCallbacks();
    void startPanel();

    std::vector<rxui::RecordedPopup> popups() { return rxui::takePopups(); }

    // Opens `name` as the operator types it into the selection panel, and expects it to be the
    // one instrument, shown without a message box.
    void openTyped(const std::string& name);

    // What the panels show.
    static int intValue(int panel, int control);
    static double doubleValue(int panel, int control);
    static std::string textValue(int panel, int control);
    static std::vector<std::string> itemLabels(int panel, int control);
    static int selectedIndex(int panel, int control);
    static bool dimmed(int panel, int control);
    static bool visible(int panel, int control);
    static bool panelDimmed(int panel);
    static bool panelLoaded(int panel);
    static std::string windowTitle(int panel);
    static bool menuItemDimmed(int item);
    static int onColour(int panel, int control);

    // Saves the panel's window as <name>.png in $RX_SCREENSHOT_DIR, or in <build>/screenshots.
    static void screenshot(int panel, const std::string& name);

  private:
    std::string directory_;
    std::optional<std::string> trace_;  // RXVISA_TRACE as the test found it
    std::map<std::string, std::unique_ptr<InstrumentProxy>> proxies_;
};
