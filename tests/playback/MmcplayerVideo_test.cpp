// The default player's picture on an X server the test starts: libmpv draws into the window id
// of a native widget, as the video window's panel gives it.

#include "playback/Mmcplayer.h"
#include "playback/PlaybackFixtures.h"

#include "support/ExternalTools.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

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

bool g_haveX = false;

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

QImage FirstFrameOf(const QString& video)
{
    TempFolder folder;
    const QString firstFrame = folder.File(QStringLiteral("first.png"));
    EXPECT_EQ(RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), video,
                                                  QStringLiteral("-frames:v"), QStringLiteral("1"), firstFrame})
                  .exitCode,
              0);
    return QImage(firstFrame).convertToFormat(QImage::Format_RGB32);
}

// How far what the panel shows on the screen is from the picture, once it has settled.
double ShownDifference(QWidget& panel, const QImage& expected)
{
    double difference = 255;
    WaitFor([&] {
        const QImage shown = panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() == expected.size())
            difference = MeanDifference(shown, expected);
        return difference <= 12;
    });
    return difference;
}

struct PictureCase {
    const char* name;
    QString videoOutput; // empty: the back end's own choice
    bool shownAfterOpen; // the host window appears only once the file is open, as the video window does
};

class DefaultPlayerVideo : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DefaultPlayerVideo, PictureShowsInTheHostsWindow)
{
    if (!g_haveX)
        GTEST_SKIP() << "Xvfb is not installed";
    // A native child of a window, as the video window's panel is.
    QWidget window;
    QWidget panel(&window);
    panel.setAttribute(Qt::WA_NativeWindow);
    panel.setFixedSize(320, 240);
    panel.setStyleSheet(QStringLiteral("background: black"));
    window.setFixedSize(panel.size());
    const auto show = [&] {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, GenerousWaitMs));
    };
    if (!GetParam().shownAfterOpen)
        show();

    TMMCPlayer player(nullptr, panel.winId(), {}, QStringLiteral("null"), GetParam().videoOutput);
    const auto info = player.Open(Fixtures().mpg);
    ASSERT_TRUE(info->Opened) << info->ErrorMessage.toStdString();
    EXPECT_FALSE(info->AudioOnly);
    if (GetParam().shownAfterOpen) {
        // libmpv has made its picture window by now, in a host window that is not on the screen.
        QTest::qWait(1000);
        show();
    }

    const QImage expected = FirstFrameOf(Fixtures().mpg);
    ASSERT_EQ(expected.size(), QSize(320, 240));
    // Opened paused, libmpv shows the first picture; a little later it is on the screen.
    EXPECT_LE(ShownDifference(panel, expected), 12);
    // The same judge tells the black panel from the picture.
    QImage black(expected.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_GT(MeanDifference(black, expected), 40);
}

INSTANTIATE_TEST_SUITE_P(Outputs, DefaultPlayerVideo,
                         ::testing::Values(PictureCase{"X11HostShown", QStringLiteral("x11"), false},
                                           PictureCase{"OwnChoiceHostShownAfterOpen", QString(), true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv)
{
    TestSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.KeepForEachTest();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    QProcess server;
    if (!xvfb.isEmpty()) {
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("640x480x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        g_haveX = server.waitForReadyRead(GenerousWaitMs);
        qputenv("DISPLAY", ":" + server.readAllStandardOutput().trimmed());
    }
    int result = 0;
    if (g_haveX) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    } else {
        result = RUN_ALL_TESTS();
    }
    server.kill();
    server.waitForFinished(10000);
    return result;
}
