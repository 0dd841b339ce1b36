// Main of the widget test executables: the shared test main's isolated home and offscreen
// platform, with the programs' application object. The real message boxes stay uninstalled,
// so a box a test did not expect is written to the error stream instead of waiting for a click.

#include "support/TestSandbox.h"
#include "vcl/widgets/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestSandbox sandbox;
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.KeepForEachTest();
    return RUN_ALL_TESTS();
}
