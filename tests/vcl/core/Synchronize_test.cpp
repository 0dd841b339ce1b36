// Workers' calls into the main thread through a gate that the main thread can close.

#include "vcl/core/Exception.h"
#include "vcl/core/Synchronize.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ThreadGateTest : public ::testing::Test {
protected:
    QObject context;
    TThreadGate gate{context};

    // Lets the main thread serve calls until done is set.
    static void ServeUntil(const std::atomic<bool>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < GenerousWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(done);
    }
};

TEST_F(ThreadGateTest, AWorkersCallRunsOnTheContextsThreadAndRaisesThere)
{
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    bool ran = false;
    bool raised = false;
    std::thread worker([&] {
        ran = gate.Run([&] { ranOn = std::this_thread::get_id(); });
        try {
            gate.Run([] { throw Exception(QStringLiteral("refused")); });
        } catch (const Exception&) {
            raised = true;
        }
        done = true;
    });
    ServeUntil(done);
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(raised);
}

TEST_F(ThreadGateTest, ClosingReleasesAWaitingCallAndRefusesTheNextOnesWithoutRunningThem)
{
    std::atomic<bool> calling{false};
    int runs = 0;
    bool firstRan = true;
    bool secondRan = true;
    std::thread worker([&] {
        calling = true;
        firstRan = gate.Run([&] { ++runs; });
        secondRan = gate.Run([&] { ++runs; });
    });
    while (!calling)
        std::this_thread::yield();
    // The main thread waits for the worker without serving it: only the close lets it go on.
    gate.Close();
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(firstRan);
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(gate.Run([&] { ++runs; }));
    EXPECT_EQ(runs, 0);
}

} // namespace
