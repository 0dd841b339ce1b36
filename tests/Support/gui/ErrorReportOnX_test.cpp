// The report window on an X server of its own: the real capture gives a picture of the whole
// screen. ERROR_REPORT_SCREENSHOT names a file to keep the report's picture in for a look.

#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(ErrorReportOnX, TheRealCaptureGivesAPngOfTheScreensSize)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const TempFolder temp;
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(server.waitForReadyRead(GenerousWaitMs));
    const QString display = ":" + QString::fromLatin1(server.readAllStandardOutput()).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", temp.File("home"));
    env.insert("XDG_DATA_HOME", temp.File("data"));
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(ERROR_REPORT_DEMO), {});
    ASSERT_TRUE(demo.waitForStarted(GenerousWaitMs));

    // The report is written before the window shows, the picture last.
    const QString debug = temp.File("data/error_report_demo/Debug/");
    QImage picture;
    EXPECT_TRUE(WaitFor([&] {
        if (QFile::exists(debug + "ExcpText.txt"))
            picture = QImage(debug + "ExcpScreen.png");
        return !picture.isNull();
    }));
    if (const QByteArray keep = qgetenv("ERROR_REPORT_SCREENSHOT"); !keep.isEmpty())
        QFile::copy(debug + "ExcpScreen.png", QString::fromLocal8Bit(keep));
    EXPECT_EQ(picture.size(), QSize(1024, 768));
    EXPECT_TRUE(QFile::exists(debug + "ExcpScreen.bmp"));
    EXPECT_EQ(demo.state(), QProcess::Running); // the window waits for the user

    demo.kill();
    demo.waitForFinished(10000);
    server.kill();
    server.waitForFinished(10000);
}

} // namespace
