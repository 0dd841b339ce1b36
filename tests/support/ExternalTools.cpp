#include "support/ExternalTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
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
