/*
 * Implements the helpers the encoder benchmarks share. A program run counts as success only when
 * it exits normally with code 0, and it may wait without a time limit. BestOf times ours and then
 * the reference in each round and keeps the minimum of each.
 */
#include "EncoderBench.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <limits>

bool RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void MakeFiveMinuteWav(const QString& path)
{
    if (!RunProgram("sox", {"-n", "-r", "44100", "-b", "16", "-c", "2", path, "synth", "300", "pinknoise", "sine", "440"}))
        qFatal("sox failed");
}

qint64 TimeOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

BestTimes BestOf(int runs, const std::function<void()>& ours, const std::function<void()>& reference)
{
    // Both start at the largest qint64, so the first timing of each side always replaces it.
    BestTimes best{std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    for (int run = 0; run < runs; ++run) {
        best.ours = std::min(best.ours, TimeOf(ours));
        best.reference = std::min(best.reference, TimeOf(reference));
    }
    return best;
}
