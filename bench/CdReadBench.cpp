// Reads a 74-minute disc image to WAV files with our reader, correction off and on, and with
// cd-paranoia, and prints the wall and system times, their ratios and the peak memory after a
// short and after a long track. Each contender runs several times, alternating, after the
// written files are flushed and removed; the best run of each counts. The image lives in a
// temporary folder that is removed at the end.

#include "cdengine/CdReader.h"
#include "PeakMemory.h"
#include "support/CdImageMaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QDir>
#include <cstdio>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kShortTracks = 10;
constexpr int kShortTrackSectors = 3 * 60 * 75;
constexpr int kDiscSectors = 74 * 60 * 75;
constexpr int kRounds = 4;

double Seconds(const timeval& time)
{
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// System time of this process (every thread) or of its ended children, so far.
double SystemSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_stime);
}

struct Timing {
    double seconds = 0;
    double systemSeconds = 0;
};

struct OurRun : Timing {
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
    const double systemBefore = SystemSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    for (int track = 1; track <= trackCount; ++track) {
        const QString wav = QStringLiteral("%1/ours-%2-%3.wav").arg(folder).arg(correction).arg(track);
        if (!reader.ReadTrack(track, wav, {}))
            qFatal("track %d failed: %s", track, qPrintable(reader.LastError()));
        if (track == 1)
            run.peakAfterShortTrackKb = PeakResidentKiB();
    }
    run.seconds = timer.elapsed() / 1000.0;
    run.systemSeconds = SystemSeconds(RUSAGE_SELF) - systemBefore;
    run.peakAfterLongTrackKb = PeakResidentKiB();
    return run;
}

Timing RipWithCdParanoia(const QString& cueFile, const QString& folder, const QStringList& mode)
{
    const double systemBefore = SystemSeconds(RUSAGE_CHILDREN);
    QProcess paranoia;
    paranoia.setWorkingDirectory(folder);
    paranoia.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    QElapsedTimer timer;
    timer.start();
    paranoia.start(QStringLiteral("cd-paranoia"), mode + QStringList{QStringLiteral("-q"), QStringLiteral("-d"), cueFile,
                                                                   QStringLiteral("-B"), QStringLiteral("1-")});
    if (!paranoia.waitForFinished(-1) || paranoia.exitCode() != 0)
        qFatal("cd-paranoia failed: %s", qPrintable(paranoia.errorString()));
    return {timer.elapsed() / 1000.0, SystemSeconds(RUSAGE_CHILDREN) - systemBefore};
}

// A folder of its own for the files of one run; a run pays for none of another's writes.
class RunFolder {
public:
    explicit RunFolder(const QString& parent) : m_path(parent + QStringLiteral("/run"))
    {
        QDir(m_path).removeRecursively();
        QDir().mkpath(m_path);
        ::sync();
    }
    ~RunFolder() { QDir(m_path).removeRecursively(); }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
};

template <typename Result>
Result Better(const Result& a, const Result& b)
{
    return b.seconds < a.seconds ? b : a;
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

    OurRun off;
    OurRun on;
    Timing paranoiaPlain;
    Timing paranoiaFull;
    // Where a run stands in a round changes its time on a busy machine: each round starts
    // with another contender.
    const auto keepBest = [](auto& best, const auto& run, int round) { best = round == 0 ? run : Better(best, run); };
    const std::function<void(int)> contenders[] = {
        [&](int round) { keepBest(off, RipWithOurReader(image.cueFile, RunFolder(folder.path()).Path(), false, trackCount), round); },
        [&](int round) { keepBest(paranoiaPlain, RipWithCdParanoia(image.cueFile, RunFolder(folder.path()).Path(), {QStringLiteral("-Z")}), round); },
        [&](int round) { keepBest(on, RipWithOurReader(image.cueFile, RunFolder(folder.path()).Path(), true, trackCount), round); },
        [&](int round) { keepBest(paranoiaFull, RipWithCdParanoia(image.cueFile, RunFolder(folder.path()).Path(), {}), round); },
    };
    constexpr int count = int(std::size(contenders));
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < count; ++i)
            contenders[(round + i) % count](round);
    }
    std::printf("Best of %d runs each:\n", kRounds);

    const auto print = [](const char* what, const Timing& timing) {
        std::printf("%-30s %7.2f s wall, %6.2f s system\n", what, timing.seconds, timing.systemSeconds);
    };
    print("our reader, correction off:", off);
    print("our reader, correction on:", on);
    print("cd-paranoia -Z (no checks):", paranoiaPlain);
    print("cd-paranoia (full checks):", paranoiaFull);
    std::printf("ratio ours off / cd-paranoia -Z:  %.2f wall (target <= 1), %.2f system (target <= 1)\n",
                off.seconds / paranoiaPlain.seconds, off.systemSeconds / paranoiaPlain.systemSeconds);
    std::printf("ratio ours off / cd-paranoia:     %.2f wall\n", off.seconds / paranoiaFull.seconds);
    std::printf("ratio ours on  / cd-paranoia:     %.2f wall\n", on.seconds / paranoiaFull.seconds);
    std::printf("peak memory after a 3-minute track: %ld KiB, after the %d-minute track: %ld KiB\n",
                off.peakAfterShortTrackKb, tracks.back().sectors / 4500, on.peakAfterLongTrackKb);
    return 0;
}
