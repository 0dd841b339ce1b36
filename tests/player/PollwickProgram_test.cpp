// The built program started a second time, as a user would, against a window of this process
// that holds the instance lock.

#include "PlayerTest.h"

#include "Support/core/InstanceLock.h"
#include "player/InstanceChannel.h"
#include "support/ExternalTools.h"
#include "support/ProcessEnd.h"
#include "support/SoundServer.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"
#include "vcl/core/IniFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTest>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class PollwickProgramTest : public PlayerTest {
protected:
    QString Program() const { return QStringLiteral(POLLWICK_PROGRAM); }
    // Starts executable from folder with this test's runtime folder, on the platform given.
    void StartIn(QProcess& process, const QString& executable, const QString& folder, const QStringList& arguments,
                 const QString& platform = QStringLiteral("offscreen"))
    {
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", temp.File("runtime"));
        environment.insert("QT_QPA_PLATFORM", platform);
        process.setProcessEnvironment(environment);
        process.start(executable, arguments);
    }

    // A window of this process that holds the instance lock, listens and plays first.
    std::unique_ptr<TFormPollwick> RunningWindow(const QString& first)
    {
        lock.emplace("Pollwick");
        EXPECT_TRUE(lock->Acquired());
        auto window = ShowWindow({first});
        EXPECT_TRUE(window->RegisterMessages("Pollwick"));
        EXPECT_TRUE(WaitFor([&] { return window->GetPlayer()->GetFileName() == first; }));
        return window;
    }

    std::optional<TInstanceLock> lock;

    // The program copied into the program folder this test made (its data beside it).
    QString CopiedProgram()
    {
        const QString program = temp.File("Pollwick/Pollwick");
        EXPECT_TRUE(QFile::copy(Program(), program));
        QFile::setPermissions(program, QFile::permissions(Program()));
        return program;
    }
};

// The id of a visible window of process pid whose name matches pattern; empty while none shows.
QString VisibleWindow(const QProcess& process, const QString& pattern)
{
    const QString pid = QString::number(process.processId());
    const QString ids =
        RunTool("xdotool", {"search", "--all", "--onlyvisible", "--pid", pid, "--name", pattern}).output.trimmed();
    return ids.section('\n', 0, 0);
}

// Where the X server has window id (no window manager: the window's own place).
QRect XGeometry(const QString& id)
{
    const QString text = RunTool("xdotool", {"getwindowgeometry", "--shell", id}).output;
    const auto value = [&](const char* name) {
        for (const QString& line : text.split('\n'))
            if (line.startsWith(QLatin1String(name) + '='))
                return line.section('=', 1).toInt();
        return -1;
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

TEST_F(PollwickProgramTest, ASecondStartHandsItsRelativeFileToTheRunningWindowAndEnds)
{
    const QStringList songs = MakeSongs(2, 3);
    auto window = RunningWindow(songs[0]);

    int result = -2;
    // The second copy blocks while it sends, so the window's loop answers from a thread.
    QProcess process;
    StartIn(process, Program(), temp.File("songs"), {"1.mp3"});
    ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
    result = process.exitCode();
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetFileName() == songs[1]; }));
    ASSERT_EQ(window->Playback.Playlist.Count(), 1);
    EXPECT_EQ(window->Playback.Playlist[0], songs[1]);

    process.start(Program(), {});
    ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitCode(), 0);
    QTest::qWait(200);
    ASSERT_EQ(window->Playback.Playlist.Count(), 1) << "an activation changes nothing";
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[1]);
}

TEST_F(PollwickProgramTest, AStartWithoutArgumentsReadsThePlaylistASecondWithAPlaylistReplacesIt)
{
    const QStringList songs = MakeSongs(3, 3);
    QDir().mkpath(UserFolder());
    QFile standing(UserFolder() + "Playlist.pvl");
    ASSERT_TRUE(standing.open(QIODevice::WriteOnly));
    standing.write((songs[0] + "\r\n" + songs[1] + "\r\n").toUtf8());
    standing.close();
    const TInstanceLock lock("Pollwick");
    ASSERT_TRUE(lock.Acquired());
    auto window = ShowWindow();
    ASSERT_TRUE(window->RegisterMessages("Pollwick"));
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList({songs[0], songs[1]}));
    QTest::qWait(300);
    EXPECT_NE(window->GetPlayer()->GetMode(), PlayerMode::Playing) << "nothing plays at a start without arguments";

    QFile list(temp.File("songs/LIST.PVL"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("2.mp3\r\n1.mp3\r\n");
    list.close();
    QProcess process;
    StartIn(process, Program(), temp.File("songs"), {"LIST.PVL"});
    ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return window->GetPlayer()->GetFileName() == songs[2]; }));
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), QStringList({songs[2], songs[1]}));
    QFile rewritten(UserFolder() + "Playlist.pvl");
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    EXPECT_EQ(rewritten.readAll(), (songs[2] + "\r\n" + songs[1] + "\r\n").toUtf8());
}

TEST_F(PollwickProgramTest, TheDesktopsEnqueueAppendsToTheRunningWindowWithoutTouchingPlayback)
{
    const QStringList songs = MakeSongs(2, 3);
    auto window = RunningWindow(songs[0]);

    QProcess process;
    StartIn(process, Program(), temp.File("songs"), {"--enqueue", "1.mp3"});
    ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
    EXPECT_EQ(process.exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return window->Playback.Playlist.Count() == 2; }));
    EXPECT_EQ(window->Playback.Playlist[1], songs[1]);
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[0]);
}

TEST_F(PollwickProgramTest, ASecondStartThatCannotHandItsFileOverSaysSoAndFails)
{
    // The lock is held, but nothing listens: the running copy lost its socket or hangs.
    const TInstanceLock lock("Pollwick");
    ASSERT_TRUE(lock.Acquired());
    for (const QStringList& arguments : {QStringList{"song.mp3"}, QStringList{}}) {
        QProcess process;
        StartIn(process, Program(), temp.Path(), arguments);
        ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_NE(process.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(errors.contains("did not answer")) << errors.toStdString();
        if (!arguments.isEmpty()) {
            EXPECT_TRUE(errors.contains("song.mp3")) << errors.toStdString();
        }
    }
}

// The playlist's length when the window first shows again, neither minimised nor hidden.
class ComesBack : public QObject {
public:
    explicit ComesBack(TFormPollwick& window) : m_window(window) { window.installEventFilter(this); }
    std::optional<int> entries;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool shown = event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange;
        if (shown && !entries && m_window.isVisible() && !m_window.isMinimized())
            entries = m_window.Playback.Playlist.Count();
        return false;
    }

private:
    TFormPollwick& m_window;
};

// A name with a line break cannot go into the line that hands it over: the second start fails
// and says why, and the running window is left alone, not brought back, its playlist kept.
TEST_F(PollwickProgramTest, AHandOverWithALineBreakFailsAndLeavesTheRunningWindowAlone)
{
    // Long enough that the first song still plays when the last round ends on a busy machine.
    const QStringList songs = MakeSongs(2, 60);
    auto window = RunningWindow(songs[0]);
    const QList<QStringList> refused = {{"two\nlines.mp3"}, {"--enqueue", "two\nlines.mp3"}, {"two\rlines.mp3"}};
    QStringList playlist = {songs[0]};
    for (const QStringList& arguments : refused) {
        const QString shown = QString(arguments.join(' ')).replace('\n', "\\n").replace('\r', "\\r");
        SCOPED_TRACE(shown.toStdString());
        // The last round's restore may still have window-system events queued: they come in
        // before the window is minimised again, or they would show it while the refused start runs.
        QCoreApplication::processEvents();
        window->ButtonMinimizeClick(window.get());
        ASSERT_TRUE(WaitFor([&] { return window->isMinimized() || !window->isVisible(); }));
        const ComesBack back(*window);

        QProcess process;
        StartIn(process, Program(), temp.File("songs"), arguments);
        ASSERT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), EXIT_FAILURE);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_TRUE(errors.contains("line break")) << errors.toStdString();
        EXPECT_TRUE(errors.contains(shown)) << errors.toStdString();
        EXPECT_FALSE(errors.contains("did not answer")) << errors.toStdString();

        // A hand-over that goes through brings the window back, after anything sent before it.
        ASSERT_TRUE(SendToRunningInstance("Pollwick", {"--enqueue", songs[1]}));
        playlist << songs[1];
        ASSERT_TRUE(WaitFor([&] { return window->Playback.Playlist.Count() == playlist.size(); }));
        ASSERT_TRUE(WaitFor([&] { return back.entries.has_value(); }));
        EXPECT_EQ(*back.entries, playlist.size()) << "brought back by the refused start";
    }
    EXPECT_EQ(window->Playback.Playlist.ToStringList(), playlist);
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[0]);
}

// The program on an X server of its own, its window moved as a user drags it, then ended by
// a signal: it closes as its close button closes it, so what only a close stores is stored.
TEST_F(PollwickProgramTest, EndedByASignalItStoresWhatAClosesStores)
{
    const XvfbServer display;
    if (!display.Started())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString program = CopiedProgram();
    const QStringList songs = MakeSongs(3, 1);
    const QString store = UserFolder() + "Config/Grelvant/Pollwick.ini";
    const int endSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int round = 0; round < 3; ++round) {
        const int signal = endSignals[round];
        SCOPED_TRACE(signal);
        const int left = 100 + 60 * round;
        QProcess player;
        StartIn(player, program, temp.Path(), {}, "xcb");
        QString id;
        ASSERT_TRUE(WaitFor([&] {
            id = RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Pollwick$"}).output.trimmed();
            return !id.isEmpty() && !id.contains('\n');
        }));
        ASSERT_EQ(RunTool("xdotool", {"windowmove", id, QString::number(left), "70"}).exitCode, 0);
        ASSERT_TRUE(WaitFor([&] {
            return RunTool("xdotool", {"getwindowgeometry", id}).output.contains(QString("Position: %1,70").arg(left));
        }));
        // Once a second start's file is in the standing playlist, the move has reached the program.
        QProcess second;
        StartIn(second, program, temp.Path(), {"--enqueue", songs[round]});
        ASSERT_TRUE(WaitFor([&] { return ReadFile(UserFolder() + "Playlist.pvl").contains(songs[round].toUtf8()); }));

        ::kill(pid_t(player.processId()), signal);
        ASSERT_TRUE(WaitFor([&] { return player.state() == QProcess::NotRunning; }));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        const TIniFile stored(store);
        EXPECT_EQ(stored.ReadString("FormPollwick", "Left", ""), QString::number(left));
        EXPECT_EQ(stored.ReadString("General", "Shuffle", ""), "False") << "Repeat and Shuffle are written at a close";
        EXPECT_FALSE(QFileInfo::exists(temp.File("runtime/Grelvant.Pollwick.socket")));
    }
}

// A display slow to answer holds the start before the program has any window: a signal then
// ends it as its close does once it is up, instead of ending it on the spot.
TEST_F(PollwickProgramTest, ASignalWhileTheStartWaitsForTheDisplayEndsItAsItsCloseDoes)
{
    XvfbServer display;
    if (!display.Started())
        GTEST_SKIP() << "Xvfb is not installed";
    const QString program = CopiedProgram();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        display.Freeze();
        QProcess player;
        StartIn(player, program, temp.Path(), {}, "xcb");
        ASSERT_TRUE(player.waitForStarted(GenerousWaitMs));
        const bool caught = WaitFor([&] { return CatchesSignal(player, signal); });
        ::kill(pid_t(player.processId()), signal);
        display.Thaw();
        EXPECT_TRUE(caught) << "not caught while the start waits for the display";
        EXPECT_TRUE(EndedAsACloseEnds(player));
    }
}

// A box of the start stands in the middle of the screen, and a signal then answers it, and
// every box after it, and ends the program: a scheme file that cannot be read and a playlist
// given that is no file (their boxes come while the main window is made), a player plug-in
// that cannot load (two boxes during the main window's first show).
TEST_F(PollwickProgramTest, SignalDuringAStartUpBoxEndsTheProgram)
{
    const XvfbServer display;
    if (!display.Started())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString program = CopiedProgram();
    const QString store = "Pollwick/User/Config/Grelvant/Pollwick.ini";
    const QString fifo = temp.File("fifo.pvl");
    const struct {
        const char* name;
        std::function<void()> prepare;
        QStringList arguments;
    } starts[] = {
        {"wrong scheme", [&] { temp.Write("Pollwick/User/CurrentColor.clr", "no scheme at all"); }, {}},
        {"refused playlist",
         [&] {
             QFile::remove(temp.File("Pollwick/User/CurrentColor.clr"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
         },
         {fifo}},
        {"broken plug-in",
         [&] {
             temp.Write("Pollwick/Players/Broken.so", "no library at all");
             temp.Write(store, "[General]\r\nPlayer=Broken\r\n");
         },
         {}},
    };
    for (const auto& start : starts) {
        start.prepare();
        for (const int signal : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(start.name) + ", signal " + std::to_string(signal));
            QProcess player;
            StartIn(player, program, temp.Path(), start.arguments, "xcb");
            QString box;
            ASSERT_TRUE(WaitFor([&] {
                box = VisibleWindow(player, "Error|Pollwick Audio Player");
                return !box.isEmpty();
            }));
            const QRect place = XGeometry(box);
            EXPECT_LE((place.center() - QPoint(512, 384)).manhattanLength(), 2)
                << "the box stands at " << place.x() << ',' << place.y();
            ::kill(pid_t(player.processId()), signal);
            EXPECT_TRUE(EndedAsACloseEnds(player));
        }
    }
}

// Under a file-size limit of nothing, with the limit's signal at its default as a shell leaves
// it, the single-instance lock cannot be written: the start says why in one box instead of
// being ended by the signal, and ends as a failure once the box is answered, by its OK or by a
// signal.
TEST_F(PollwickProgramTest, AStartUnderAFileSizeLimitSaysWhyAndEndsNormally)
{
    const XvfbServer display;
    if (!display.Started())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const struct {
        const char* name;
        std::function<void(QProcess&, const QString&)> answer;
    } answers[] = {
        {"OK",
         [&](QProcess&, const QString& box) {
             EXPECT_TRUE(display.XdoTool({"windowfocus", "--sync", box}));
             EXPECT_TRUE(display.XdoTool({"key", "Return"}));
         }},
        {"SIGTERM", [](QProcess& player, const QString&) { ::kill(pid_t(player.processId()), SIGTERM); }},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.name);
        QProcess player;
        player.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        StartIn(player, Program(), temp.Path(), {}, "xcb");
        QString box;
        ASSERT_TRUE(WaitFor([&] {
            box = VisibleWindow(player, "Error");
            return !box.isEmpty() || player.state() == QProcess::NotRunning;
        }));
        ASSERT_FALSE(box.isEmpty()) << "ended with status " << player.exitStatus() << ", code " << player.exitCode();
        answer.answer(player, box);
        ASSERT_TRUE(WaitFor([&] { return player.state() == QProcess::NotRunning; }));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), EXIT_FAILURE);
    }
}

// A signal while a large video loads, just after the window shows: the close waits for the load,
// and the program ends as a close ends it, never crashing on the component the close let go.
TEST_F(PollwickProgramTest, SignalDuringALoadEndsTheProgramAsACloseDoes)
{
    const XvfbServer display;
    if (!display.Started())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString program = CopiedProgram();
    const QString video = temp.File("large.mp4");
    const ToolRun made = RunTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                            "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libx264", "-preset",
                                            "ultrafast", "-pix_fmt", "yuv420p", video});
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    for (const int delayMs : {0, 100, 200, 300}) {
        SCOPED_TRACE(delayMs);
        QProcess player;
        StartIn(player, program, temp.Path(), {video}, "xcb");
        ASSERT_TRUE(WaitFor([&] { return !VisibleWindow(player, "^Pollwick$").isEmpty(); }));
        QThread::msleep(delayMs);
        ::kill(pid_t(player.processId()), SIGTERM);
        EXPECT_TRUE(EndedAsACloseEnds(player));
    }
}

// The program playing on the tests' own sound server, which then stops where it is, as a server
// stuck on a device: the program still takes a second start's file into its playlist, and a TERM
// ends it as its close ends it, settings written, within five seconds, libmpv left hanging.
TEST_F(PollwickProgramTest, TermEndsTheProgramOnAServerThatStopsAnswering)
{
    SoundServer server(temp.Path());
    ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
    const QString program = CopiedProgram();
    const QStringList songs = MakeSongs(2, 20);
    QProcess player;
    StartIn(player, program, temp.Path(), {songs[0]});
    ASSERT_TRUE(WaitFor([&] { return server.SinkInputs().size() == 1; }));
    server.Freeze();
    // Long enough for the volume timer to ask the output for its level.
    QTest::qWait(1500);
    QProcess second;
    StartIn(second, program, temp.Path(), {"--enqueue", songs[1]});
    ASSERT_TRUE(WaitFor([&] { return ReadFile(UserFolder() + "Playlist.pvl").contains(songs[1].toUtf8()); }));

    ::kill(pid_t(player.processId()), SIGTERM);
    QElapsedTimer ending;
    ending.start();
    EXPECT_TRUE(EndedAsACloseEnds(player));
    EXPECT_LT(ending.elapsed(), 5000);
    const TIniFile stored(UserFolder() + "Config/Grelvant/Pollwick.ini");
    EXPECT_EQ(stored.ReadString("General", "Shuffle", ""), "False") << "Repeat and Shuffle are written at a close";
}

TEST_F(PollwickProgramTest, ACopyUnderAnotherNameRunsOnItsOwn)
{
    const TInstanceLock lock("Pollwick");
    ASSERT_TRUE(lock.Acquired());
    QDir().mkpath(temp.File("other"));
    const QString renamed = temp.File("other/Pollwick2");
    ASSERT_TRUE(QFile::copy(Program(), renamed));
    // Not handed over: it runs, listening under its own name, instead of ending.
    QProcess process;
    StartIn(process, renamed, temp.File("other"), {});
    const QString ownSocket = temp.File("runtime/Grelvant.Pollwick2.socket");
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(ownSocket) || process.state() == QProcess::NotRunning; }));
    EXPECT_TRUE(QFileInfo::exists(ownSocket));
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

} // namespace
