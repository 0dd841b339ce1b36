// The tray icon as a remote in a real tray and the global hot keys: an Xvfb of the test's
// own with trayer as the tray, the cursor, clicks and keys from xdotool.

#include "FakePlayer.h"
#include "PlayerTest.h"

#include "player/InstanceChannel.h"
#include "player/TrayQuadrant.h"
#include "player/Video.h"

#include "Support/core/Configurazione.h"

#include "support/TestSandbox.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <optional>

namespace {

XvfbServer* server = nullptr;
QProcess* tray = nullptr;
constexpr int kTrayWidth = 100;
constexpr int kTrayHeight = 24;

// trayer as a strip at the top right of the screen; the tray is there once it has taken the
// tray selection.
bool StartTray()
{
    tray->start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                           QString::number(kTrayWidth), "--height", QString::number(kTrayHeight)});
    return tray->waitForStarted(GenerousWaitMs) && WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
}

bool StopTray()
{
    // Qt asks to hear of the tray's end without sending the request: sent now, the tray's
    // end is heard of even before any window was shown.
    QGuiApplication::sync();
    tray->terminate();
    return tray->waitForFinished(GenerousWaitMs) && WaitFor([] { return !QSystemTrayIcon::isSystemTrayAvailable(); });
}

class TrayOnX : public PlayerTest {
protected:
    void SetUp() override
    {
        if (!server || !server->Started())
            GTEST_SKIP() << "Xvfb or trayer is not installed";
    }

    static void Xdo(const QStringList& arguments) { ASSERT_TRUE(server->XdoTool(arguments)); }

    // A double click on the tray icon, as the user brings the window back.
    static void DoubleClickTheIcon(const TCoolTrayIcon& icon)
    {
        Xdo(At(icon.IconRect().center()));
        Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    }

    // What both "Nascondi" entries of the menus offer: LabelHide's or LabelShow's caption.
    static void ExpectTrayMenusOffer(const TFormPollwick& window, const TLabel& command)
    {
        EXPECT_EQ(window.PopupTray1->Caption(), command.Caption());
        EXPECT_EQ(window.PopupNascondi->Caption(), command.Caption());
    }

    static QStringList At(const QPoint& point)
    {
        return {"mousemove", QString::number(point.x()), QString::number(point.y())};
    }

    // A scripted back end that plays the second of three entries.
    static FakePlayer* PlayTheSecondOfThree(TFormPollwick& window)
    {
        window.DestroyPlayer();
        auto fake = std::make_unique<FakePlayer>();
        FakePlayer* player = fake.get();
        window.Playback.SetPlayer(std::move(fake));
        for (int i = 0; i < 3; ++i) {
            const QString path = QStringLiteral("/songs/%1.mp3").arg(i);
            player->lengths[path] = 1000;
            window.Playback.Playlist.Add(path);
        }
        window.Playback.CurrentIndex = 1;
        window.PlayCurrent();
        return player;
    }

    // The icon has a size before the tray has taken it in; then it stands in trayer's strip at
    // the top right of the screen.
    static bool PlacedInTheTray(const TCoolTrayIcon& icon)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QRect(screen.right() + 1 - kTrayWidth, screen.top(), kTrayWidth, kTrayHeight).contains(icon.IconRect());
    }
};

TEST_F(TrayOnX, TheQuarterUnderTheCursorStepsBackAndADoubleClickOnlyRestores)
{
    auto window = ShowWindow();
    FakePlayer* player = PlayTheSecondOfThree(*window);
    ASSERT_TRUE(WaitFor([&] { return PlacedInTheTray(*window->CoolTrayIcon); })) << window->CoolTrayIcon->IconRect().x();
    const QRect icon = window->CoolTrayIcon->IconRect();

    Xdo(At(icon.bottomLeft() + QPoint(2, -2)));
    ASSERT_TRUE(WaitFor([&] { return window->CoolTrayIcon->IconIndex() == int(tiPrevious); }));
    Xdo({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return window->Playback.CurrentIndex == 0; }));
    EXPECT_EQ(player->calls.last(), "Play /songs/0.mp3");
    Xdo(At(icon.topLeft() + QPoint(-30, 40)));
    ASSERT_TRUE(WaitFor([&] { return window->CoolTrayIcon->IconIndex() == int(tiPlain); }));

    window->ButtonMinimizeClick(window.get());
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    // A double click on the stop quarter brings the window back and stops nothing.
    Xdo(At(icon.topLeft() + QPoint(2, 2)));
    ASSERT_TRUE(WaitFor([&] { return window->CoolTrayIcon->IconIndex() == int(tiStop); }));
    Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_EQ(player->mode, PlayerMode::Playing);
    EXPECT_EQ(window->Playback.CurrentIndex, 0);
}

// The window goes to the tray and comes back again and again, with quick and with slower double
// clicks on the Next quarter of the remote, each followed at once by the next minimise: every
// double click brings it back and none steps the playlist.
TEST_F(TrayOnX, EveryDoubleClickBringsTheWindowBackAndDoesNothingElse)
{
    auto window = ShowWindow();
    FakePlayer* player = PlayTheSecondOfThree(*window);
    ASSERT_TRUE(WaitFor([&] { return PlacedInTheTray(*window->CoolTrayIcon); }));
    const QRect icon = window->CoolTrayIcon->IconRect();
    Xdo(At(icon.bottomRight() - QPoint(2, 2)));
    ASSERT_TRUE(WaitFor([&] { return window->CoolTrayIcon->IconIndex() == int(tiNext); }));

    const int folded = window->height();
    const QPoint placed = window->pos();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        window->ButtonMinimizeClick(window.get());
        ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
        const QString delay = QString::number(round % 2 == 0 ? 20 : 250);
        Xdo({"click", "--repeat", "2", "--delay", delay, "1"});
        ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
        // The window manager may report the unfolded size it mapped after the fold has been
        // asked for; the fold is the state the window settles in.
        EXPECT_TRUE(WaitFor([&] { return window->height() == folded; }))
            << "the tag panel the minimise opened folds again, not " << window->height();
        EXPECT_TRUE(WaitFor([&] { return window->pos() == placed; })) << "back where it was";
    }
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Playback.CurrentIndex, 1);
    EXPECT_EQ(player->calls.filter("Play").size(), 1) << player->calls.join(", ").toStdString();
}

// A second start without a file hands an empty line over: the window comes back from the tray.
TEST_F(TrayOnX, ASecondStartBringsTheWindowBackFromTheTray)
{
    auto window = ShowWindow();
    ASSERT_TRUE(window->RegisterMessages(QStringLiteral("Pollwick")));
    ASSERT_TRUE(WaitFor([&] { return PlacedInTheTray(*window->CoolTrayIcon); }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        window->ButtonMinimizeClick(window.get());
        ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
        ASSERT_TRUE(SendToRunningInstance(QStringLiteral("Pollwick"), {}));
        ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
        ExpectTrayMenusOffer(*window, *window->LabelHide);
    }
}

// With the window hidden during videos, a window the user sent to the tray stays there through
// every audio track and video until the user brings it back: sent with "_" while shown, and with
// the tray menu's entry while a video hides it.
TEST_F(TrayOnX, AWindowSentToTheTrayStaysThereWhileHidingDuringVideo)
{
    auto window = ShowWindow();
    window->Settings.HideOnVideo = true;
    ASSERT_TRUE(WaitFor([&] { return PlacedInTheTray(*window->CoolTrayIcon); }));
    const auto playAudioAndVideo = [&] {
        for (const bool audioOnly : {true, false, true}) {
            window->ShowOpenedFile(audioOnly);
            QApplication::processEvents();
            EXPECT_FALSE(window->isVisible()) << (audioOnly ? "audio" : "video");
        }
        EXPECT_FALSE(window->FormVideo->isVisible());
        ExpectTrayMenusOffer(*window, *window->LabelShow);
    };

    QTest::mouseClick(window->ButtonMinimize, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    playAudioAndVideo();
    DoubleClickTheIcon(*window->CoolTrayIcon);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
    ExpectTrayMenusOffer(*window, *window->LabelHide);

    window->ShowOpenedFile(false);
    ASSERT_FALSE(window->isVisible()) << "hidden for the video";
    window->PopupTray1->trigger();
    ASSERT_TRUE(WaitFor([&] { return window->FormVideo->isMinimized() || !window->FormVideo->isVisible(); }));
    playAudioAndVideo();
    DoubleClickTheIcon(*window->CoolTrayIcon);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
    ExpectTrayMenusOffer(*window, *window->LabelHide);
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_FALSE(window->FormVideo->isVisible()) << "the video window closed while minimised stays closed";
}

TEST_F(TrayOnX, ThePlayHotKeyWorksWhateverHasTheFocusAlsoWithNumLock)
{
    auto window = ShowWindow();
    window->DestroyPlayer();
    auto fake = std::make_unique<FakePlayer>();
    FakePlayer* player = fake.get();
    window->Playback.SetPlayer(std::move(fake));
    player->lengths["/songs/0.mp3"] = 1000;
    window->Playback.Playlist.Add("/songs/0.mp3");
    GetUserConfig()->WriteString("HotKeys", "Play", "Ctrl+Alt+P");
    window->LoadSettings();
    window->showMinimized();

    Xdo({"key", "ctrl+alt+p"});
    ASSERT_TRUE(WaitFor([&] { return player->mode == PlayerMode::Playing; }));
    Xdo({"key", "ctrl+alt+p"});
    ASSERT_TRUE(WaitFor([&] { return player->mode == PlayerMode::Paused; }));
    Xdo({"key", "Num_Lock", "ctrl+alt+p", "Num_Lock"});
    ASSERT_TRUE(WaitFor([&] { return player->mode == PlayerMode::Playing; }));
}

TEST_F(TrayOnX, CurrentShowsTheBalloon)
{
    auto window = ShowWindow();
    ASSERT_TRUE(WaitFor([&] { return window->CoolTrayIcon->IconRect().isValid(); }));
    window->PopupAttuale->trigger();
    ASSERT_TRUE(WaitFor([] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](QWidget* widget) {
            return widget->inherits("QBalloonTip") && widget->isVisible();
        });
    }));
}

// A tray that starts after the player (a panel starting after the programs of a session)
// takes the icon in; until then a minimise leaves the window on the task bar, and after it the
// window goes to the tray.
TEST_F(TrayOnX, TheIconAppearsWhenTheTrayStartsAfterThePlayer)
{
    ASSERT_TRUE(StopTray());
    struct TrayBack {
        ~TrayBack() { EXPECT_TRUE(tray->state() == QProcess::Running || StartTray()); }
    } trayBack;
    auto window = ShowWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
    window->ButtonMinimizeClick(window.get());
    ASSERT_TRUE(WaitFor([&] { return window->isMinimized(); }));
    EXPECT_TRUE(window->isVisible()) << "no tray to hide it in";
    window->CoolTrayIconDblClick(window->CoolTrayIcon);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));

    ASSERT_TRUE(StartTray());
    ASSERT_TRUE(WaitFor([&] { return PlacedInTheTray(*window->CoolTrayIcon); }))
        << "the icon stands at " << window->CoolTrayIcon->IconRect().x();
    window->ButtonMinimizeClick(window.get());
    ASSERT_TRUE(WaitFor([&] { return !window->isVisible(); }));
    DoubleClickTheIcon(*window->CoolTrayIcon);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible() && !window->isMinimized(); }));
}

} // namespace

// An X server with openbox as its window manager and trayer as its tray, then the programs'
// application object on it.
int main(int argc, char** argv)
{
    TestSandbox sandbox;
    std::optional<XvfbServer> display;
    std::optional<QProcess> manager;
    std::optional<QProcess> trayProcess;
    if (!QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        display.emplace();
        if (display->Started()) {
            // Where openbox is missing the tests run without a window manager.
            if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
                manager.emplace();
                manager->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
                manager->waitForStarted(GenerousWaitMs);
                WaitFor([&] { return display->XdoTool({QStringLiteral("get_num_desktops")}); });
            }
            trayProcess.emplace();
            tray = &*trayProcess;
            server = &*display;
        }
    }
    qputenv("QT_QPA_PLATFORM", display && display->Started() ? "xcb" : "offscreen");
    TApplication app(argc, argv);
    if (tray)
        StartTray();
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.KeepForEachTest();
    const int result = RUN_ALL_TESTS();
    for (std::optional<QProcess>* process : {&trayProcess, &manager}) {
        if (*process) {
            (*process)->terminate();
            (*process)->waitForFinished(3000);
        }
    }
    return result;
}
