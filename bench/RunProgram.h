#pragma once
// Runs a tool a benchmark needs and waits for it (ten minutes at most); false, with its errors
// on stderr, when it fails. output, when given, receives what it printed.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

inline bool Run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}
