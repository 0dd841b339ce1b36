// The tray icon as a remote in a real tray and the global hot keys: an Xvfb of the test's
// own with trayer as the tray, the cursor, clicks and keys from xdotool.

#include "FakePlayer.h"
#include "PlayerTest.h"

#include "player/TrayQuadrant.h"

#include "Support/core/Configurazione.h"

#include "support/TestSandbox.h"
#include "support/XvfbServer.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Menus.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <optional>

namespace {

XvfbServer* server = nullptr;

class TrayOnX : public PlayerTest {
protected:
    void SetUp() override
    {
        if (!server || !server->Started())
            GTEST_SKIP() << "Xvfb or trayer is not installed";
    }

    static void Xdo(const QStringList& arguments) { ASSERT_TRUE(server->XdoTool(arguments)); }

    static QStringList At(const QPoint& point)
    {
        return {"mousemove", QString::number(point.x()), QString::number(point.y())};
    }
};

TEST_F(TrayOnX, TheQuarterUnderTheCursorStepsBackAndADoubleClickOnlyRestores)
{
    auto window = ShowWindow();
    window->DestroyPlayer();
    auto fake = std::make_unique<FakePlayer>();
    FakePlayer* player = fake.get();
    window->Playback.SetPlayer(std::move(fake));
    for (int i = 0; i < 3; ++i) {
        const QString path = QStringLiteral("/songs/%1.mp3").arg(i);
        player->lengths[path] = 1000;
        window->Playback.Playlist.Add(path);
    }
    window->Playback.CurrentIndex = 1;
    window->PlayCurrent();
    QTRY_VERIFY_WITH_TIMEOUT(window->CoolTrayIcon->IconRect().isValid(), 10000);
    const QRect icon = window->CoolTrayIcon->IconRect();

    Xdo(At(icon.bottomLeft() + QPoint(2, -2)));
    QTRY_COMPARE_WITH_TIMEOUT(window->CoolTrayIcon->IconIndex(), int(tiPrevious), 3000);
    Xdo({"click", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(window->Playback.CurrentIndex, 0, 3000);
    EXPECT_EQ(player->calls.last(), "Play /songs/0.mp3");
    Xdo(At(icon.topLeft() + QPoint(-30, 40)));
    QTRY_COMPARE_WITH_TIMEOUT(window->CoolTrayIcon->IconIndex(), int(tiPlain), 3000);

    window->ButtonMinimizeClick(window.get());
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 3000);
    // A double click on the stop quarter brings the window back and stops nothing.
    Xdo(At(icon.topLeft() + QPoint(2, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(window->CoolTrayIcon->IconIndex(), int(tiStop), 3000);
    Xdo({"click", "--repeat", "2", "--delay", "60", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && !window->isMinimized(), 3000);
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_EQ(player->mode, PlayerMode::Playing);
    EXPECT_EQ(window->Playback.CurrentIndex, 0);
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
    QTRY_COMPARE_WITH_TIMEOUT(player->mode, PlayerMode::Playing, 3000);
    Xdo({"key", "ctrl+alt+p"});
    QTRY_COMPARE_WITH_TIMEOUT(player->mode, PlayerMode::Paused, 3000);
    Xdo({"key", "Num_Lock", "ctrl+alt+p", "Num_Lock"});
    QTRY_COMPARE_WITH_TIMEOUT(player->mode, PlayerMode::Playing, 3000);
}

TEST_F(TrayOnX, CurrentShowsTheBalloon)
{
    auto window = ShowWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window->CoolTrayIcon->IconRect().isValid(), 10000);
    window->PopupAttuale->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(QApplication::topLevelWidgets().begin(),
                                         QApplication::topLevelWidgets().end(),
                                         [](QWidget* widget) {
                                             return widget->inherits("QBalloonTip") && widget->isVisible();
                                         }),
                             3000);
}

} // namespace

// An X server with trayer as its tray, then the programs' application object on it.
int main(int argc, char** argv)
{
    TestSandbox sandbox;
    std::optional<XvfbServer> display;
    std::optional<QProcess> tray;
    if (!QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        display.emplace();
        if (display->Started()) {
            tray.emplace();
            tray->start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                                    "--width", "100", "--height", "24"});
            tray->waitForStarted(5000);
            QThread::msleep(800); // trayer takes the tray selection
            server = &*display;
        }
    }
    qputenv("QT_QPA_PLATFORM", display && display->Started() ? "xcb" : "offscreen");
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (tray) {
        tray->terminate();
        tray->waitForFinished(3000);
    }
    return result;
}
