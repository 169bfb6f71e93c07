// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "panel_fixture.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <Initialize.h>
#include <Rxpanel.h>
#include <rxui_testing.h>
#include <rxvisa/testdevice.h>
#include <userint.h>
#include <visa.h>

#include "connection.h"
#include "instrument_table.h"
#include "panel_callbacks.h"
#include "panel_resources.h"
#include "startup.h"
#include "status_panel.h"
#include "traffic_console.h"
#include "utility_commands.h"

namespace {

// The program serves every callback the resource files name; a panel with an unserved one would
// not load.
void expectEveryCallbackBound(const char* fileName) {
    std::string error;
    // An empty list is not enough on its own: the error text must be empty as well.
    EXPECT_EQ(rxui::unboundCallbacks(fileName, &error), std::vector<std::string>{}) << fileName;
    ASSERT_TRUE(error.empty()) << error;
}

// The handles are globals that outlive a test. Setting them to 0 makes panelLoaded answer false
// for them in the next test, instead of asking about a number that may since belong to another
// panel.
void discardEveryPanel() {
    for (int panel : rxui::loadedPanels()) DiscardPanel(panel);
    panelHandle = statPanelHandle = dioPanelHandle = revPanelHandle = initPanelHandle = 0;
    trafficPanelHandle = 0;
}

// Keeps an unset variable (nullopt) apart from one set to an empty text, so that TearDown knows
// whether to set it again or to unset it.
std::optional<std::string> traceVariable() {
    const char* value = std::getenv("RXVISA_TRACE");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

void PanelTest::SetUp() {
    rxui::installPopupHook();
    // Drops message boxes recorded before this test, so that popups() returns just its own.
    rxui::takePopups();
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / "rxpanel-app-test-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp replaces the XXXXXX in place, which is why it gets a writable string; the finished
    // path is kept only when it succeeds.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    // Must come before the reset below, so that the simulation starts without a description file.
    unsetenv("RXVISA_SYSTEM");
    trace_ = traceVariable();
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
}

// Takes things down in the order of their use: the sessions are closed while the table still holds
// their records, then the table goes, then the panels, and the proxies last. It also runs after a
// test that opened nothing, where numUUT is 0 and the loop does no work.
void PanelTest::TearDown() {
    for (int i = 0; i < numUUT; ++i) closeRecordSession(uutList[i]);
    releaseUutTable();
    discardEveryPanel();
    // A test that closed the main window may leave a quit request, and closing may raise message
    // boxes; both are taken here so that the next test does not find them.
    rxui::takeQuitRequest(nullptr);
    rxui::takePopups();
    proxies_.clear();
    unsetenv("RXVISA_SYSTEM");
    unsetenv("RXVISA_PORTMAPPER_PORT");
    // A trace the test or the traffic console started ends with the test.
    if (const std::optional<std::string> trace = traceVariable(); trace != trace_) {
        // Removes the file of a trace started during the test. For example, if the variable was
        // unset at SetUp and now names a file, that file is deleted and the variable is unset
        // again; if it still has its old value, the whole block is skipped and the file stays.
        if (trace) std::remove(trace->c_str());
        if (trace_) {
            setenv("RXVISA_TRACE", trace_->c_str(), 1);
        } else {
            unsetenv("RXVISA_TRACE");
        }
        ViSession rm = VI_NULL;
        // VISA warnings are positive and errors negative, so a session opened with a warning is
        // closed too.
        if (viOpenDefaultRM(&rm) >= VI_SUCCESS) viClose(rm);
    }
    // Comes after RXVISA_SYSTEM is unset, so that the reset no longer depends on system.txt, which
    // goes with the directory on the next line.
    rxvisa::resetSimulatedSystem();
    std::filesystem::remove_all(directory_);
}

void PanelTest::useSystem(const std::string& description) {
    const std::string path = directory_ + "/system.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the reset below.
    std::ofstream(path) << description;
    setenv("RXVISA_SYSTEM", path.c_str(), 1);
    ASSERT_EQ(rxvisa::resetSimulatedSystem(), VI_SUCCESS);
}

// Just sets the variable; TearDown unsets it.
void PanelTest::usePortmapper(std::uint16_t port) {
    setenv("RXVISA_PORTMAPPER_PORT", std::to_string(port).c_str(), 1);
}

void PanelTest::openTyped(const std::string& name) {
    op::chooseMenuItem(MENUBAR_INIT_SELECT);
    // A failed ASSERT inside chooseMenuItem does not stop this function, so the panel is checked
    // before its handle is used.
    ASSERT_TRUE(panelLoaded(initPanelHandle));
    op::typeAndConfirm(initPanelHandle, INITPANEL_TYPED_NAME, name);
    // Each message box becomes a failure with its own text, ahead of the count check, so that the
    // log shows the reason when no instrument was opened.
    for (const auto& p : popups()) ADD_FAILURE() << p.title << ": " << p.text;
    ASSERT_EQ(numUUT, 1);
    EXPECT_EQ(uutList[0].rsrcName, name);
    EXPECT_FALSE(panelDimmed(panelHandle));
}

// Watching the same name again replaces the proxy and leaves the earlier reference dangling. The
// fixture owns the proxies, so a returned reference is good until TearDown at the latest.
InstrumentProxy& PanelTest::watch(const std::string& resourceName) {
    auto& proxy = proxies_[resourceName];
    proxy = std::make_unique<InstrumentProxy>(resourceName);
    return *proxy;
}

void PanelTest::bindCallbacks() {
    registerPanelCallbacks();
    expectEveryCallbackBound(kRxpanelResourceFile);
    expectEveryCallbackBound(kInitializeResourceFile);
}

void PanelTest::startPanel() {
    bindCallbacks();
    // Start-up must succeed here even when no multimeter is found: the panel then runs dimmed and
    // reports the problem in a message box.
    ASSERT_TRUE(startFrontPanel());
}

int PanelTest::intValue(int panel, int control) {
    // EXPECT does not stop the test, so a failed read that leaves the variable alone returns this
    // easily recognised number rather than a plausible 0.
    int value = -12345;
    EXPECT_GE(GetCtrlVal(panel, control, &value), 0) << "control " << control;
    return value;
}

double PanelTest::doubleValue(int panel, int control) {
    double value = -12345.0;
    EXPECT_GE(GetCtrlVal(panel, control, &value), 0) << "control " << control;
    return value;
}

std::string PanelTest::textValue(int panel, int control) {
    char text[4096] = "";
    EXPECT_GE(GetCtrlVal(panel, control, text), 0) << "control " << control;
    return text;
}

std::vector<std::string> PanelTest::itemLabels(int panel, int control) {
    int count = 0;
    EXPECT_GE(GetNumListItems(panel, control, &count), 0);
    std::vector<std::string> labels;
    // The labels come in list order, so a position in the result is the index that chooseItem
    // takes.
    for (int i = 0; i < count; ++i) {
        char label[512] = "";
        GetLabelFromIndex(panel, control, i, label);
        labels.emplace_back(label);
    }
    return labels;
}

int PanelTest::selectedIndex(int panel, int control) {
    int index = -2;
    EXPECT_GE(GetCtrlIndex(panel, control, &index), 0);
    return index;
}

bool PanelTest::dimmed(int panel, int control) {
    // If the read fails and leaves -1, the result is true, but the EXPECT has already failed the
    // test.
    int value = -1;
    EXPECT_GE(GetCtrlAttribute(panel, control, ATTR_DIMMED, &value), 0);
    return value != 0;
}

bool PanelTest::visible(int panel, int control) {
    int value = -1;
    EXPECT_GE(GetCtrlAttribute(panel, control, ATTR_VISIBLE, &value), 0);
    return value != 0;
}

bool PanelTest::panelDimmed(int panel) {
    int value = -1;
    EXPECT_GE(GetPanelAttribute(panel, ATTR_DIMMED, &value), 0);
    return value != 0;
}

// Asks whether the attribute can be read, not what it says, so a loaded but hidden panel counts as
// loaded. There is no EXPECT because an unloaded panel is a legitimate answer, and the test for a
// positive number rejects handles reset to 0.
bool PanelTest::panelLoaded(int panel) {
    int value = 0;
    return panel > 0 && GetPanelAttribute(panel, ATTR_VISIBLE, &value) >= 0;
}

bool PanelTest::menuItemDimmed(int item) {
    int value = -1;
    EXPECT_GE(GetMenuBarAttribute(GetPanelMenuBar(panelHandle), item, ATTR_DIMMED, &value), 0);
    return value != 0;
}

std::string PanelTest::windowTitle(int panel) {
    QWidget* window = rxui::panelWindow(panel);
    // A panel without a window gives an empty title and no failure of its own; the caller's
    // comparison shows it.
    return window != nullptr ? window->windowTitle().toStdString() : std::string();
}

int PanelTest::onColour(int panel, int control) {
    int colour = -1;
    EXPECT_GE(GetCtrlAttribute(panel, control, ATTR_ON_COLOR, &colour), 0);
    return colour;
}

void PanelTest::screenshot(int panel, const std::string& name) {
    QWidget* window = rxui::panelWindow(panel);
    ASSERT_NE(window, nullptr);
    // The build's directory, or the one the X server run names for its screen size.
    const QByteArray chosen = qgetenv("RX_SCREENSHOT_DIR");
    const QString dir =
        chosen.isEmpty() ? QString(RX_SCREENSHOT_DIR) : QString::fromLocal8Bit(chosen);
    // Creates missing parent directories too, since save() does not.
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
}
