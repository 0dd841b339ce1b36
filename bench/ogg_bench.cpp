// Encodes the same 5-minute WAV at 128 kbit/s with the ripper's Ogg encoder library and with
// `oggenc -b 128` and prints the ratio of their wall times; the target is 1.1 or less.

#include "EncoderBench.h"
#include "ripper/OggLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Runs = 3;
// Given in bit/s for the library; oggenc takes kbit/s, so 128000 / 1000 passes 128.
constexpr int Bitrate = 128000;

void EncodeWithLibrary(const QString& wav, const QString& ogg)
{
    // The library is loaded inside each timed call, so its load time counts in every run of ours.
    // A load failure ends the benchmark.
    TOggLibrary library(QStringLiteral(OGGVORBIS_LIBRARY));
    if (library.State() != TOggLibraryState::Loaded)
        qFatal("cannot load %s", OGGVORBIS_LIBRARY);
    // Any result other than OGG_OK ends the benchmark, so a failed encode cannot be reported as a
    // fast time.
    if (library.Convert(wav, ogg, QString(), 44100, Bitrate, nullptr) != OGG_OK)
        qFatal("convert failed");
}

void EncodeWithProgram(const QString& wav, const QString& ogg)
{
    if (!RunProgram("oggenc", {"--quiet", "-b", QString::number(Bitrate / 1000), "-o", ogg, wav}))
        qFatal("oggenc failed");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString wav = folder.filePath("five-minutes.wav");
    const QString libraryOgg = folder.filePath("library.ogg");
    const QString programOgg = folder.filePath("program.ogg");
    // The WAV is made before any timing starts, so sox's work counts on neither side.
    MakeFiveMinuteWav(wav);
    // Each of the three rounds runs the library first and then oggenc, and each side's shortest
    // time counts.
    const BestTimes best = BestOf(
        Runs, [&] { EncodeWithLibrary(wav, libraryOgg); }, [&] { EncodeWithProgram(wav, programOgg); });
    // The two output sizes are printed beside the times, so it can be seen whether both sides
    // produced files of similar size at the same nominal bitrate.
    QTextStream(stdout) << QString("OggVorbis.so %1 s (%2 bytes), oggenc -b %3 s (%4 bytes), ratio %5 (target <= 1.1)\n")
                               .arg(best.ours / 1e9, 0, 'f', 3)
                               .arg(QFileInfo(libraryOgg).size())
                               .arg(best.reference / 1e9, 0, 'f', 3)
                               .arg(QFileInfo(programOgg).size())
                               .arg(best.Ratio(), 0, 'f', 3);
    return 0;
}
