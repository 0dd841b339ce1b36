// Signals turned into the program's own close: whenever one comes, the boxes open are answered
// at once and the close runs on the program's event loop, also when it came before that loop.

#include "Support/core/TerminationSignals.h"
#include "Support/core/InstanceLock.h"
#include "support/TestSandbox.h"
#include "vcl/core/FileReplacement.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// A box as the window layer shows one: a loop of its own that the answer ends.
struct Box {
    QEventLoop loop;
    bool cancelled = false;
    void Cancel()
    {
        cancelled = true;
        loop.quit();
    }
};

// The program's close, counted, as the main window's ends the loop.
struct Close {
    int calls = 0;
    bool boxCancelledBefore = false;
};

constexpr int GiveUpMs = 60000;

TEST(TerminationSignals, ASignalDuringABoxOfTheStartAnswersItAndClosesTheProgramOnceItsLoopRuns)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        Box box;
        Close close;
        TTerminationSignals endRequests(
            [&] {
                ++close.calls;
                QCoreApplication::quit();
            },
            [&] { box.Cancel(); });
        // The box of the start: the signal comes while it waits for a person.
        QTimer::singleShot(0, [number] { ::raise(number); });
        QTimer::singleShot(GiveUpMs, &box.loop, &QEventLoop::quit);
        box.loop.exec();
        EXPECT_TRUE(box.cancelled);
        EXPECT_EQ(close.calls, 0) << "a quit before the program's loop runs is lost";

        QTimer giveUp;
        giveUp.callOnTimeout([] { QCoreApplication::exit(-1); });
        giveUp.start(GiveUpMs);
        EXPECT_EQ(endRequests.Exec(), 0);
        EXPECT_EQ(close.calls, 1);
    }
}

// Caught from the first line of main: a signal that comes before the object exists, while the
// application object is still being made, waits for it and closes the program once its loop
// runs, instead of ending the process on the spot.
TEST(TerminationSignals, ASignalBeforeTheObjectExistsClosesTheProgramOnceItsLoopRuns)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        CatchTerminationSignals();
        ::raise(number);
        Close close;
        TTerminationSignals endRequests([&] {
            ++close.calls;
            QCoreApplication::quit();
        });
        QTimer giveUp;
        giveUp.callOnTimeout([] { QCoreApplication::exit(-1); });
        giveUp.start(GiveUpMs);
        EXPECT_EQ(endRequests.Exec(), 0);
        EXPECT_EQ(close.calls, 1);
    }
}

// A signal while the program's loop runs closes at once, and before the boxes are answered: a
// run that a box holds up learns it is to end before the box returns.
TEST(TerminationSignals, ASignalWhileTheProgramRunsClosesFirstThenAnswersTheBoxes)
{
    Box box;
    Close close;
    TTerminationSignals endRequests(
        [&] {
            ++close.calls;
            close.boxCancelledBefore = box.cancelled;
        },
        [&] { box.Cancel(); });
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        box.loop.exec();
        QCoreApplication::quit();
    });
    QTimer giveUp;
    giveUp.callOnTimeout([] { QCoreApplication::exit(-1); });
    giveUp.start(GiveUpMs);
    EXPECT_EQ(endRequests.Exec(), 0);
    EXPECT_TRUE(box.cancelled);
    EXPECT_EQ(close.calls, 1);
    EXPECT_FALSE(close.boxCancelledBefore);
}

// A program starts with the file-size signal at its default, which would end it at the first
// write past the limit (ulimit -f). Run in a child, as the program starts: the write fails
// with its reason and the program goes on to end normally.
TEST(TerminationSignals, AWritePastTheFileSizeLimitFailsWithItsReasonAndTheProgramGoesOn)
{
    const TempFolder folder;
    const QString path = folder.Write(QStringLiteral("Sorvell.ini"), "[Avvio]\n");
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            const rlimit before = limit;
            limit.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &limit);
            IgnoreFileSizeLimitSignal();
            QString reason;
            const bool replaced = ReplaceFileContent(path, QByteArray(1000, 'x'), &reason);
            const TInstanceLock lock(QStringLiteral("FileSizeLimitTest"));
            // What the child says goes to a file too.
            setrlimit(RLIMIT_FSIZE, &before);
            std::fprintf(stderr, "%s: %s\n", replaced ? "replaced" : "not replaced", qPrintable(reason));
            std::fprintf(stderr, "lock %s: %s\n", lock.Acquired() ? "taken" : "not taken", qPrintable(lock.FailureReason()));
            std::exit(replaced ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "not replaced: File too large\nlock not taken: File too large");
    EXPECT_EQ(ReadFile(path), "[Avvio]\n");
}

} // namespace
