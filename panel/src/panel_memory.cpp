// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include "panel_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <Initialize.h>
#include <Rxpanel.h>
#include <userint.h>

#include "calibration_panel.h"
#include "instrument_table.h"
#include "linear_calibration_panel.h"
#include "reading_history.h"
#include "sample_panel.h"
#include "secondary_panel.h"
#include "startup.h"
#include "status_panel.h"
#include "traffic_console.h"
#include "trigger_panel.h"
#include "utility_commands.h"

namespace {

// Keeps panel state between runs as short texts under the setting keys below. Two tables drive
// most of it: one pairs plot controls with keys, the other pairs panels with the way to reopen
// them, and saving and restoring walk the same tables. restorePanelMemory() needs the main panel
// loaded, because it writes into its controls, and reopenPanels() comes later, once an instrument
// is open. The recent names are one text with a line feed after each name, newest first.
constexpr const char* kRecentKey = "recent/resources";
constexpr const char* kMainWindowKey = "windows/main";

// The plot controls kept, with their keys.
struct PlotSetting {
    int control;
    const char* key;
    // Selects a double (true) or an int (false) for GetCtrlVal and SetCtrlVal; it must match the
    // control's own data type.
    bool real;
};
constexpr PlotSetting kPlotSettings[] = {{PANEL_PLOT_X, "plot/against", false},
                                         {PANEL_PLOT_POINTS, "plot/points", false},
                                         {PANEL_PLOT_AUTO, "plot/autoscale", false},
                                         {PANEL_PLOT_YMIN, "plot/ymin", true},
                                         {PANEL_PLOT_YMAX, "plot/ymax", true}};

// The panels opened beside the main one that come back when a run ends with them open, each
// reopened the way its menu item or button opens it. The status panel dims the main panel, so it
// comes last.
struct OpenPanel {
    const char* key;
    // A pointer to the handle variable, so that saving reads the handle in force at that moment
    // and not a copy from program start.
    int* handle;
    void (*reopen)();
};
void reopenFromMenu(MenuCallbackPtr callback, int item) {
    callback(GetPanelMenuBar(panelHandle), item, nullptr, panelHandle);
}
// The lambdas capture nothing, which lets them convert to the plain function pointer in `reopen`.
const OpenPanel kOpenPanels[] = {
    {"panels/trigger", &trigPanelHandle, [] { reopenFromMenu(loadTrigPanel, MENUBAR_TRIGGER); }},
    {"panels/sample", &sampPanelHandle, [] { reopenFromMenu(loadSamplePanel, MENUBAR_SAMPLE); }},
    {"panels/calibration", &calPanelHandle, [] { reopenFromMenu(loadCalPanel, MENUBAR_CAL); }},
    {"panels/linear_calibration", &calLinPanelHandle,
     [] { reopenFromMenu(loadCalLinPanel, MENUBAR_CAL_LIN); }},
    {"panels/direct_io", &dioPanelHandle, [] { reopenFromMenu(DirectIO, MENUBAR_DIRECT_IO); }},
    {"panels/traffic", &trafficPanelHandle,
     [] { reopenFromMenu(showTrafficConsole, MENUBAR_TRAFFIC); }},
    {"panels/status", &statPanelHandle,
     [] { Status(panelHandle, PANEL_STATUS_BUTTON, EVENT_COMMIT, nullptr, 0, 0); }},
};

// Whether `panel` is loaded and on screen: a closed traffic console is hidden, not discarded.
bool panelShown(int panel) {
    int visible = 0;
    // The load test comes first, so the attribute is asked of a loaded panel; a negative result
    // counts as not shown.
    return panelIsLoaded(panel) && GetPanelAttribute(panel, ATTR_VISIBLE, &visible) >= 0 &&
           visible != 0;
}

std::string settingText(const char* key) {
    char text[4096] = "";
    GetSettingText(key, text);
    return text;
}

// A kept value the control does not take (a file edited by hand) is left out.
void restorePlotSetting(const PlotSetting& s) {
    const std::string text = settingText(s.key);
    if (text.empty()) return;
    char* end = nullptr;
    if (s.real) {
        const double value = std::strtod(text.c_str(), &end);
        // The number must reach the end of the text: "2.5" is taken, "2.5V" is not.
        if (*end == '\0') SetCtrlVal(panelHandle, s.control, value);
    } else {
        // The limits of one thousand million fit an int, so the cast loses nothing. They also turn
        // away the extreme value strtol returns for a number too large for a long.
        const long value = std::strtol(text.c_str(), &end, 10);
        if (*end == '\0' && value >= -1000000000L && value <= 1000000000L)
            SetCtrlVal(panelHandle, s.control, static_cast<int>(value));
    }
}

}  // namespace

void rememberResource(const char* name) {
    // A line feed separates the names in the kept text, so a name containing one would come back
    // as two.
    if (name == nullptr || *name == '\0' || std::strpbrk(name, "\r\n") != nullptr) return;
    std::vector<std::string> names = recentResources();
    // Erasing before inserting moves a known name to the front instead of listing it twice: A, B,
    // C with C opened again becomes C, A, B.
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    names.insert(names.begin(), name);
    if (names.size() > kRecentResources) names.resize(kRecentResources);
    std::string joined;
    for (const std::string& n : names) joined += n + "\n";
    SetSettingText(kRecentKey, joined.c_str());
}

std::vector<std::string> recentResources() {
    std::vector<std::string> names;
    const std::string text = settingText(kRecentKey);
    std::size_t start = 0;
    while (start < text.size() && names.size() < kRecentResources) {
        // Without a further line feed, find() gives npos and min() turns it into the text's end,
        // so an unterminated last name still counts. Empty lines are skipped.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

void restorePanelMemory() {
    RestorePanelGeometry(panelHandle, kMainWindowKey);
    for (const PlotSetting& s : kPlotSettings) restorePlotSetting(s);
    int points = kDefaultHistoryLength;
    // Read back from the control, since a kept value may have been left out above; the histories
    // then follow what the control shows.
    GetCtrlVal(panelHandle, PANEL_PLOT_POINTS, &points);
    setHistoryLength(points);
    int autoScale = 1;
    GetCtrlVal(panelHandle, PANEL_PLOT_AUTO, &autoScale);
    SetCtrlAttribute(panelHandle, PANEL_PLOT_YMIN, ATTR_DIMMED, autoScale);
    SetCtrlAttribute(panelHandle, PANEL_PLOT_YMAX, ATTR_DIMMED, autoScale);
}

void savePanelMemory() {
    SavePanelGeometry(panelHandle, kMainWindowKey);
    // "0" is written too, or a panel closed in this run would come back because of an earlier "1".
    for (const OpenPanel& p : kOpenPanels) SetSettingText(p.key, panelShown(*p.handle) ? "1" : "0");
    savePlotSettings();
}

void reopenPanels() {
    for (const OpenPanel& p : kOpenPanels)
        if (settingText(p.key) == "1" && instrumentOpen()) p.reopen();
}

void savePlotSettings() {
    for (const PlotSetting& s : kPlotSettings) {
        char text[64];
        if (s.real) {
            double value = 0.0;
            GetCtrlVal(panelHandle, s.control, &value);
            // 17 significant digits bring the same double back through strtod.
            std::snprintf(text, sizeof text, "%.17g", value);
        } else {
            int value = 0;
            GetCtrlVal(panelHandle, s.control, &value);
            std::snprintf(text, sizeof text, "%d", value);
        }
        SetSettingText(s.key, text);
    }
}

void showRecentResources(int selectionPanel) {
    const std::vector<std::string> names = recentResources();
    for (const std::string& name : names)
        InsertListItem(selectionPanel, INITPANEL_RECENT, -1, name.c_str(), name.c_str());
    SetCtrlAttribute(selectionPanel, INITPANEL_RECENT, ATTR_DIMMED, names.empty() ? 1 : 0);
}

int chooseRecent(int panel, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT) return 0;
    char name[4096] = "";
    // If the ring gives no value, the typed name stays as it was.
    if (GetCtrlVal(panel, control, name) < 0) return 0;
    SetCtrlVal(panel, INITPANEL_TYPED_NAME, name);
    return 0;
}
