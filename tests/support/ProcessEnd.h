#pragma once
// How a program started by a test ended: told to end (a signal, a close), it has ended as its
// close ends it, with no crash and no failure. And whether it is ready to be told by a signal.

#include "support/WaitFor.h"

#include <QFile>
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

// Whether the running process has a handler of its own for signal, as the system reports the
// signals it catches (SigCgt in /proc/<pid>/status, a mask in hexadecimal).
inline bool CatchesSignal(const QProcess& process, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}
