#pragma once
// How a program started by a test ended: told to end (a signal, a close), it has ended as its
// close ends it, with no crash and no failure.

#include "support/WaitFor.h"

#include <QProcess>
#include <gtest/gtest.h>

inline ::testing::AssertionResult EndedAsACloseEnds(QProcess& process)
{
    if (!WaitFor([&] { return process.state() == QProcess::NotRunning; }))
        return ::testing::AssertionFailure() << "still running";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << "ended with status " << process.exitStatus() << ", code "
                                             << process.exitCode();
    return ::testing::AssertionSuccess();
}
