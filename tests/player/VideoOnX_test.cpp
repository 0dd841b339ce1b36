// The video window on an X server and window manager of the test's own: the picture in the
// window, fitting, and full screen driven by the pointer and the keyboard through xdotool.

#include "PlayerTest.h"

#include "player/CommandPanel.h"
#include "player/InstanceChannel.h"
#include "Support/core/InstanceLock.h"
#include "player/Video.h"

#include "playback/Baseplayer.h"
#include "support/ExternalTools.h"
#include "support/WaitFor.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <map>
#include <set>

namespace {

bool g_haveX = false;
bool g_managerReady = false;
QString g_managerOutput;

void XDoTool(const QStringList& arguments)
{
    EXPECT_EQ(RunTool(QStringLiteral("xdotool"), arguments).exitCode, 0) << arguments.join(' ').toStdString();
}

// The saturated colours (each channel near 0 or near 255, not black or white) that cover at
// least 2% of the image: the bars of ffmpeg's test pattern.
std::set<QRgb> BarColoursIn(const QImage& image)
{
    const auto level = [](int channel) { return channel > 200 ? 255 : channel < 55 ? 0 : -1; };
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int r = level(colour.red()), g = level(colour.green()), b = level(colour.blue());
            if (r < 0 || g < 0 || b < 0 || (r == g && g == b))
                continue;
            ++counts[qRgb(r, g, b)];
        }
    std::set<QRgb> bars;
    for (const auto& [colour, count] : counts)
        if (count * 50 >= image.width() * image.height())
            bars.insert(colour);
    return bars;
}

class VideoOnX : public PlayerTest {
protected:
    void SetUp() override
    {
        if (!g_haveX)
            GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
        ASSERT_TRUE(g_managerReady) << "openbox did not take the screen: " << g_managerOutput.toStdString();
    }

    // Long enough to play on through the whole test; the container follows the name.
    QString MakeVideo(const QString& name = QStringLiteral("test.mpg"))
    {
        QDir().mkpath(temp.File("videos"));
        const QString path = temp.File("videos/" + name);
        EXPECT_EQ(RunTool(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=20"),
                           QStringLiteral("-y"), path})
                      .exitCode,
                  0);
        return path;
    }

    // The part of the screen the video window's picture panel covers.
    static QImage PanelOnScreen(const TFormVideo& form)
    {
        const QPoint topLeft = form.Panel->mapToGlobal(QPoint(0, 0));
        return form.screen()->grabWindow(0, topLeft.x(), topLeft.y(), form.Panel->width(), form.Panel->height()).toImage();
    }

    // The video plays with its test pattern inside the shown video window.
    static void ExpectPictureInTheWindow(TFormPollwick& window, const QString& path)
    {
        SCOPED_TRACE(path.toStdString());
        TFormVideo& form = *window.FormVideo;
        ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
        EXPECT_TRUE(PlaysOn(window, path));
        EXPECT_TRUE(WaitFor([&] { return BarColoursIn(PanelOnScreen(form)).size() >= 5; }))
            << BarColoursIn(PanelOnScreen(form)).size();
    }

    // The program's own choice of video output, as a user gets it.
    ScopedFolderOverrides ChosenVideoOutput()
    {
        FolderOverrides chosen = GetFolderOverrides();
        chosen.videoOutput.clear();
        return ScopedFolderOverrides(chosen);
    }
};

// Audio then video, video then video, video then audio, and a video handed by a second start
// to a player that plays audio: the window that libmpv draws into outlives each change.
TEST_F(VideoOnX, EverySequenceOfAudioAndVideoShowsThePictureInTheWindow)
{
    const ScopedFolderOverrides picture = ChosenVideoOutput();
    const QString song = MakeSongs(1, 20).value(0);
    const QString mpg = MakeVideo(QStringLiteral("one.mpg"));
    const QString avi = MakeVideo(QStringLiteral("two.avi"));
    auto window = ShowWindow({song});
    ASSERT_TRUE(window->RegisterMessages(QStringLiteral("Pollwick")));
    ASSERT_TRUE(PlaysOn(*window, song));
    EXPECT_FALSE(window->FormVideo->isVisible());

    const auto handOver = [&](const QString& path) {
        ASSERT_TRUE(SendToRunningInstance(QStringLiteral("Pollwick"), {path}));
    };
    handOver(mpg);
    ExpectPictureInTheWindow(*window, mpg);
    handOver(avi);
    ExpectPictureInTheWindow(*window, avi);
    handOver(song);
    EXPECT_TRUE(PlaysOn(*window, song));
    EXPECT_TRUE(WaitFor([&] { return !window->FormVideo->isVisible(); }));
    // The same once more through the playlist: audio, then Next to a video.
    window->AddFile(mpg);
    QTest::mouseClick(window->ButtonNext, Qt::LeftButton);
    SCOPED_TRACE("Next");
    ExpectPictureInTheWindow(*window, mpg);
    window->close();
}

TEST_F(VideoOnX, ClosingTheVideoWindowMidVideoLeavesTheNextFileFreeToPlay)
{
    const ScopedFolderOverrides picture = ChosenVideoOutput();
    const QString video = MakeVideo();
    const QString song = MakeSongs(1, 20).value(0);
    auto window = ShowWindow({video});
    ExpectPictureInTheWindow(*window, video);
    QTest::mouseClick(window->FormVideo->BtnClose, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !window->FormVideo->isVisible(); }));

    // A second start hands the MP3 over; the window's own timers run while it loads.
    bool handled = false;
    bool timerFiredDuringLoad = false;
    QTimer::singleShot(0, window.get(), [&] { timerFiredDuringLoad = !handled; });
    window->AppEventsMessage({kAddTrackMessage, song});
    handled = true;
    EXPECT_TRUE(timerFiredDuringLoad);
    EXPECT_TRUE(PlaysOn(*window, song));
    EXPECT_EQ(window->Durata->Caption(), TPlaybackController::FormatTime(window->GetPlayer()->GetLength()));
    EXPECT_EQ(window->LabelExtension->Caption(), "(mpeg layer III)");

    // The video again: its picture is back in the window.
    window->AppEventsMessage({kAddTrackMessage, video});
    ExpectPictureInTheWindow(*window, video);
    window->close();
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget& window) { window.installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shows += event->type() == QEvent::Show ? 1 : 0;
        return false;
    }
};

// "Hide the main window during video" holds for a video that a second start hands over, and a
// second start without a file brings the video window forward, not the hidden main window.
TEST_F(VideoOnX, AVideoFromASecondStartKeepsTheMainWindowHiddenWhenSoSet)
{
    const QString song = MakeSongs(1, 20).value(0);
    const QString video = MakeVideo();
    const TInstanceLock lock(QStringLiteral("Pollwick"));
    ASSERT_TRUE(lock.Acquired());
    auto window = ShowWindow({song});
    window->Settings.HideOnVideo = true;
    ASSERT_TRUE(window->RegisterMessages(QStringLiteral("Pollwick")));
    ASSERT_TRUE(PlaysOn(*window, song));
    const auto secondStart = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.File(QStringLiteral("runtime")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(POLLWICK_PROGRAM), arguments);
        ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(process.exitCode(), 0);
    };

    const ShowCounter mainWindow(*window);
    secondStart({video});
    ASSERT_TRUE(PlaysOn(*window, video));
    EXPECT_TRUE(window->FormVideo->isVisible());
    EXPECT_FALSE(window->isVisible());
    secondStart({});
    // The song handed over last brings the main window back; until then it was never shown.
    secondStart({song});
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->FormVideo->isVisible(); }));
    EXPECT_EQ(mainWindow.shows, 1);
    window->close();
}

TEST_F(VideoOnX, ThePanelFitsThePictureAndFullScreenIsDrivenByThePointerAndEsc)
{
    const ScopedFolderOverrides picture = ChosenVideoOutput();
    const QString video = MakeVideo();
    auto window = ShowWindow({video});
    TFormVideo& form = *window->FormVideo;
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
    // Fitted, the panel takes the picture's own size.
    QTest::mouseClick(form.BtnVideoSize, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return form.Panel->size() == QSize(320, 240); })) << form.Panel->width();
    // The test pattern's colour bars are on the screen inside the panel, not in a window of its own.
    const auto panelOnScreen = [&] { return PanelOnScreen(form); };
    EXPECT_TRUE(WaitFor([&] { return BarColoursIn(panelOnScreen()).size() >= 5; }))
        << BarColoursIn(panelOnScreen()).size();

    QTest::mouseClick(form.BtnFullScreen, Qt::LeftButton);
    const QRect screen = form.screen()->geometry();
    ASSERT_TRUE(WaitFor([&] { return form.geometry() == screen; }));
    TFormCommandPanel& panel = *window->FormCommandPanel;
    XDoTool({QStringLiteral("mousemove"), QString::number(screen.center().x()), QString::number(screen.bottom())});
    ASSERT_TRUE(WaitFor([&] { return panel.isVisible(); }));
    EXPECT_EQ(panel.mapToGlobal(QPoint(0, 0)).y(), screen.bottom() + 1 - panel.height());
    XDoTool({QStringLiteral("mousemove"), QString::number(screen.center().x()), QString::number(screen.center().y())});
    ASSERT_TRUE(WaitFor([&] { return !panel.isVisible(); }));

    XDoTool({QStringLiteral("mousemove"), QString::number(screen.center().x()), QString::number(screen.bottom())});
    ASSERT_TRUE(WaitFor([&] { return panel.isVisible(); }));
    const QPoint pause = panel.BtnPause->mapToGlobal(panel.BtnPause->rect().center());
    XDoTool({QStringLiteral("mousemove"), QString::number(pause.x()), QString::number(pause.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_TRUE(WaitFor([&] { return window->Playback.Paused; }));
    EXPECT_TRUE(window->FullScreen);
    EXPECT_EQ(form.geometry(), screen);

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, GenerousWaitMs));
    XDoTool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(WaitFor([&] { return !window->FullScreen; }));
    EXPECT_TRUE(WaitFor([&] { return form.geometry() != screen && form.BarraTitolo->isVisible(); }));
    window->close();
}

} // namespace

int main(int argc, char** argv)
{
    TestSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.KeepForEachTest();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    g_haveX = !xvfb.isEmpty() && !openbox.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    QProcess server;
    QProcess manager;
    if (g_haveX) {
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            // Without it the server resets when its last client leaves: an early
                            // probe leaving before the manager connects takes the manager down.
                            QStringLiteral("-noreset")});
        g_haveX = server.waitForReadyRead(GenerousWaitMs);
        qputenv("DISPLAY", ":" + server.readAllStandardOutput().trimmed());
        qputenv("QT_QPA_PLATFORM", g_haveX ? "xcb" : "offscreen");
    }
    if (g_haveX) {
        manager.start(openbox, {QStringLiteral("--sm-disable")});
        // The manager has taken the screen once it answers for its desktops.
        g_managerReady = manager.waitForStarted() && WaitFor([] {
            return RunTool(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")}).exitCode == 0;
        });
        if (!g_managerReady)
            g_managerOutput = QString::fromLocal8Bit(manager.readAll() + manager.readAllStandardError());
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    for (QProcess* process : {&manager, &server}) {
        process->kill();
        process->waitForFinished(10000);
    }
    return result;
}
