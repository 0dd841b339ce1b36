// The program itself: one copy per executable file name, and what it shows on a screen.

#include "RipperTest.h"

#include "Support/core/InstanceLock.h"
#include "support/CdImageMaker.h"
#include "support/ExternalTools.h"
#include "support/ProcessEnd.h"
#include "support/WaitFor.h"
#include "support/XvfbServer.h"
#include "support/cddb/CddbTestServer.h"
#include "vcl/core/IniFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <cstdlib>
#include <optional>

namespace {

using namespace std::chrono_literals;

// A copy of the built program folder in a temporary folder, run with its own home, data and
// runtime folders.
class KestrunProcessTest : public ::testing::Test {
protected:
    TempFolder temp;

    KestrunProcessTest()
    {
        CopyFolder(QStringLiteral(KESTRUN_PROGRAM_DIR), temp.File("prog"));
        for (const char* folder : {"home", "data", "runtime"})
            QDir().mkpath(temp.File(folder));
        QFile::setPermissions(temp.File("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(temp.File("prog/Kestrun"), QFile::permissions(QStringLiteral(KESTRUN_PROGRAM_DIR "/Kestrun")));
    }

    QProcessEnvironment Environment(const QString& platform) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", temp.File("home"));
        env.insert("XDG_DATA_HOME", temp.File("data"));
        env.insert("XDG_RUNTIME_DIR", temp.File("runtime"));
        env.insert("QT_QPA_PLATFORM", platform);
        return env;
    }

    // A user store that looks discs up at the given server and does not read titles on
    // arrival, and a start preset that rips in the given format into music/.
    void WriteOneClickSettings(const QString& cddbAddress, const QString& format, bool deleteWav = false) const
    {
        QDir().mkpath(temp.File("data/Kestrun/Config/Grelvant"));
        TIniFile userStore(temp.File("data/Kestrun/Config/Grelvant/Sorvell.ini"));
        userStore.WriteString("CDDB", "ServerAddr", cddbAddress);
        userStore.WriteString("Events", "LetturaTitoliInserimento", "False");
        const QString startPreset = temp.File("data/Kestrun/Default.cmb");
        TIniFile preset(startPreset);
        preset.WriteString(startPreset, "Formato", format);
        preset.WriteString(startPreset, "Directory", temp.File("music"));
        if (deleteWav)
            preset.WriteString(startPreset, "DeleteWav", "True");
    }

    // Starts the program copied under fileName; the caller ends it. childSetup runs in the
    // program's process before the program does.
    std::unique_ptr<QProcess> Start(const QString& fileName, const QProcessEnvironment& env,
                                    const QStringList& arguments = {}, const std::function<void()>& childSetup = {})
    {
        if (fileName != "Kestrun")
            QFile::copy(temp.File("prog/Kestrun"), temp.File("prog/" + fileName));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (childSetup)
            process->setChildProcessModifier(childSetup);
        process->start(temp.File("prog/" + fileName), arguments);
        EXPECT_TRUE(process->waitForStarted(GenerousWaitMs));
        return process;
    }

    // Waits until the program holds its single-instance lock.
    bool WaitForLock(const QString& fileName) const
    {
        // An empty lock file is one its owner has made but not yet written itself into: killed
        // then, it would leave a lock that looks held.
        return WaitFor([&] { return QFileInfo(temp.File("runtime/Grelvant." + fileName)).size() > 0; });
    }

    static void Stop(QProcess& process)
    {
        process.kill();
        process.waitForFinished(10000);
    }

    // The one-click rip from the menu bar: the first item of the first menu.
    static bool ClickOneClickRip(const XvfbServer& server)
    {
        return server.XdoTool({"search", "--sync", "--onlyvisible", "--class", "Kestrun", "mousemove", "--window", "%1",
                               "20", "10", "click", "1"})
            && server.XdoTool({"key", "--delay", "100", "Down", "Return"});
    }

    // Waits until process shows a window whose name matches pattern.
    static bool WaitForWindow(const XvfbServer& server, const QProcess& process, const QString& pattern)
    {
        return WaitFor([&] {
            return server.XdoTool(
                {"search", "--all", "--onlyvisible", "--pid", QString::number(process.processId()), "--name", pattern});
        });
    }
};

// The desktop's AutoRun setting as GLib's own tool reads it: the program inherits this test's
// configuration folder and keyfile back end.
QString AutoRunNever()
{
    return RunTool(QStringLiteral("gsettings"), {"get", "org.gnome.desktop.media-handling", "autorun-never"})
        .output.trimmed();
}

void SetAutoRunNever(const char* value)
{
    ASSERT_EQ(RunTool(QStringLiteral("gsettings"), {"set", "org.gnome.desktop.media-handling", "autorun-never", value})
                  .exitCode,
              0);
}

class KestrunAutoRunTest : public KestrunProcessTest {
protected:
    void SetUp() override
    {
        if (AutoRunNever().isEmpty())
            GTEST_SKIP() << "the desktop's media-handling settings are not installed";
    }

    // Starts the program and waits until it holds its lock (it hears signals from then on) and
    // AutoRun is off.
    std::unique_ptr<QProcess> StartSwitchingAutoRunOff(const QProcessEnvironment& env,
                                                       const QStringList& arguments = {})
    {
        auto program = Start("Kestrun", env, arguments);
        // The lock file names its holder first; one left by a killed copy names another.
        const QByteArray holder = QByteArray::number(program->processId());
        EXPECT_TRUE(WaitFor([&] { return ReadFile(temp.File("runtime/Grelvant.Kestrun")).split('\n').value(0) == holder; }));
        EXPECT_TRUE(WaitFor([&] { return AutoRunNever() == "true"; }));
        return program;
    }

    // What the program keeps of the user's AutoRun while it runs.
    QString KeptAutoRun() const
    {
        return TIniFile(temp.File("data/Kestrun/Config/Grelvant/Sorvell.ini"))
            .ReadString(QStringLiteral("CdEvents"), QStringLiteral("SavedAutoRun"), QStringLiteral("none"));
    }
};

} // namespace

TEST_F(KestrunAutoRunTest, EndedByASignalItPutsTheUsersAutoRunBack)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        SetAutoRunNever("false");
        const auto program = StartSwitchingAutoRunOff(Environment("offscreen"));
        EXPECT_EQ(KeptAutoRun(), "True");
        ::kill(pid_t(program->processId()), signal);
        ASSERT_TRUE(program->waitForFinished(GenerousWaitMs));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << "ended as a close ends it";
        EXPECT_EQ(AutoRunNever(), "false");
        EXPECT_EQ(KeptAutoRun(), "") << "nothing kept once it is back";
    }
}

// A language that has no file: its box shows while the window shows, before the program's loop
// runs. A signal then answers the box and ends the program, AutoRun put back.
TEST_F(KestrunAutoRunTest, SignalDuringTheStartsLanguageBoxEndsTheProgramAndPutsAutoRunBack)
{
    const XvfbServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        SetAutoRunNever("false");
        const auto program = StartSwitchingAutoRunOff(Environment("xcb"), {"Nessuna"});
        ASSERT_TRUE(WaitForWindow(server, *program, "Error"));
        ::kill(pid_t(program->processId()), signal);
        EXPECT_TRUE(EndedAsACloseEnds(*program));
        EXPECT_EQ(AutoRunNever(), "false");
    }
}

TEST_F(KestrunAutoRunTest, AStartAfterACrashTakesTheKeptValueForTheUsers)
{
    SetAutoRunNever("false");
    {
        const auto crashed = StartSwitchingAutoRunOff(Environment("offscreen"));
        Stop(*crashed);
    }
    ASSERT_EQ(AutoRunNever(), "true") << "a crash puts nothing back";
    EXPECT_EQ(KeptAutoRun(), "True");

    const auto next = StartSwitchingAutoRunOff(Environment("offscreen"));
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(GenerousWaitMs));
    EXPECT_EQ(AutoRunNever(), "false") << "the user's value, not the crashed run's";

    // A user who had AutoRun off keeps it off.
    SetAutoRunNever("true");
    const auto again = StartSwitchingAutoRunOff(Environment("offscreen"));
    EXPECT_TRUE(WaitFor([&] { return KeptAutoRun() == "False"; }));
    again->terminate();
    ASSERT_TRUE(again->waitForFinished(GenerousWaitMs));
    EXPECT_EQ(AutoRunNever(), "true");
}

TEST_F(KestrunAutoRunTest, TheEndOfTheXServerPutsTheUsersAutoRunBack)
{
    SetAutoRunNever("false");
    std::optional<XvfbServer> display(std::in_place);
    if (!display->Started())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcessEnvironment env = Environment("xcb");
    env.insert("DISPLAY", display->Display());
    const auto program = StartSwitchingAutoRunOff(env);
    // Its window is up, so the program runs its event loop: an end of the display during its
    // start is left to the value it keeps.
    ASSERT_TRUE(WaitFor([&] { return display->XdoTool({"search", "--onlyvisible", "--name", "^Sorvell$"}); }));
    display.reset();
    ASSERT_TRUE(program->waitForFinished(GenerousWaitMs));
    EXPECT_EQ(AutoRunNever(), "false");
}

TEST_F(KestrunProcessTest, SecondCopyEndsAtOnceAndACopyUnderAnotherNameRuns)
{
    const auto first = Start("Kestrun", Environment("offscreen"));
    ASSERT_TRUE(WaitForLock("Kestrun"));

    const auto second = Start("Kestrun", Environment("offscreen"));
    ASSERT_TRUE(second->waitForFinished(GenerousWaitMs)) << "a second copy must end by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    const auto other = Start("Kestrun2", Environment("offscreen"));
    EXPECT_TRUE(WaitForLock("Kestrun2"));
    EXPECT_FALSE(other->waitForFinished(1000));
    EXPECT_EQ(other->state(), QProcess::Running);
    Stop(*other);
    Stop(*first);
}

TEST_F(KestrunProcessTest, ALockLeftByAnEndedCopyDoesNotStopTheNextStart)
{
    {
        const auto first = Start("Kestrun", Environment("offscreen"));
        ASSERT_TRUE(WaitForLock("Kestrun"));
        Stop(*first);
    }
    const auto next = Start("Kestrun", Environment("offscreen"));
    EXPECT_FALSE(next->waitForFinished(2000));
    EXPECT_EQ(next->state(), QProcess::Running);
    Stop(*next);
}

// On an X server of its own, the window shows its tool bar pictures and the green led of
// "No processing". KESTRUN_SCREENSHOT names a file to keep the picture in for a look.
TEST_F(KestrunProcessTest, WindowOnAnXServerShowsToolBarPicturesAndTheGreenLed)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(server.waitForReadyRead(GenerousWaitMs));
    const QString display = ":" + QString::fromLatin1(server.readAllStandardOutput()).trimmed();

    const CdImage image = WriteCdImage(temp.Path(), {{.sectors = 1500}, {.sectors = 1500}, {.sectors = 900}});
    // No lookup at start: this machine reaches no CDDB server.
    QDir().mkpath(temp.File("data/Kestrun/Config/Grelvant"));
    TIniFile userStore(temp.File("data/Kestrun/Config/Grelvant/Sorvell.ini"));
    userStore.WriteString(QStringLiteral("Events"), QStringLiteral("LetturaTitoliInserimento"), QStringLiteral("False"));
    QProcessEnvironment env = Environment("xcb");
    env.insert("DISPLAY", display);
    env.insert("KESTRUN_CD_IMAGES", image.cueFile);
    const auto program = Start("Kestrun", env);

    QProcess grab;
    QProcessEnvironment grabEnv = env;
    grab.setProcessEnvironment(grabEnv);
    const QString picture = temp.File("screen.png");
    bool ledSeen = false;
    QImage screen;
    for (const QDeadlineTimer deadline(GenerousWaitMs); !ledSeen && !deadline.hasExpired();) {
        QThread::msleep(500);
        grab.start(QStringLiteral(SCREEN_GRAB), {picture});
        grab.waitForFinished(GenerousWaitMs);
        screen = QImage(picture).convertToFormat(QImage::Format_RGB32);
        // The led's own green, drawn by tools/draw_kestrun_pics.py.
        for (int y = 0; y < screen.height() && !ledSeen; ++y) {
            for (int x = 0; x < screen.width() && !ledSeen; ++x)
                ledSeen = screen.pixel(x, y) == qRgb(30, 200, 60);
        }
    }
    if (const QByteArray keep = qgetenv("KESTRUN_SCREENSHOT"); !keep.isEmpty())
        QFile::copy(picture, QString::fromLocal8Bit(keep));
    EXPECT_TRUE(ledSeen);
    // The tool bar's pictures are the only coloured things near the top; its texts are grey.
    int top = 0; // the window's first row on the black screen
    while (top < screen.height() && screen.scanLine(top)[screen.width() / 2 * 4 + 1] == 0)
        ++top;
    int coloured = 0;
    for (int y = top; y < top + 70 && y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            coloured += c.hsvSaturation() > 60 && c.value() > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(coloured, 100);
    Stop(*program);
    server.kill();
    server.waitForFinished(10000);
}

// A disc image whose data file, or whose cue sheet, is a FIFO that nobody writes to is refused
// like a missing file: the window still comes up.
TEST_F(KestrunProcessTest, ImagesThatNameAFifoDoNotKeepTheWindowFromComingUp)
{
    const XvfbServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is not installed";
    const CdImage image = WriteCdImage(temp.Path(), {{.sectors = 150}});
    const QString fifoCue = temp.File("fifo.cue");
    for (const QString& fifo : {image.binFile, fifoCue}) {
        QFile::remove(fifo);
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
    }
    QProcessEnvironment env = Environment("xcb");
    env.insert("DISPLAY", server.Display());
    env.insert("KESTRUN_CD_IMAGES", image.cueFile + ':' + fifoCue);
    const auto program = Start("Kestrun", env);
    const QString pid = QString::number(program->processId());
    EXPECT_TRUE(WaitFor([&] { return server.XdoTool({"search", "--onlyvisible", "--pid", pid}); }));
    Stop(*program);
}

// Killed while it encodes, the program leaves no file under a name the user would take for a
// track; the next rip into that folder takes the first names and sweeps what the kill left.
TEST_F(KestrunProcessTest, AKillDuringTheEncodingLeavesNoFinalNameAndTheNextRipSweepsWhatItLeft)
{
    const XvfbServer server;
    if (!server.Started() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    CddbTestServer cddb;
    ASSERT_TRUE(cddb.start());
    // Any disc of one track matches it.
    cddb.addEntry({"rock", "0a0b0c01", "The Artist / The Album", 1,
                   {"DISCID=0a0b0c01", "DTITLE=The Artist / The Album", "DYEAR=2001", "DGENRE=Rock", "TTITLE0=One",
                    "EXTD=", "PLAYORDER="}});
    // Four minutes: its encoding lasts long enough to be met.
    const CdImage image = WriteCdImage(temp.Path(), {{.sectors = 18000}});
    WriteOneClickSettings(cddb.address(), "Mp3 (CD->Wav->Mp3)", true);
    QProcessEnvironment env = Environment("xcb");
    env.insert("KESTRUN_CD_IMAGES", image.cueFile);
    const QString album = temp.File("music/The Artist - The Album");
    const auto files = [&album](QDir::Filters filters) { return QDir(album).entryList(filters, QDir::Name); };
    const QDir::Filters visible = QDir::Files;
    const QDir::Filters all = QDir::Files | QDir::Hidden;

    const auto killed = Start("Kestrun", env);
    ASSERT_TRUE(ClickOneClickRip(server));
    // The WAV complete and the MP3 begun: two temporaries.
    ASSERT_TRUE(WaitFor([&] { return files(all).size() >= 2; }, 2 * GenerousWaitMs)) << "the encoding never began";
    killed->kill();
    killed->waitForFinished(GenerousWaitMs);
    EXPECT_TRUE(files(visible).isEmpty()) << files(visible).join(", ").toStdString();
    // Left a while ago, as the next rip finds it.
    for (const QString& name : files(all)) {
        QFile file(album + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }

    const auto next = Start("Kestrun", env);
    ASSERT_TRUE(ClickOneClickRip(server));
    EXPECT_TRUE(WaitFor([&] { return files(all) == QStringList{"1. One.mp3"}; }, 2 * GenerousWaitMs))
        << files(all).join(", ").toStdString();
    Stop(*next);
}

// A display slow to answer holds the start before the program has any window: a signal then
// ends it as its close does once it is up, instead of ending it on the spot.
TEST_F(KestrunProcessTest, ASignalWhileTheStartWaitsForTheDisplayEndsItAsItsCloseDoes)
{
    XvfbServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is not installed";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        server.Freeze();
        const auto program = Start("Kestrun", Environment("xcb"));
        ASSERT_GT(program->processId(), 0);
        const bool caught = WaitFor([&] { return CatchesSignal(*program, signal); });
        ::kill(pid_t(program->processId()), signal);
        server.Thaw();
        EXPECT_TRUE(caught) << "not caught while the start waits for the display";
        EXPECT_TRUE(EndedAsACloseEnds(*program));
    }
}

// Under a file-size limit of nothing, with the limit's signal at its default as a shell leaves
// it, the single-instance lock cannot be written: the start says why in its one box instead of
// being ended by the signal, and a signal then answers the box and ends the program normally.
TEST_F(KestrunProcessTest, AStartUnderAFileSizeLimitSaysWhyAndEndsNormally)
{
    const XvfbServer server;
    if (!server.Started())
        GTEST_SKIP() << "Xvfb is not installed";
    const auto noRoom = [] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const auto program = Start("Kestrun", Environment("xcb"), {}, noRoom);
    ASSERT_TRUE(WaitForWindow(server, *program, "Error")) << "ended with status " << program->exitStatus();
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(GenerousWaitMs));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), EXIT_FAILURE);
    EXPECT_FALSE(QFile::exists(temp.File("runtime/Grelvant.Kestrun")));
}

// A run that fails on a full disk shows its box, and the worker waits for it; a signal then
// answers the box, ends the run as Cancel ends it (nothing left in the album's folder) and then
// the program.
TEST_F(KestrunProcessTest, SignalDuringARunsFailureBoxEndsTheRunAndTheProgram)
{
    const XvfbServer server;
    if (!server.Started() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    CddbTestServer cddb;
    ASSERT_TRUE(cddb.start());
    cddb.addEntry({"rock", "0a0b0c02", "The Artist / The Album", 2,
                   {"DISCID=0a0b0c02", "DTITLE=The Artist / The Album", "DYEAR=2001", "DGENRE=Rock", "TTITLE0=One",
                    "TTITLE1=Two", "EXTD=", "PLAYORDER="}});
    const CdImage image = WriteCdImage(temp.Path(), {{.sectors = 1500}, {.sectors = 1500}});
    WriteOneClickSettings(cddb.address(), "Wav (CD->Wav)");
    QProcessEnvironment env = Environment("xcb");
    env.insert("KESTRUN_CD_IMAGES", image.cueFile);
    // A disk that fills up within the first track's WAV.
    const auto fullDisk = [] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 512 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const auto program = Start("Kestrun", env, {}, fullDisk);
    ASSERT_TRUE(ClickOneClickRip(server));
    ASSERT_TRUE(WaitForWindow(server, *program, "^Sorvik$")) << "no failure box";
    ::kill(pid_t(program->processId()), SIGTERM);
    EXPECT_TRUE(EndedAsACloseEnds(*program));
    const QString album = temp.File("music/The Artist - The Album");
    EXPECT_TRUE(QDir(album).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(album).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}
