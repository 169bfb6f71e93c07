// Copyright the RX4160A project contributors; licensed under the MIT licence.
// The program's picture run: `rxpanel_32 --screenshot FILE` opens the simulated multimeter,
// takes a reading, writes a PNG of the main window the size the window has, and ends; a file
// that cannot be written and a wrong argument end it with a failure.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <rxui_testing.h>

#include <Rxpanel.h>
#include <userint.h>

#include "operator_fixture.h"
#include "startup.h"

namespace {

int runPanel(const QStringList& arguments, QString* errors = nullptr) {
    QProcess panel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("RXVISA_SYSTEM");  // the built-in simulated system
    panel.setProcessEnvironment(environment);
    panel.start(RXPANEL_PROGRAM, arguments);
    EXPECT_TRUE(panel.waitForFinished(30000));
    if (errors != nullptr) *errors = QString::fromUtf8(panel.readAllStandardError());
    return panel.exitStatus() == QProcess::NormalExit ? panel.exitCode() : -1;
}

}  // namespace

class ScreenshotRunTest : public OperatorTest {};

TEST_F(ScreenshotRunTest, WritesThePictureOfTheMainWindowWithAReading) {
    QTemporaryDir dir;
    const QString file = dir.filePath("main.png");
    QString errors;
    ASSERT_EQ(runPanel({"--screenshot", file}, &errors), 0) << errors.toStdString();
    const QImage image(file);
    ASSERT_FALSE(image.isNull());

    // The same window in this process, after the same reading.
    startPanel();
    op::click(panelHandle, PANEL_ACQUIRE);
    ASSERT_TRUE(popups().empty());
    EXPECT_EQ(image.size(), rxui::panelWindow(panelHandle)->size());
    // Not one colour: the panel was painted.
    const QRgb corner = image.pixel(0, 0);
    bool painted = false;
    for (int y = 0; y < image.height() && !painted; y += 7)
        for (int x = 0; x < image.width() && !painted; x += 7)
            painted = image.pixel(x, y) != corner;
    EXPECT_TRUE(painted);
}

TEST_F(ScreenshotRunTest, FailsForAFileItCannotWriteAndForWrongArguments) {
    QString errors;
    EXPECT_EQ(runPanel({"--screenshot", "/nonexistent/dir/main.png"}, &errors), 1);
    EXPECT_TRUE(errors.contains("cannot be written")) << errors.toStdString();
    EXPECT_EQ(runPanel({"--screenshot"}), 2);
    EXPECT_EQ(runPanel({"--bogus", "x"}), 2);
}
