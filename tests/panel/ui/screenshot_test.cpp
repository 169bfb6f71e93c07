// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QPixmap>
#include <QWidget>

#include "resource_parser.h"
#include "ui_test_support.h"

namespace {

using namespace rxui_test;

// The build's directory, or the one the X server run names for its screen size.
QString screenshotDir() {
    const QByteArray chosen = qgetenv("RXUI_SCREENSHOT_DIR");
    return chosen.isEmpty() ? QString(RXUI_SCREENSHOT_DIR) : QString::fromLocal8Bit(chosen);
}

bool save(const QPixmap& shot, const QString& path) {
    return shot.toImage().convertToFormat(QImage::Format_ARGB32).save(path);
}

QRect placeOf(QWidget* window, QWidget* w) {
    return w != nullptr && w->isVisible() ? QRect(w->mapTo(window, QPoint(0, 0)), w->size())
                                          : QRect();
}

// Each panel as the operator sees it, saved for review, with its layout checked: every control
// inside the window, no two visible controls on top of each other, and room on a 1280x800 screen.
class Screenshots : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        QDir().mkpath(screenshotDir());
        for (const char* file : {"Rxpanel.uir", "Initialize.uir"}) {
            auto parsed = rxui::readResourceFile(resourcePath(file), file);
            ASSERT_TRUE(parsed.file) << parsed.error;
            bindAllCallbacks(*parsed.file);
            files.push_back(std::move(*parsed.file));
        }
    }

    void checkAndSave(int panel, const std::string& name) {
        SCOPED_TRACE(name);
        QWidget* window = rxui::panelWindow(panel);
        ASSERT_NE(window, nullptr);
        window->show();
        window->adjustSize();
        QApplication::processEvents();
        // A title bar and the desktop's own bars still need their room.
        EXPECT_LE(window->width(), 1280);
        EXPECT_LE(window->height(), 740) << "taller than a 1280x800 screen leaves room for";

        struct Placed {
            int id;
            QRect rect;
        };
        std::vector<Placed> placed;
        for (int id : rxui::controlIds(panel)) {
            QRect rect = placeOf(window, rxui::controlField(panel, id))
                             .united(placeOf(window, rxui::controlCaption(panel, id)));
            if (rect.isEmpty()) continue;
            EXPECT_TRUE(window->rect().contains(rect))
                << "control " << id << " reaches outside the window";
            placed.push_back({id, rect});
        }
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                EXPECT_FALSE(placed[i].rect.intersects(placed[j].rect))
                    << "controls " << placed[i].id << " and " << placed[j].id << " overlap";
            }
        }
        const QString path = screenshotDir() + "/" + QString::fromStdString(name) + ".png";
        EXPECT_TRUE(save(window->grab(), path)) << path.toStdString();
        // On a real X server the whole screen shows where the window manager put the window.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            QTest::qWait(300);
            const QString screen =
                screenshotDir() + "/screen-" + QString::fromStdString(name) + ".png";
            EXPECT_TRUE(save(QGuiApplication::primaryScreen()->grabWindow(0), screen));
        }
    }

    std::vector<rxui::ResourceFile> files;
};

TEST_F(Screenshots, EveryPanelOfBothResourceFiles) {
    const int main = LoadPanel(0, resourcePath("Rxpanel.uir").c_str(), 2);
    ASSERT_GT(main, 0) << GetUILErrorDetail();
    for (const rxui::ResourceFile& file : files) {
        for (const rxui::PanelSpec& spec : file.panels) {
            const bool child = spec.constant == "STATPANEL";
            const int panel =
                spec.constant == "PANEL"
                    ? main
                    : LoadPanel(child ? main : 0, resourcePath(file.name.c_str()).c_str(), spec.id);
            ASSERT_GT(panel, 0) << spec.constant << ": " << GetUILErrorDetail();
            checkAndSave(panel, spec.constant);
        }
    }
}

// The main panel in the looks the program gives it: dimmed without an instrument, and live with
// the readings list, the limit test and math on in place of the single reading and the average.
TEST_F(Screenshots, TheMainPanelsLooks) {
    const int main = LoadPanel(0, resourcePath("Rxpanel.uir").c_str(), 2);
    ASSERT_GT(main, 0) << GetUILErrorDetail();
    SetPanelAttribute(main, ATTR_DIMMED, 1);
    checkAndSave(main, "PANEL-dimmed");
    SetPanelAttribute(main, ATTR_DIMMED, 0);

    // The trend and histogram tabs beside the reading.
    auto* tabs = rxui::panelWindow(main)->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->count(), 3);
    for (const auto& [index, name] :
         {std::pair{1, "PANEL-trend"}, std::pair{2, "PANEL-histogram"}}) {
        tabs->setCurrentIndex(index);
        checkAndSave(main, name);
    }
    tabs->setCurrentIndex(0);

    enum {
        READING = 7,
        READINGS = 61,
        AVG_COUNT = 22,
        AVERAGE = 23,
        MAXIMUM = 24,
        MINIMUM = 25,
        NULL_OFFSET = 12,
        NULL_LAST = 14,
        BANDWIDTH = 59,
        CAL_ZERO = 28,
        ZERO_VALUE = 29,
        ZERO_VOLTS = 30,
        CALC_FUNC = 10
    };
    for (int id :
         {READING, AVG_COUNT, AVERAGE, MAXIMUM, MINIMUM, NULL_OFFSET, NULL_LAST, BANDWIDTH}) {
        SetCtrlAttribute(main, id, ATTR_VISIBLE, 0);
    }
    for (int i = 0; i < 5; ++i)
        InsertTextBoxLine(main, READINGS, i,
                          (std::to_string(i + 1) + ".234567 (" + std::to_string(i) + ")").c_str());
    SetCtrlAttribute(main, 26, ATTR_DIMMED, 0);
    SetCtrlVal(main, 26, 1);
    checkAndSave(main, "PANEL-limit-readings");

    for (int id : {CAL_ZERO, ZERO_VALUE, ZERO_VOLTS, CALC_FUNC})
        SetCtrlAttribute(main, id, ATTR_VISIBLE, 0);
    for (int id : {13, 15, 16, 17, 18, 19, 26, 27}) SetCtrlAttribute(main, id, ATTR_VISIBLE, 0);
    for (int id : {55, 54, 57, 58}) SetCtrlAttribute(main, id, ATTR_VISIBLE, 0);
    checkAndSave(main, "PANEL-calculate-and-math-off");
}

}  // namespace
