// The player's windows on an X server and window manager of the test's own: the picture in the
// video window, fitting, full screen driven by the pointer and the keyboard through xdotool, and
// where the windows stand, open their menus and go when dragged.

#include "PlayerTest.h"

#include "player/CommandPanel.h"
#include "player/InstanceChannel.h"
#include "Support/core/InstanceLock.h"
#include "player/Opzioni.h"
#include "player/Video.h"

#include "playback/Baseplayer.h"
#include "platform/desktop/HotKey.h"
#include "support/ExternalTools.h"
#include "support/OtherXClient.h"
#include "support/WaitFor.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>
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

    // The user store, also between two runs of the window.
    TIniFile UserStore() const { return TIniFile(UserFolder() + "Config/Grelvant/Pollwick.ini"); }

    // A window's place as a run before this one left it: position and, given, size.
    void StorePlace(const QString& section, const QRect& place)
    {
        QDir().mkpath(UserFolder() + "Config/Grelvant");
        TIniFile store = UserStore();
        store.WriteInteger(section, "Left", place.x());
        store.WriteInteger(section, "Top", place.y());
        if (place.isEmpty())
            return;
        store.WriteInteger(section, "Width", place.width());
        store.WriteInteger(section, "Height", place.height());
        store.WriteString(section, "NormPos",
                          QStringLiteral("%1,%2,%3,%4").arg(place.left()).arg(place.top()).arg(place.left() + place.width()).arg(place.top() + place.height()));
    }

    QRect StoredPlace(const QString& section) const
    {
        const TIniFile store = UserStore();
        return QRect(store.ReadInteger(section, "Left", -1), store.ReadInteger(section, "Top", -1),
                     store.ReadInteger(section, "Width", -1), store.ReadInteger(section, "Height", -1));
    }

    // Where the X server has the window, asked by another client.
    static QRect OnXServer(const QWidget& window)
    {
        return OtherXClient().PlaceOf(static_cast<xcb_window_t>(window.winId())).value_or(QRect());
    }

    static QStringList At(const QPoint& point) { return {"mousemove", QString::number(point.x()), QString::number(point.y())}; }

    static void ClickAt(const QPoint& point, int button = 1)
    {
        XDoTool(At(point) + QStringList{"click", QString::number(button)});
    }

    // A press at from, a move in two steps by offset, and the release.
    static void DragBy(const QPoint& from, const QPoint& offset)
    {
        XDoTool(At(from) + QStringList{"mousedown", "1"});
        XDoTool(At(from + offset / 2));
        XDoTool(At(from + offset) + QStringList{"mouseup", "1"});
    }

    // The main window with path playing in the shown video window.
    std::unique_ptr<TFormPollwick> ShowPlayingVideo(const QString& path)
    {
        auto window = ShowWindow({path});
        TFormVideo& form = *window->FormVideo;
        EXPECT_TRUE(WaitFor([&] { return form.isVisible(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
        EXPECT_TRUE(WaitFor([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
        return window;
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
    auto window = ShowPlayingVideo(video);
    TFormVideo& form = *window->FormVideo;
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

// Options confirmed while the video fills the screen replace the back end and hide the video
// window: full screen ends with it, and ESC belongs to the other programs again.
TEST_F(VideoOnX, EscAfterOptionsConfirmedInFullScreenReachesAnotherProgram)
{
    const ScopedFolderOverrides picture = ChosenVideoOutput();
    const QString video = MakeVideo();
    auto window = ShowPlayingVideo(video);
    TFormVideo& form = *window->FormVideo;
    QTest::mouseClick(form.BtnFullScreen, Qt::LeftButton);
    const QRect screen = form.screen()->geometry();
    ASSERT_TRUE(WaitFor([&] { return OnXServer(form) == screen; }));

    // The user clicks "Conferma" on the dialog once it is on the screen.
    bool confirmed = false;
    QTimer user;
    user.setInterval(100);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TFormOpzioni*>(top);
            if (confirmed || !dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                continue;
            confirmed = true;
            ClickAt(OnXServer(*dialog).topLeft() + dialog->BtnConferma->mapTo(dialog, dialog->BtnConferma->rect().center()));
        }
    });
    user.start();
    window->OpenOptions();
    user.stop();
    ASSERT_TRUE(confirmed);
    EXPECT_FALSE(window->FullScreen);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(window->FullScreenTimer->Enabled());
    EXPECT_FALSE(window->EscHotKey->Enabled());

    OtherXClient other;
    ASSERT_TRUE(other.ShowFocusedWindow());
    XDoTool({"key", "Escape"});
    EXPECT_TRUE(other.KeyReached(0xff1b));
    window->close();
}

// The command panel's Next leaves a full-screen video for a song; the next video opens at the
// normal place and size, which the store keeps.
TEST_F(VideoOnX, AfterFullScreenAndASongTheNextVideoOpensAtItsNormalPlace)
{
    const ScopedFolderOverrides picture = ChosenVideoOutput();
    const QString first = MakeVideo(QStringLiteral("one.mpg"));
    const QString song = MakeSongs(1, 20).value(0);
    const QString second = MakeVideo(QStringLiteral("two.mpg"));
    const QRect normal(60, 40, 400, 300);
    StorePlace("FormVideo", normal);
    auto window = ShowWindow({first});
    window->AddFile(song);
    window->AddFile(second);
    TFormVideo& form = *window->FormVideo;
    ASSERT_TRUE(WaitFor([&] { return form.isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
    EXPECT_TRUE(WaitFor([&] { return OnXServer(form) == normal; })) << "it opens where it was";
    ASSERT_TRUE(PlaysOn(*window, first));

    QTest::mouseClick(form.BtnFullScreen, Qt::LeftButton);
    const QRect screen = form.screen()->geometry();
    ASSERT_TRUE(WaitFor([&] { return OnXServer(form) == screen; }));
    TFormCommandPanel& panel = *window->FormCommandPanel;
    XDoTool(At({screen.center().x(), screen.bottom()}));
    ASSERT_TRUE(WaitFor([&] { return panel.isVisible(); }));
    ClickAt(panel.BtnNext->mapToGlobal(panel.BtnNext->rect().center()));
    ASSERT_TRUE(PlaysOn(*window, song));
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(window->FullScreen);
    EXPECT_EQ(StoredPlace("FormVideo"), normal);

    ClickAt(OnXServer(*window).topLeft() + window->ButtonNext->mapTo(window.get(), window->ButtonNext->rect().center()));
    ASSERT_TRUE(PlaysOn(*window, second));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, GenerousWaitMs));
    EXPECT_TRUE(WaitFor([&] { return OnXServer(form) == normal; })) << OnXServer(form).x() << "," << OnXServer(form).y()
                                                                     << " " << OnXServer(form).width() << "x"
                                                                     << OnXServer(form).height();
    EXPECT_TRUE(form.BarraTitolo->isVisible());
    window->close();
    EXPECT_EQ(StoredPlace("FormVideo"), normal);
}

// A main window restored at its stored place knows where it is: a right click opens the menu at
// the pointer, start after start (the window manager's placing races with the program's start).
TEST_F(VideoOnX, ARestoredWindowOpensItsMenuAtThePointerStartAfterStart)
{
    for (int start = 0; start < 8; ++start) {
        SCOPED_TRACE(start);
        // A place of its own for each start, so that no two clicks make a double click.
        const QPoint stored(300 + 12 * start, 200 + 9 * start);
        StorePlace("FormPollwick", QRect(stored, QSize()));
        auto window = ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
        ASSERT_TRUE(WaitFor([&] { return OnXServer(*window).topLeft() == stored; }));
        EXPECT_TRUE(WaitFor([&] { return window->pos() == stored; })) << window->x() << "," << window->y();
        const QPoint click = stored + window->PannelloInfo->mapTo(window.get(), QPoint(window->PannelloInfo->width() * 2 / 3, 4));
        ClickAt(click, 3);
        ASSERT_TRUE(WaitFor([&] { return window->ConfigMenu->Menu()->isVisible(); }));
        EXPECT_EQ(OnXServer(*window->ConfigMenu->Menu()).topLeft(), click);
        XDoTool({"key", "Escape"});
        ASSERT_TRUE(WaitFor([&] { return !window->ConfigMenu->Menu()->isVisible(); }));
        window->close();
    }
}

// Dragged by its own title bar, with a stored place and with a clean profile, the window moves
// by the pointer's movement; the tag panel leaves it where it is, and the store keeps that place.
TEST_F(VideoOnX, ADragByTheTitleBarMovesTheWindowByThePointersMovement)
{
    for (const bool restored : {true, false}) {
        SCOPED_TRACE(restored ? "restored" : "clean profile");
        QFile::remove(UserStore().FileName());
        if (restored)
            StorePlace("FormPollwick", QRect(QPoint(420, 260), QSize()));
        auto window = ShowWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
        QRect before;
        ASSERT_TRUE(WaitFor([&] { return (before = OnXServer(*window)).isValid() && window->pos() == before.topLeft(); }))
            << window->x() << "," << window->y();
        const QPoint moved = before.topLeft() - QPoint(20, 20);
        DragBy(before.topLeft() + QPoint(100, 8), QPoint(-20, -20));
        EXPECT_TRUE(WaitFor([&] { return OnXServer(*window).topLeft() == moved; }))
            << OnXServer(*window).x() << "," << OnXServer(*window).y();
        EXPECT_TRUE(WaitFor([&] { return window->pos() == moved; }));

        const int folded = window->height();
        ClickAt(moved + window->RollTags->mapTo(window.get(), window->RollTags->rect().center()));
        ASSERT_TRUE(WaitFor([&] { return OnXServer(*window).height() > folded; }));
        EXPECT_EQ(OnXServer(*window).topLeft(), moved);
        window->close();
        EXPECT_EQ(StoredPlace("FormPollwick").topLeft(), moved);
    }
}

// Near the screen's bottom edge, the opening tag panel would put the buttons below it: the window
// moves up by as much, and the panel's save button can be clicked.
TEST_F(VideoOnX, TheTagPanelOpeningAtTheBottomEdgeMovesTheWindowUp)
{
    auto window = ShowWindow();
    const QRect area = window->screen()->availableGeometry();
    window->close();
    window.reset();
    const QPoint low(200, area.bottom() + 1 - 160);
    StorePlace("FormPollwick", QRect(low, QSize()));
    window = ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
    ASSERT_TRUE(WaitFor([&] { return OnXServer(*window).topLeft() == low; }));
    const int folded = window->height();
    ClickAt(low + window->RollTags->mapTo(window.get(), window->RollTags->rect().center()));
    ASSERT_TRUE(WaitFor([&] { return OnXServer(*window).height() > folded; }));
    EXPECT_TRUE(WaitFor([&] { return OnXServer(*window).bottom() == area.bottom(); }))
        << OnXServer(*window).y() << "+" << OnXServer(*window).height();
    const QRect onScreen = OnXServer(*window);
    const QRect save(onScreen.topLeft() + window->BtnSaveTag->mapTo(window.get(), QPoint(0, 0)), window->BtnSaveTag->size());
    EXPECT_TRUE(area.contains(save));
    EXPECT_EQ(onScreen.x(), low.x());
    window->close();
}

// A video window closed on a larger screen (fitted to a 1080p video on 1600 by 1000) opens on
// this smaller one inside it: its close button, commands, position bar and grip can be reached,
// and the close button closes it.
TEST_F(VideoOnX, TheVideoPlaceFromALargerScreenOpensWithinThisOne)
{
    StorePlace("FormVideo", QRect(0, 31, 1600, 949));
    ASSERT_EQ(UserStore().ReadString("FormVideo", "NormPos", QString()), "0,31,1600,980");
    auto window = ShowPlayingVideo(MakeVideo());
    TFormVideo& form = *window->FormVideo;
    const QRect area = form.screen()->availableGeometry();
    ASSERT_TRUE(WaitFor([&] { return area.contains(OnXServer(form)); }))
        << OnXServer(form).x() << "," << OnXServer(form).y() << " " << OnXServer(form).width() << "x"
        << OnXServer(form).height();
    const QRect onScreen = OnXServer(form);
    const QWidget* const controls[] = {form.BtnClose, form.BtnPlay,           form.BtnStop,   form.BtnFullScreen,
                                       form.BtnVideoSize, form.PannelloPosizione, form.PnlResizer};
    for (const QWidget* control : controls) {
        ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
        const QRect place(onScreen.topLeft() + control->mapTo(&form, QPoint(0, 0)), control->size());
        EXPECT_TRUE(area.contains(place)) << control->objectName().toStdString();
    }
    ClickAt(onScreen.topLeft() + form.BtnClose->mapTo(&form, form.BtnClose->rect().center()));
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    EXPECT_TRUE(area.contains(StoredPlace("FormVideo"))) << "kept as it opened";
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
