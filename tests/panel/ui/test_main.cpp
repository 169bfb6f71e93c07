// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // The widgets are real; without a display they draw offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
