// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ui_test_support.h"

namespace {

using namespace rxui_test;

class ResourceFiles : public UiTest {};

// The build copies the resource files beside the executables; the installed tree keeps them in
// <prefix>/share/rx4160 beside <prefix>/bin. Either is found from any working directory.
TEST_F(ResourceFiles, AreFoundBesideTheExecutableFromAnyWorkingDirectory) {
    const auto directories = rxui::resourceSearchDirectories();
    ASSERT_GE(directories.size(), 2u);
    const QString executable = QCoreApplication::applicationDirPath();
    EXPECT_EQ(QString::fromStdString(directories[0]), executable);
    EXPECT_EQ(QString::fromStdString(directories[1]),
              QDir::cleanPath(executable + "/../share/rx4160"));

    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    RegisterCallback("SelectResource", testControl);
    RegisterCallback("chooseRecent", testControl);
    const int panel = LoadPanel(0, "Initialize.uir", 1);
    QDir::setCurrent(before);
    EXPECT_GT(panel, 0) << GetUILErrorDetail();
    EXPECT_EQ(LoadPanel(0, "Absent.uir", 1), UIEFileNotFound);
    EXPECT_NE(std::string(GetUILErrorDetail()).find(executable.toStdString()), std::string::npos)
        << "the message says where it looked: " << GetUILErrorDetail();
}

}  // namespace
