// The built program started a second time, as a user would, against a window of this process
// that holds the instance lock.

#include "PlayerTest.h"

#include "Support/core/InstanceLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <optional>

namespace {

class PollwickProgramTest : public PlayerTest {
protected:
    // Runs a copy of the built program from folder with arguments; its exit code, -1 when it
    // did not end within five seconds.
    int RunSecondCopy(const QString& executable, const QString& folder, const QStringList& arguments)
    {
        QProcess process;
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", temp.File("runtime"));
        process.setProcessEnvironment(environment);
        process.start(executable, arguments);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString Program() const { return QStringLiteral(POLLWICK_PROGRAM); }

    // Starts the built program in the songs folder with arguments, as a second copy.
    void StartInSongs(QProcess& process, const QStringList& arguments)
    {
        process.setWorkingDirectory(temp.File("songs"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", temp.File("runtime"));
        process.setProcessEnvironment(environment);
        process.start(Program(), arguments);
    }

    // A window of this process that holds the instance lock, listens and plays first.
    std::unique_ptr<TFormPollwick> RunningWindow(const QString& first)
    {
        lock.emplace("Pollwick");
        EXPECT_TRUE(lock->Acquired());
        auto window = ShowWindow({first});
        EXPECT_TRUE(window->RegisterMessages("Pollwick"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->GetPlayer()->GetFileName() == first; }, 5000));
        return window;
    }

    std::optional<TInstanceLock> lock;
};

TEST_F(PollwickProgramTest, ASecondStartHandsItsRelativeFileToTheRunningWindowAndEnds)
{
    const QStringList songs = MakeSongs(2, 3);
    auto window = RunningWindow(songs[0]);

    QElapsedTimer clock;
    clock.start();
    int result = -2;
    // The second copy blocks while it sends, so the window's loop answers from a thread.
    QProcess process;
    StartInSongs(process, {"1.mp3"});
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 5000);
    result = process.exitCode();
    EXPECT_EQ(result, 0);
    EXPECT_LT(clock.elapsed(), 4000);
    QTRY_COMPARE_WITH_TIMEOUT(window->GetPlayer()->GetFileName(), songs[1], 5000);
    ASSERT_EQ(window->Playback.Playlist.Count(), 1);
    EXPECT_EQ(window->Playback.Playlist[0], songs[1]);

    process.start(Program(), {});
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 5000);
    EXPECT_EQ(process.exitCode(), 0);
    QTest::qWait(200);
    ASSERT_EQ(window->Playback.Playlist.Count(), 1) << "an activation changes nothing";
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[1]);
}

TEST_F(PollwickProgramTest, TheDesktopsEnqueueAppendsToTheRunningWindowWithoutTouchingPlayback)
{
    const QStringList songs = MakeSongs(2, 3);
    auto window = RunningWindow(songs[0]);

    QProcess process;
    StartInSongs(process, {"--enqueue", "1.mp3"});
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 5000);
    EXPECT_EQ(process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window->Playback.Playlist.Count(), 2, 5000);
    EXPECT_EQ(window->Playback.Playlist[1], songs[1]);
    EXPECT_EQ(window->GetPlayer()->GetFileName(), songs[0]);
}

TEST_F(PollwickProgramTest, ACopyUnderAnotherNameRunsOnItsOwn)
{
    const TInstanceLock lock("Pollwick");
    ASSERT_TRUE(lock.Acquired());
    QDir().mkpath(temp.File("other"));
    const QString renamed = temp.File("other/Pollwick2");
    ASSERT_TRUE(QFile::copy(Program(), renamed));
    // Not handed over: it runs (and is stopped here) instead of ending at once.
    EXPECT_EQ(RunSecondCopy(renamed, temp.File("other"), {}), -1);
}

} // namespace
