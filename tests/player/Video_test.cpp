/*
 * Checks the video window that the main window opens for a file with a picture: when it appears
 * and hides, its button tooltips, the bounds it stores under FormVideo, full screen with the
 * command panel and the ESC hot key, the resize grip, the close button, and the recorders opened
 * by the record button and its menu entry. The fixture makes short test videos with the external
 * ffmpeg tool. It also opens the main window on one and waits until the video window is visible
 * and the player reports Playing.
 */
#include "PlayerTest.h"

#include "player/CommandPanel.h"
#include "player/Recording.h"
#include "player/Video.h"

#include "Support/core/Configurazione.h"
#include "Support/gui/FormPlacement.h"
#include "platform/desktop/HotKey.h"
#include "playback/Baseplayer.h"
#include "support/ExternalTools.h"
#include "support/WaitFor.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"

#include <QCursor>
#include <QDir>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>

namespace {

class VideoTest : public PlayerTest {
protected:
    // Two seconds of ffmpeg's test picture, 320 by 240, in the container of the suffix.
    QString MakeVideo(const QString& suffix)
    {
        // The videos subfolder must exist before ffmpeg can write into it, and mkpath also
        // succeeds when it already exists.
        QDir().mkpath(temp.File("videos"));
        const QString path = temp.File("videos/test." + suffix);
        // -y lets ffmpeg overwrite an earlier file of the same suffix, and testsrc at 25 frames
        // per second for 2 seconds gives 50 frames of 320 by 240.
        const ToolRun run = RunTool(QStringLiteral("ffmpeg"),
                                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                     QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25:duration=2"),
                                     QStringLiteral("-y"), path});
        // A failed run is recorded with ffmpeg's error text, but the path is returned anyway and
        // the test keeps running.
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return path;
    }

    // The main window playing path, with the video window up.
    std::unique_ptr<TFormPollwick> PlayVideo(const QString& path)
    {
        auto window = ShowWindow({path});
        // Both waits are expectations rather than assertions, so the window is returned even when
        // the video never shows or plays.
        EXPECT_TRUE(WaitFor([&] { return window->FormVideo->isVisible(); }));
        EXPECT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
        return window;
    }
};

TEST_F(VideoTest, AVideoShowsItsWindowAndAnMp3AfterwardsHidesIt)
{
    const QStringList songs = MakeSongs(1, 3);
    for (const QString& suffix : {QStringLiteral("avi"), QStringLiteral("mpg")}) {
        const QString video = MakeVideo(suffix);
        // The window is built directly so that HideOnVideo is already set when show() starts the
        // video.
        auto window = std::make_unique<TFormPollwick>(QStringList{video});
        window->Settings.HideOnVideo = true;
        window->show();
        ASSERT_TRUE(WaitFor([&] { return window->FormVideo->isVisible(); })) << suffix.toStdString();
        EXPECT_FALSE(window->isVisible()) << "hidden by HideOnVideo";
        EXPECT_TRUE(window->FormVideo->Panel->isVisible());
        EXPECT_TRUE(window->FormVideo->BtnPlay->isVisible());
        EXPECT_TRUE(window->FormVideo->Posizione->isVisible());
        EXPECT_EQ(window->FormVideo->BarraTitolo->Caption(), QStringLiteral("Video"));
        EXPECT_TRUE(window->GetPlayer()->HasVideo());

        // The mp3 is appended to the list, so Next moves from the video to an audio track, which
        // must hide the video window, bring back the main window and write NormPos.
        window->AddFile(songs[0]);
        QTest::mouseClick(window->FormVideo->BtnNext, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !window->FormVideo->isVisible(); }));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(GetUserConfig()->ReadString("FormVideo", "NormPos", QString()).isEmpty());
        window->close();
    }
}

TEST_F(VideoTest, EveryButtonTellsWhatItDoesInTheProgramsLanguage)
{
    auto window = ShowWindow();
    TFormVideo* video = window->FormVideo;
    video->show();
    const std::pair<TFlatButton*, const char*> buttons[] = {
        {video->BtnPlay, "Plays the current track"},
        {video->BtnPrev, "Goes to the previous track"},
        {video->BtnNext, "Goes to the next track"},
        {video->BtnPause, "Pauses playback"},
        {video->BtnStop, "Stops playback"},
        {video->BtnFullScreen, "Turns full screen on or off"},
        {video->BtnVideoSize, "Fits the window to the video's size"},
    };
    for (const auto& [button, hint] : buttons) {
        ASSERT_TRUE(button->isVisible());
        // Sending a ToolTip help event straight to the button shows its tooltip without waiting
        // for a hover, and the point 2,2 lies inside the button.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &help);
        EXPECT_TRUE(QToolTip::isVisible()) << hint;
        EXPECT_EQ(QToolTip::text(), hint);
        // The tooltip is hidden between buttons so that each check sees only its own button's
        // text.
        QToolTip::hideText();
    }
    video->close();
}

TEST_F(VideoTest, TheStoredNormalBoundsGiveTheWindowsSize)
{
    auto window = std::make_unique<TFormPollwick>(QStringList{});
    // NormPos is left,top,right,bottom, so 740-100 gives a width of 640 and 530-50 a height of
    // 480. The value is written after the main window was built and is read when the video window
    // is shown.
    GetUserConfig()->WriteString("FormVideo", "NormPos", "100,50,740,530");
    window->FormVideo->show();
    EXPECT_EQ(window->FormVideo->size(), QSize(640, 480));
    window->FormVideo->close();
    // Hiding stores the bounds back as left,top,right,bottom.
    const QStringList stored = GetUserConfig()->ReadString("FormVideo", "NormPos", QString()).split(',');
    ASSERT_EQ(stored.size(), 4);
    // Only width and height are compared, so the stored left and top may differ from the values
    // written.
    EXPECT_EQ(stored[2].toInt() - stored[0].toInt(), 640);
    EXPECT_EQ(stored[3].toInt() - stored[1].toInt(), 480);
}

// Runs of the program that never show a video leave the video window's stored place alone: the
// next video opens where the last one was.
TEST_F(VideoTest, AStoredPlaceSurvivesRunsWithNoFileAndWithAudioOnly)
{
    const QString song = MakeSongs(1, 3).value(0);
    const QString video = MakeVideo(QStringLiteral("mpg"));
    const QRect place(100, 50, 640, 480);
    // The place is written in both forms, Left/Top/Width/Height and NormPos, and both describe one
    // rectangle: 100+640=740 and 50+480=530.
    QDir().mkpath(UserFolder() + "Config/Grelvant");
    TIniFile store(UserFolder() + "Config/Grelvant/Pollwick.ini");
    store.WriteInteger("FormVideo", "Left", place.x());
    store.WriteInteger("FormVideo", "Top", place.y());
    store.WriteInteger("FormVideo", "Width", place.width());
    store.WriteInteger("FormVideo", "Height", place.height());
    store.WriteString("FormVideo", "NormPos", "100,50,740,530");
    // Reads both forms back after each run, and SCOPED_TRACE labels any failure with the run's
    // name.
    const auto expectStored = [&](const char* run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(store.ReadString("FormVideo", "NormPos", QString()), "100,50,740,530");
        EXPECT_EQ(QRect(store.ReadInteger("FormVideo", "Left", -1), store.ReadInteger("FormVideo", "Top", -1),
                        store.ReadInteger("FormVideo", "Width", -1), store.ReadInteger("FormVideo", "Height", -1)),
                  place);
    };

    ShowWindow()->close();
    expectStored("no file");
    {
        auto window = ShowWindow({song});
        ASSERT_TRUE(PlaysOn(*window, song));
        window->close();
    }
    expectStored("audio only");

    auto window = PlayVideo(video);
    // The video opens at the stored place. Because the window is not moved, closing it must write
    // back the same values.
    EXPECT_EQ(window->FormVideo->geometry(), place);
    window->close();
    expectStored("the video's own run");
}

TEST_F(VideoTest, FittingGivesThePictureItsOwnSizeInsideTheFrame)
{
    auto window = PlayVideo(MakeVideo(QStringLiteral("avi")));
    ASSERT_EQ(window->GetPlayer()->GetVideoWidth(), 320);
    // The frame is made larger than the 320 by 240 picture so that fitting has to shrink the panel
    // to the picture's own size.
    window->FormVideo->resize(700, 600);
    QTest::mouseClick(window->FormVideo->BtnVideoSize, Qt::LeftButton);
    EXPECT_EQ(window->FormVideo->Panel->size(), QSize(320, 240));
    window->close();
}

TEST_F(VideoTest, FullScreenShowsThePanelInTheBottomBandAndEscLeaves)
{
    auto window = PlayVideo(MakeVideo(QStringLiteral("mpg")));
    TFormVideo& video = *window->FormVideo;
    TFormCommandPanel& panel = *window->FormCommandPanel;
    QTest::mouseClick(video.BtnFullScreen, Qt::LeftButton);
    ASSERT_TRUE(window->FullScreen);
    EXPECT_TRUE(video.isFullScreen());
    // In full screen the title bar and button panel are hidden, and the timer starts watching the
    // cursor.
    EXPECT_FALSE(video.BarraTitolo->isVisible());
    EXPECT_FALSE(video.PnlPulsanti->isVisible());
    EXPECT_TRUE(window->FullScreenTimer->Enabled());

    const QRect screen = video.screen()->geometry();
    QCursor::setPos(screen.center().x(), screen.bottom());
    // The timer's slot is called directly, so the test does not wait for the timer to fire.
    window->FullScreenTimerTimer(window.get());
    ASSERT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.BtnPause->isVisible());
    // The panel is centred along the bottom edge. With a 1920 wide screen and a 400 wide panel,
    // its left edge is at 760.
    EXPECT_EQ(panel.mapToGlobal(QPoint(0, 0)),
              QPoint(screen.left() + (screen.width() - panel.width()) / 2, screen.top() + screen.height() - panel.height()));
    // A cursor 10 pixels above the panel's band hides the panel on the next tick.
    QCursor::setPos(screen.center().x(), screen.bottom() - panel.height() - 10);
    window->FullScreenTimerTimer(window.get());
    EXPECT_FALSE(panel.isVisible());

    QCursor::setPos(screen.center().x(), screen.bottom());
    window->FullScreenTimerTimer(window.get());
    ASSERT_TRUE(panel.isVisible());
    // Pausing from the panel hides the panel but keeps full screen.
    QTest::mouseClick(panel.BtnPause, Qt::LeftButton);
    EXPECT_TRUE(window->Playback.Paused);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(window->FullScreen);
    EXPECT_TRUE(video.isFullScreen());

    // Esc restores the title bar and buttons and stops the timer.
    QTest::keyClick(&video, Qt::Key_Escape);
    EXPECT_FALSE(window->FullScreen);
    EXPECT_FALSE(video.isFullScreen());
    EXPECT_TRUE(video.BarraTitolo->isVisible());
    EXPECT_TRUE(video.PnlPulsanti->isVisible());
    EXPECT_FALSE(window->FullScreenTimer->Enabled());
    window->close();
}

TEST_F(VideoTest, TheEscHotKeyIsOnOnlyInFullScreenAndLeavesIt)
{
    auto window = PlayVideo(MakeVideo(QStringLiteral("mpg")));
    QTest::mouseClick(window->FormVideo->BtnFullScreen, Qt::LeftButton);
    ASSERT_TRUE(window->FullScreen);
    ASSERT_NE(window->EscHotKey, nullptr);
    EXPECT_TRUE(window->EscHotKey->Enabled());
    // The hot key handler is called directly with the ESC key object. Leaving full screen turns
    // that key off, so the second call does nothing.
    window->PlayerHotKey(window->EscHotKey);
    EXPECT_FALSE(window->FullScreen);
    EXPECT_FALSE(window->EscHotKey->Enabled());
    window->PlayerHotKey(window->EscHotKey);
    EXPECT_FALSE(window->FullScreen) << "ESC outside full screen does nothing";
    window->close();
}

TEST_F(VideoTest, FullScreenNeedsAVideo)
{
    const QStringList songs = MakeSongs(1, 3);
    auto window = ShowWindow({songs[0]});
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
    // With only audio playing the toggle is refused, and the timer stays off.
    window->ToggleFullScreen();
    EXPECT_FALSE(window->FullScreen);
    EXPECT_FALSE(window->FullScreenTimer->Enabled());
}

TEST_F(VideoTest, TheGripResizesAndResumesOnlyAPlayThatWentOn)
{
    auto window = PlayVideo(MakeVideo(QStringLiteral("avi")));
    TFormVideo& video = *window->FormVideo;
    TBasePlayer& player = *window->GetPlayer();
    const QSize before = video.size();
    // Pressing the grip pauses a playing video for the whole drag.
    QTest::mousePress(video.PnlResizer, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(player.GetMode(), PlayerMode::Paused);
    // The move keeps the left button held and lies 30 right and 20 below the press point, so the
    // window grows by exactly 30 by 20.
    QMouseEvent move(QEvent::MouseMove, QPointF(32, 22), video.PnlResizer->mapToGlobal(QPointF(32, 22)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(video.PnlResizer, &move);
    EXPECT_EQ(video.size(), before + QSize(30, 20));
    // Releasing resumes only because the press itself paused the play.
    QTest::mouseRelease(video.PnlResizer, Qt::LeftButton, {}, QPoint(32, 22));
    EXPECT_EQ(player.GetMode(), PlayerMode::Playing);

    // When the user paused first, pressing and releasing the grip leaves the play paused and
    // Playback.Paused still set.
    QTest::mouseClick(video.BtnPause, Qt::LeftButton);
    ASSERT_EQ(player.GetMode(), PlayerMode::Paused);
    QTest::mousePress(video.PnlResizer, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(video.PnlResizer, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(player.GetMode(), PlayerMode::Paused);
    EXPECT_TRUE(window->Playback.Paused);
    window->close();
}

TEST_F(VideoTest, ClosingTheVideoWindowStopsAndShowsTheMainWindow)
{
    auto window = PlayVideo(MakeVideo(QStringLiteral("avi")));
    // The main window is hidden by hand, so the test can see the close button bring it back.
    window->Settings.HideOnVideo = true;
    window->hide();
    QTest::mouseClick(window->FormVideo->BtnClose, Qt::LeftButton);
    EXPECT_FALSE(window->FormVideo->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->GetPlayer()->GetMode(), PlayerMode::Playing);
    window->close();
}

TEST_F(VideoTest, TheRecordButtonAndItsMenuEntryOpenARecorderEach)
{
    auto window = ShowWindow();
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    window->PopupRegistratore->trigger();
    QList<TFormRecording*> recorders;
    // Only visible top-level recorders are counted. There must be two with different names, so the
    // second one was not a reuse of the first.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* recorder = qobject_cast<TFormRecording*>(top); recorder && recorder->isVisible())
            recorders.append(recorder);
    }
    ASSERT_EQ(recorders.size(), 2);
    EXPECT_NE(recorders[0]->Name(), recorders[1]->Name());
    for (TFormRecording* recorder : recorders)
        recorder->close();
}

} // namespace
