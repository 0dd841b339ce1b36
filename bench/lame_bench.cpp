// Encodes the same 5-minute WAV at 192 kbit/s CBR with TLameCoder and with the lame program
// (same settings) and prints the ratio of their wall times; the target is 1.05 or less.

#include "cdengine/LameCoder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <limits>

namespace {

constexpr int Runs = 5;

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool SameContent(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

qint64 TimeCoder(const QString& wav, const QString& mp3)
{
    TLameCoder coder;
    coder.SetBitrate(192);
    coder.InputFiles().Add(wav);
    coder.OutputFiles().Add(mp3);
    QElapsedTimer timer;
    timer.start();
    coder.Encode();
    return timer.nsecsElapsed();
}

// The coder's settings: stereo, CRC, not marked original, the library's default quality, no
// header frame, no ReplayGain analysis. The two files come out byte for byte the same.
qint64 TimeProgram(const QString& wav, const QString& mp3)
{
    QElapsedTimer timer;
    timer.start();
    if (!Run("lame", {"--quiet", "--cbr", "-b", "192", "-m", "s", "-p", "-o", "-q", "3", "-t", "--noreplaygain", wav, mp3}))
        qFatal("lame failed");
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString wav = folder.filePath("five-minutes.wav");
    if (!Run("sox", {"-n", "-r", "44100", "-b", "16", "-c", "2", wav, "synth", "300", "pinknoise", "sine", "440"}))
        qFatal("sox failed");

    qint64 coderBest = std::numeric_limits<qint64>::max();
    qint64 programBest = coderBest;
    for (int run = 0; run < Runs; ++run) {
        coderBest = std::min(coderBest, TimeCoder(wav, folder.filePath("coder.mp3")));
        programBest = std::min(programBest, TimeProgram(wav, folder.filePath("program.mp3")));
    }
    QTextStream(stdout) << QString("TLameCoder %1 s, lame %2 s, ratio %3 (target <= 1.05), %4 output\n")
                               .arg(coderBest / 1e9, 0, 'f', 3)
                               .arg(programBest / 1e9, 0, 'f', 3)
                               .arg(double(coderBest) / double(programBest), 0, 'f', 3)
                               .arg(SameContent(folder.filePath("coder.mp3"), folder.filePath("program.mp3"))
                                        ? "identical"
                                        : "different");
    return 0;
}
