// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The Help menu (the operator guide as the file has it, About with the versions and the open
// instrument's identity), the acquisition from the keyboard (F5, Esc, Ctrl+T), and a tooltip on
// every control.
#include <QAction>
#include <QWidget>
#include <fstream>
#include <set>
#include <vector>
#include <rxui_testing.h>

#include <Initialize.h>
#include <Rxpanel.h>
#include <userint.h>

#include "help_menu.h"
#include "instrument_table.h"
#include "main_panel_display.h"
#include "operator_fixture.h"
#include "panel_callbacks.h"
#include "panel_resources.h"
#include "startup.h"

namespace {

// Has to match the meter's line in kSystem: the tests watch this address and later search the
// About text for it.
constexpr const char* kDmm = "VXI0::24::INSTR";
constexpr const char* kSystem =
    "VXI0::0::INSTR controller slot=0\n"
    "VXI0::24::INSTR rx4160 slot=2 noise=0 volt_dc=2.5 time_scale=10\n";

// Reads the key from the Qt action behind the menu item. QKeySequence::toString gives its portable
// form by default, so the expected texts, such as "Ctrl+T", do not change with the platform. An
// item without a shortcut gives an empty string. The callers start the panel first, so that
// menuBarHandle is valid.
std::string shortcutOf(int item) {
    return rxui::menuItemAction(menuBarHandle, item)->shortcut().toString().toStdString();
}

}  // namespace

class HelpAndKeysTest : public OperatorTest {};

// Compares the help panel's text with the guide file read straight from disk, then opens About
// twice, once with the meter open and once after Close, to see both forms of the text.
TEST_F(HelpAndKeysTest, TheGuideShowsTheFileAndAboutNamesVersionsAndTheInstrument) {
    useSystem(kSystem);
    watch(kDmm);
    startPanel();
    op::chooseMenuItem(MENUBAR_GUIDE);
    // popups() hands over the boxes recorded so far and forgets them, so each later call sees only
    // what came after the previous one.
    ASSERT_TRUE(popups().empty());
    ASSERT_TRUE(panelLoaded(helpPanelHandle));
    std::ifstream file(RXPANEL_OPERATOR_GUIDE);
    const std::string guide((std::istreambuf_iterator<char>(file)), {});
    // Stops here if the file is missing or empty: guide.back() below needs at least one character,
    // and two empty texts would compare as equal.
    ASSERT_FALSE(guide.empty());
    // The guide is longer than the fixture's text buffer.
    std::vector<char> buffer(guide.size() + 2);
    ASSERT_GE(GetCtrlVal(helpPanelHandle, HELPPANEL_TEXT, buffer.data(), buffer.size()), 0);
    std::string shown = buffer.data();
    // The one difference allowed is a final line end that the text control does not give back:
    // "a\n" shown as "a" still matches, while any other missing or added character fails.
    if (guide.back() == '\n' && shown.back() != '\n') shown += '\n';
    EXPECT_EQ(shown, guide);
    screenshot(helpPanelHandle, "operator_guide");
    DiscardPanel(helpPanelHandle);

    op::chooseMenuItem(MENUBAR_ABOUT);
    const auto about = popups();
    ASSERT_EQ(about.size(), 1u);
    EXPECT_EQ(about[0].title, "About");
    const std::string& text = about[0].text;
    // Pins the major version only, so a new minor version does not break the test.
    EXPECT_NE(text.find("soft front panel 1."), std::string::npos) << text;
    EXPECT_NE(text.find("VISA library: "), std::string::npos) << text;
    // The expected revisions come from the open instrument's entry in uutList, so these checks
    // must stay ahead of the Close below.
    EXPECT_NE(text.find(std::string("Driver: ") + uutList[0].driverRev), std::string::npos);
    EXPECT_NE(text.find(uutList[0].instrRev), std::string::npos) << text;
    EXPECT_NE(text.find(kDmm), std::string::npos);

    op::chooseMenuItem(MENUBAR_CLOSE);
    op::chooseMenuItem(MENUBAR_ABOUT);
    const auto closed = popups();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NE(closed[0].text.find("No instrument is open."), std::string::npos);
}

// Checks the key texts on the menu items and then runs the same items through the menu; no key
// press is simulated.
TEST_F(HelpAndKeysTest, RunAbortAndContinuousFromTheKeyboard) {
    useSystem(kSystem);
    InstrumentProxy& dmm = watch(kDmm);
    startPanel();
    EXPECT_EQ(shortcutOf(MENUBAR_RUN), "F5");
    EXPECT_EQ(shortcutOf(MENUBAR_ABORT), "Esc");
    EXPECT_EQ(shortcutOf(MENUBAR_CONTINUOUS_KEY), "Ctrl+T");

    op::chooseMenuItem(MENUBAR_RUN);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(dmm.count("FETC?\n"), 1);
    EXPECT_EQ(intValue(panelHandle, PANEL_ACQUIRE), 1) << "idle again";

    // The item toggles the Continuous switch: this first use turns it on, and the same item at the
    // end turns it off again.
    op::chooseMenuItem(MENUBAR_CONTINUOUS_KEY);
    EXPECT_EQ(intValue(panelHandle, PANEL_CONTINUOUS), 1);
    EventScript script;
    // The script is set up before Run because the Run call comes back only when the acquisition
    // has ended. The single run above already counted one FETC?, and the messages are not cleared
    // in between, so the limit of 3 is reached at the second fetch of the continuous run.
    script.when([&] { return dmm.count("FETC?\n") >= 3; },
                [] { op::chooseMenuItem(MENUBAR_ABORT); });
    op::chooseMenuItem(MENUBAR_RUN);
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(dmm.received("ABOR\n"));
    EXPECT_EQ(intValue(panelHandle, PANEL_ACQUIRE), 1);
    EXPECT_EQ(labelText(panelHandle, PANEL_ACQUIRE), "Run");
    op::chooseMenuItem(MENUBAR_CONTINUOUS_KEY);
    EXPECT_EQ(intValue(panelHandle, PANEL_CONTINUOUS), 0);
}

TEST_F(HelpAndKeysTest, EveryMenuItemHasAShortcutOfItsOwn) {
    startPanel();
    std::set<std::string> seen;
    // The list is kept by hand: a new menu item is checked only once it is added here.
    for (int item : {MENUBAR_INIT_FIRST,
                     MENUBAR_INIT_SELECT,
                     MENUBAR_INIT_ALL,
                     MENUBAR_CLOSE,
                     MENUBAR_RESET,
                     MENUBAR_SELF_TEST,
                     MENUBAR_ERROR,
                     MENUBAR_REVISIONS,
                     MENUBAR_DIRECT_IO,
                     MENUBAR_TRAFFIC,
                     MENUBAR_TRIGGER,
                     MENUBAR_SAMPLE,
                     MENUBAR_CAL,
                     MENUBAR_CAL_LIN,
                     MENUBAR_RUN,
                     MENUBAR_ABORT,
                     MENUBAR_CONTINUOUS_KEY,
                     MENUBAR_SAVE,
                     MENUBAR_COPY,
                     MENUBAR_LOG,
                     MENUBAR_GUIDE,
                     MENUBAR_ABOUT}) {
        const std::string key = shortcutOf(item);
        EXPECT_FALSE(key.empty()) << item;
        // insert().second is false when the key is already in the set, so the message names the
        // key of the later of the two items.
        EXPECT_TRUE(seen.insert(key).second) << key << " is used twice";
    }
    // Drops whatever boxes the start-up left; this test makes no claim about them.
    popups();
}

TEST_F(HelpAndKeysTest, EveryControlOfEveryPanelSaysWhatItShowsOrSets) {
    struct Resource {
        const char* file;
        int panel;
    };
    // Each panel is named by its resource file as well as its number, since INITPANEL lives in a
    // file of its own.
    const Resource resources[] = {
        {kRxpanelResourceFile, PANEL},       {kRxpanelResourceFile, STATPANEL},
        {kRxpanelResourceFile, DIOPANEL},    {kRxpanelResourceFile, HELPPANEL},
        {kRxpanelResourceFile, TRAFPANEL},   {kRxpanelResourceFile, REVPANEL},
        {kRxpanelResourceFile, TRIGPANEL},   {kRxpanelResourceFile, SAMPPANEL},
        {kRxpanelResourceFile, CALPANEL},    {kRxpanelResourceFile, CALLINPANEL},
        {kInitializeResourceFile, INITPANEL}};
    // Done here, ahead of the first load, because this test loads the panels itself and does not
    // go through startPanel.
    registerPanelCallbacks();
    for (const Resource& r : resources) {
        const int panel = LoadPanel(0, r.file, r.panel);
        ASSERT_GT(panel, 0) << r.file << " " << r.panel;
        int controls = 0;
        // Tries every id from 1 to 127 and skips those without a field, so gaps in the numbering
        // do no harm. A panel with ids from 128 up would need a higher bound.
        for (int id = 1; id < 128; ++id) {
            const QWidget* field = rxui::controlField(panel, id);
            if (field == nullptr) continue;
            ++controls;
            EXPECT_FALSE(field->toolTip().isEmpty()) << field->objectName().toStdString();
        }
        // Without this a panel on which no field was found would pass, as the loop would have
        // checked nothing.
        EXPECT_GT(controls, 0) << r.file << " " << r.panel;
        DiscardPanel(panel);
    }
}
