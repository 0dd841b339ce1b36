// Reads a 74-minute disc image to WAV files with our reader, correction off and on, and with
// cd-paranoia, and prints the wall times, their ratios and the peak memory after a short and
// after a long track. The image lives in a temporary folder that is removed at the end.

#include "cdengine/CdReader.h"
#include "support/CdImageMaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kShortTracks = 10;
constexpr int kShortTrackSectors = 3 * 60 * 75;
constexpr int kDiscSectors = 74 * 60 * 75;

long PeakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct OurRun {
    double seconds = 0;
    long peakAfterShortTrackKb = 0;
    long peakAfterLongTrackKb = 0;
};

OurRun RipWithOurReader(const QString& cueFile, const QString& folder, bool correction, int trackCount)
{
    TCdReadSettings settings;
    settings.AbilitaCorrezione = correction;
    TCdReader reader;
    reader.SetReadSettings(settings);
    if (!reader.Open(cueFile))
        qFatal("cannot open %s", qPrintable(cueFile));
    OurRun run;
    QElapsedTimer timer;
    timer.start();
    for (int track = 1; track <= trackCount; ++track) {
        const QString wav = QStringLiteral("%1/ours-%2-%3.wav").arg(folder).arg(correction).arg(track);
        if (!reader.ReadTrack(track, wav, {}))
            qFatal("track %d failed: %s", track, qPrintable(reader.LastError()));
        if (track == 1)
            run.peakAfterShortTrackKb = PeakMemoryKb();
    }
    run.seconds = timer.elapsed() / 1000.0;
    run.peakAfterLongTrackKb = PeakMemoryKb();
    return run;
}

double RipWithCdParanoia(const QString& cueFile, const QString& folder, const QStringList& mode)
{
    QProcess paranoia;
    paranoia.setWorkingDirectory(folder);
    paranoia.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QElapsedTimer timer;
    timer.start();
    paranoia.start(QStringLiteral("cd-paranoia"), mode + QStringList{QStringLiteral("-q"), QStringLiteral("-d"), cueFile,
                                                                   QStringLiteral("-B"), QStringLiteral("1-")});
    if (!paranoia.waitForFinished(-1) || paranoia.exitCode() != 0)
        qFatal("cd-paranoia failed: %s", qPrintable(paranoia.errorString()));
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder");

    std::vector<CdImageTrack> tracks(kShortTracks, CdImageTrack{kShortTrackSectors});
    tracks.push_back(CdImageTrack{kDiscSectors - kShortTracks * kShortTrackSectors});
    std::printf("Writing a 74-minute image of %zu tracks (the last one %d minutes)...\n", tracks.size(),
                tracks.back().sectors / 4500);
    const CdImage image = WriteCdImage(folder.path(), tracks);
    const int trackCount = int(tracks.size());

    const OurRun off = RipWithOurReader(image.cueFile, folder.path(), false, trackCount);
    const OurRun on = RipWithOurReader(image.cueFile, folder.path(), true, trackCount);
    const double paranoiaPlain = RipWithCdParanoia(image.cueFile, folder.path(), {QStringLiteral("-Z")});
    const double paranoiaFull = RipWithCdParanoia(image.cueFile, folder.path(), {});

    std::printf("our reader, correction off:   %7.2f s\n", off.seconds);
    std::printf("our reader, correction on:    %7.2f s\n", on.seconds);
    std::printf("cd-paranoia -Z (no checks):   %7.2f s\n", paranoiaPlain);
    std::printf("cd-paranoia (full checks):    %7.2f s\n", paranoiaFull);
    std::printf("ratio ours off / cd-paranoia -Z:  %.2f (target <= 1)\n", off.seconds / paranoiaPlain);
    std::printf("ratio ours off / cd-paranoia:     %.2f\n", off.seconds / paranoiaFull);
    std::printf("ratio ours on  / cd-paranoia:     %.2f\n", on.seconds / paranoiaFull);
    std::printf("peak memory after a 3-minute track: %ld KiB, after the %d-minute track: %ld KiB\n",
                off.peakAfterShortTrackKb, tracks.back().sectors / 4500, on.peakAfterLongTrackKb);
    return 0;
}
