/*
 * Runs external programs through QProcess and turns their output into values a test compares. A
 * failing tool is reported through GoogleTest, and the helper still returns defaults so the test
 * can go on.
 */
#include "support/ExternalTools.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    // A program that cannot start, runs past 60 seconds or crashes is a test failure and yields
    // exitCode -1 with empty output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

ToolRun RunPython(const QString& script, const QStringList& arguments)
{
    // The arguments follow the script, so it reads them as sys.argv[1] onward.
    return RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
}

void MakeRightToneWav(const QString& path, double seconds, int rate)
{
    const ToolRun run = RunTool(QStringLiteral("sox"),
        {"-D", "-n", "-r", QString::number(rate), "-b", "16", path, "synth", QString::number(seconds), "sine", "1000",
         "gain", "-6", "remix", "0", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

double ChannelRms(const QString& path, int channel)
{
    const ToolRun run = RunTool(QStringLiteral("sox"), {path, "-n", "remix", QString::number(channel), "stat"});
    // sox stat reports on standard error; without a match the check fails and the result is 0.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.]+)")).match(run.errors);
    EXPECT_TRUE(match.hasMatch()) << run.errors.toStdString();
    return match.captured(1).toDouble();
}

QString Soxi(const QString& path, const QString& option)
{
    const ToolRun run = RunTool(QStringLiteral("soxi"), {option, path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output.trimmed();
}

QStringList ZipEntries(const QString& archive)
{
    const ToolRun run = RunPython(QStringLiteral(R"(
import hashlib, sys, zipfile
try:
    with zipfile.ZipFile(sys.argv[1]) as archive:
        bad = archive.testzip()
        if bad:
            print('error crc', bad)
        for name in archive.namelist():
            print(name, hashlib.sha256(archive.read(name)).hexdigest())
except Exception as error:
    print('error', error)
)"),
                                  {archive});
    // Empty lines are dropped, so an archive with no entries gives an empty list.
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}

QString FileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The hex is lowercase, as hashlib's hexdigest is, so results compare directly with ZipEntries
    // lines; an unreadable file gives an empty string.
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}
