// Encodes the same 5-minute WAV at 192 kbit/s CBR with TLameCoder and with the lame program
// (same settings) and prints the ratio of their wall times; the target is 1.05 or less.

#include "EncoderBench.h"
#include "cdengine/LameCoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Runs = 5;

bool SameContent(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
}

void EncodeWithCoder(const QString& wav, const QString& mp3)
{
    TLameCoder coder;
    coder.SetBitrate(192);
    coder.InputFiles().Add(wav);
    coder.OutputFiles().Add(mp3);
    coder.Encode();
}

// The coder's settings: stereo, CRC, not marked original, the library's default quality, no
// header frame, no ReplayGain analysis. The two files come out byte for byte the same.
void EncodeWithProgram(const QString& wav, const QString& mp3)
{
    if (!RunProgram("lame", {"--quiet", "--cbr", "-b", "192", "-m", "s", "-p", "-o", "-q", "3", "-t", "--noreplaygain", wav, mp3}))
        qFatal("lame failed");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString wav = folder.filePath("five-minutes.wav");
    const QString coderMp3 = folder.filePath("coder.mp3");
    const QString programMp3 = folder.filePath("program.mp3");
    MakeFiveMinuteWav(wav);
    const BestTimes best = BestOf(
        Runs, [&] { EncodeWithCoder(wav, coderMp3); }, [&] { EncodeWithProgram(wav, programMp3); });
    QTextStream(stdout) << QString("TLameCoder %1 s, lame %2 s, ratio %3 (target <= 1.05), %4 output\n")
                               .arg(best.ours / 1e9, 0, 'f', 3)
                               .arg(best.reference / 1e9, 0, 'f', 3)
                               .arg(best.Ratio(), 0, 'f', 3)
                               .arg(SameContent(coderMp3, programMp3) ? "identical" : "different");
    return 0;
}
