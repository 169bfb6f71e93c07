// Copyright the RX4160A project contributors; licensed under the MIT licence.
// Panels as windows: what dimming covers, where a window opens, what closing it tells the
// program, and whether the program's panels fit the screens an operator has. These also run
// under a real X server with a window manager (window_tests.sh), where frames and placement are
// the window manager's.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QThread>
#include <QWidget>

#include "ui_test_support.h"

namespace {

using namespace rxui_test;

// Main panel constants of the program's resource file.
enum : int {
    CALPANEL = 1,
    PANEL = 2,
    CALLINPANEL = 3,
    DIOPANEL = 4,
    REVPANEL = 5,
    STATPANEL = 6,
    SAMPPANEL = 7,
    TRIGPANEL = 9,
    PANEL_READING = 7,
    PANEL_READINGS = 61
};

class Windows : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        auto parsed = rxui::readResourceFile(resourcePath("Rxpanel.uir"), "Rxpanel.uir");
        ASSERT_TRUE(parsed.file) << parsed.error;
        bindAllCallbacks(*parsed.file);
    }

    static int loadProgramPanel(int parent, int resource) {
        const int panel = LoadPanel(parent, resourcePath("Rxpanel.uir").c_str(), resource);
        EXPECT_GT(panel, 0) << GetUILErrorDetail();
        return panel;
    }

    static QRect frameOf(int panel) { return rxui::panelWindow(panel)->frameGeometry(); }

    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

// A dimmed panel leaves the operator only the menu items marked live; each item keeps the state
// the program gave it, and undimming the panel brings that state back.
TEST_F(Windows, DimmingAPanelCoversItsMenuBarButTheLiveItems) {
    const int panel = loadTestPanel();
    const int bar = GetPanelMenuBar(panel);
    QAction* open = rxui::menuItemAction(bar, BAR_OPEN);
    QAction* close = rxui::menuItemAction(bar, BAR_CLOSE);
    QAction* file = rxui::menuItemAction(bar, BAR_FILE);

    SetPanelAttribute(panel, ATTR_DIMMED, 1);
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(open->isEnabled()) << "a live item";
    EXPECT_TRUE(file->isEnabled()) << "the menu of a live item";
    int dimmed = -1;
    GetMenuBarAttribute(bar, BAR_CLOSE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0) << "the item's own state";

    SetMenuBarAttribute(bar, BAR_OPEN, ATTR_DIMMED, 1);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(file->isEnabled()) << "a menu with nothing live in it";

    SetPanelAttribute(panel, ATTR_DIMMED, 0);
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(file->isEnabled());
    EXPECT_FALSE(open->isEnabled()) << "dimmed by the program";
}

// A panel the program does not place opens centred on its parent, or on the main window (the
// oldest panel shown) when it has none; it never lands in the screen's corner.
TEST_F(Windows, AnUnplacedPanelOpensCentredOnTheMainWindow) {
    const int main = loadTestPanel();
    SetPanelPos(main, 90, 120);
    QApplication::processEvents();
    const QPoint centre = frameOf(main).center();

    const int secondary = LoadPanel(0, fixture("controls.uir").c_str(), TEST);
    const int child = LoadPanel(main, fixture("controls.uir").c_str(), CHILD);
    for (int panel : {secondary, child}) {
        SCOPED_TRACE(panel);
        ASSERT_GT(panel, 0) << GetUILErrorDetail();
        DisplayPanel(panel);
        QApplication::processEvents();
        // The frame the window manager adds is not known before the window is shown.
        EXPECT_NEAR(frameOf(panel).center().x(), centre.x(), 30);
        EXPECT_NEAR(frameOf(panel).center().y(), centre.y(), 30);
    }
}

TEST_F(Windows, APanelIsKeptOnTheScreen) {
    const int panel = loadTestPanel();
    const QRect screen = screenArea();
    for (const QPoint& asked : {QPoint(-400, -300), QPoint(screen.right() + 200, 5000)}) {
        SetPanelPos(panel, asked.y(), asked.x());
        QApplication::processEvents();
        const QRect frame = frameOf(panel);
        EXPECT_GE(frame.left(), screen.left());
        EXPECT_GE(frame.top(), screen.top());
        EXPECT_LE(frame.right(), screen.right());
        EXPECT_LE(frame.bottom(), screen.bottom());
    }
}

// The main window fits a 1024x768 screen with its title bar, and an enlarged window gives its
// extra height to the readings list.
TEST_F(Windows, TheMainWindowFitsA1024By768ScreenAndGrowsTheReadingsList) {
    const int main = loadProgramPanel(0, PANEL);
    SetCtrlAttribute(main, PANEL_READING, ATTR_VISIBLE, 0);
    DisplayPanel(main);
    QApplication::processEvents();
    QWidget* window = rxui::panelWindow(main);
    constexpr int kTitleBarAndFrame = 40;
    EXPECT_LE(window->width(), 1024 - 8);
    EXPECT_LE(window->height(), 768 - kTitleBarAndFrame);
    if (screenArea().width() >= 1024 && screenArea().height() >= 700) {
        EXPECT_TRUE(screenArea().contains(frameOf(main))) << "on the screen as shown";
    }

    QWidget* readings = rxui::controlInput(main, PANEL_READINGS);
    ASSERT_NE(readings, nullptr);
    const int before = readings->height();
    window->resize(window->width() + 200, window->height() + 300);
    // Under a window manager the resize arrives when the manager has granted it.
    for (int i = 0; i < 200 && readings->height() < before + 250; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_GE(readings->height(), before + 250) << "the readings list takes the extra height";
}

// Every button shows its whole text, in both looks of a toggle (a pressed toggle has a padded
// frame of its own).
TEST_F(Windows, EveryButtonShowsItsWholeText) {
    const int main = loadProgramPanel(0, PANEL);
    DisplayPanel(main);
    for (int resource :
         {PANEL, STATPANEL, TRIGPANEL, CALPANEL, CALLINPANEL, DIOPANEL, REVPANEL, SAMPPANEL}) {
        const int panel =
            resource == PANEL ? main : loadProgramPanel(resource == STATPANEL ? main : 0, resource);
        DisplayPanel(panel);
        QApplication::processEvents();
        for (int id : rxui::controlIds(panel)) {
            auto* button = qobject_cast<QPushButton*>(rxui::controlInput(panel, id));
            if (button == nullptr) continue;
            for (bool pressed : {false, true}) {
                if (pressed && !button->isCheckable()) continue;
                button->setChecked(pressed);
                QApplication::processEvents();
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                if (pressed) option.state |= QStyle::State_On;
                const QRect contents =
                    button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                EXPECT_GE(contents.width(), button->fontMetrics().horizontalAdvance(button->text()))
                    << "panel " << resource << " button \"" << button->text().toStdString() << "\""
                    << (pressed ? " pressed" : "");
            }
            button->setChecked(false);
        }
    }
}

// Closing the status panel's window reaches the program as the panel's close event, so that the
// program can take the panel away as its Done button does.
TEST_F(Windows, ClosingTheStatusPanelTellsItsCallback) {
    const int main = loadProgramPanel(0, PANEL);
    const int status = loadProgramPanel(main, STATPANEL);
    DisplayPanel(main);
    DisplayPanel(status);
    events().clear();
    rxui::panelWindow(status)->close();
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].kind, Event::Kind::Panel);
    EXPECT_EQ(events()[0].panel, status);
    EXPECT_EQ(events()[0].event, EVENT_CLOSE);
}

}  // namespace
