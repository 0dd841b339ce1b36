// The default player's picture on an X server the test starts: libmpv draws into the window id
// of a native widget, as the video window's panel gives it.

#include "playback/Mmcplayer.h"
#include "playback/PlaybackFixtures.h"

#include "support/ExternalTools.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Mean difference of the colour channels of two pictures of the same size, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

TEST(DefaultPlayerVideo, PictureShowsInTheHostsWindow)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForReadyRead(20000));
    qputenv("DISPLAY", ":" + server.readAllStandardOutput().trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    {
        int argc = 1;
        char name[] = "mmcplayer_video_tests";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        QWidget panel;
        panel.setAttribute(Qt::WA_NativeWindow);
        panel.setFixedSize(320, 240);
        panel.setStyleSheet(QStringLiteral("background: black"));
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

        TMMCPlayer player(nullptr, panel.winId(), {}, QStringLiteral("null"), QStringLiteral("x11"));
        const auto info = player.Open(Fixtures().mpg);
        ASSERT_TRUE(info->Opened) << info->ErrorMessage.toStdString();
        EXPECT_FALSE(info->AudioOnly);

        TempFolder folder;
        const QString firstFrame = folder.File(QStringLiteral("first.png"));
        ASSERT_EQ(RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                      Fixtures().mpg, QStringLiteral("-frames:v"), QStringLiteral("1"), firstFrame})
                      .exitCode,
                  0);
        const QImage expected = QImage(firstFrame).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), QSize(320, 240));

        // Opened paused, libmpv shows the first picture; a little later it is on the screen.
        double difference = 255;
        for (int attempt = 0; attempt < 50 && difference > 12; ++attempt) {
            QTest::qWait(100);
            const QImage shown = panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            if (shown.size() == expected.size())
                difference = MeanDifference(shown, expected);
        }
        EXPECT_LE(difference, 12);
        // The same judge tells the black panel from the picture.
        QImage black(expected.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        EXPECT_GT(MeanDifference(black, expected), 40);
    }
    server.kill();
    server.waitForFinished(10000);
}

} // namespace

int main(int argc, char** argv)
{
    TestSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
