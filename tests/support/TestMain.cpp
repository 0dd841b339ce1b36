// Main of every test executable: an isolated home, the offscreen platform, a Qt application
// object (a widget test links its own main with a QApplication instead).

#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestSandbox sandbox;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.KeepForEachTest();
    return RUN_ALL_TESTS();
}
