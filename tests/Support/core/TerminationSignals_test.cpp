// Signals turned into the program's own close: whenever one comes, the boxes open are answered
// at once and the close runs on the program's event loop, also when it came before that loop.

#include "Support/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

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

} // namespace
