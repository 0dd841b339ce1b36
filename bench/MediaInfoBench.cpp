// Reads 1,000 MP3 files (CBR and VBR; ID3v1, ID3v2.3 or both) the information panel's way and
// beside it one Python process running mutagen.File over them, both after a warm-up pass, and
// prints the time per file and the ratio. Each side's time is the best of several passes, so
// other load on the machine blurs the ratio less.

#include "RunProgram.h"

#include "cdengine/mp3Tag.h"
#include "mediainfo/AudioInfo.h"
#include "mediainfo/Id3v2.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <limits>

namespace {

constexpr int FileCount = 1000;
constexpr int Passes = 5;

bool Encode(const QString& folder, QString& cbr, QString& vbr)
{
    const QString wav = folder + "/tone.wav";
    cbr = folder + "/cbr.mp3";
    vbr = folder + "/vbr.mp3";
    return Run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "1", "sine", "440", "gain", "-6"})
        && Run("lame", {"--quiet", "-b", "128", wav, cbr}) && Run("lame", {"--quiet", "-V", "4", wav, vbr});
}

// Every second file is VBR; the tags cycle through ID3v1 only, ID3v2.3 only and both.
QStringList MakeFiles(const QString& folder, const QString& cbr, const QString& vbr)
{
    QStringList paths;
    for (int i = 0; i < FileCount; ++i) {
        const QString path = QStringLiteral("%1/files/song%2.mp3").arg(folder).arg(i, 4, 10, QChar(u'0'));
        QFile::copy(i % 2 ? vbr : cbr, path);
        const int tags = (i / 2) % 3;
        if (tags != 1) {
            Tmp3Tag v1;
            v1.SetTitle(QStringLiteral("Song %1").arg(i));
            v1.SetArtist("Artist");
            v1.SetTrack(i % 20 + 1);
            v1.SaveToFile(path);
        }
        if (tags != 0) {
            TID3v2 v2;
            v2.SetTitle(QStringLiteral("Song %1").arg(i));
            v2.SetArtist("Artist");
            v2.SetAlbum("Album");
            v2.SetTrack(quint8(i % 20 + 1));
            v2.SetComment("Comment");
            v2.SaveToFile(path);
        }
        paths << path;
    }
    return paths;
}

// The panel: the ID3v1 tag, the ID3v2 tag when there is no ID3v1 tag, the stream analysis.
qint64 ReadLikeThePanel(const QStringList& paths)
{
    qint64 checksum = 0;
    for (const QString& path : paths) {
        Tmp3Tag v1;
        v1.ReadFromFile(path);
        QString title = v1.Title();
        if (!v1.TagPresent()) {
            TID3v2 v2;
            v2.ReadFromFile(path);
            title = v2.Title();
        }
        TAudioInfo info;
        info.ReadFromFile(path);
        checksum += title.size() + info.Duration() + info.FrameHeader().Bitrate;
    }
    return checksum;
}

double SecondsPerFile(qint64 nanoseconds) { return nanoseconds / 1e9 / FileCount; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    QString cbr, vbr;
    if (!folder.isValid() || !QDir().mkpath(folder.path() + "/files") || !Encode(folder.path(), cbr, vbr))
        return 1;
    const QStringList paths = MakeFiles(folder.path(), cbr, vbr);

    qint64 checksum = ReadLikeThePanel(paths);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int pass = 0; pass < Passes; ++pass) {
        QElapsedTimer timer;
        timer.start();
        checksum = ReadLikeThePanel(paths);
        best = qMin(best, timer.nsecsElapsed());
    }
    const double ours = SecondsPerFile(best);

    QByteArray pythonOutput;
    const QString script = QStringLiteral(
        "import sys, time, glob\n"
        "import mutagen\n"
        "paths = sorted(glob.glob(sys.argv[1] + '/*.mp3'))\n"
        "for p in paths: mutagen.File(p)\n"
        "best = None\n"
        "for _ in range(int(sys.argv[2])):\n"
        "    start = time.perf_counter()\n"
        "    for p in paths: mutagen.File(p)\n"
        "    elapsed = time.perf_counter() - start\n"
        "    best = elapsed if best is None else min(best, elapsed)\n"
        "print(best)\n");
    if (!Run("/usr/bin/python3", {"-c", script, folder.path() + "/files", QString::number(Passes)}, &pythonOutput))
        return 1;
    const double mutagen = pythonOutput.trimmed().toDouble() / FileCount;

    QTextStream out(stdout);
    out << "files: " << FileCount << " (checksum " << checksum << ")\n";
    out << "panel readers: " << ours * 1e3 << " ms a file\n";
    out << "mutagen.File:  " << mutagen * 1e3 << " ms a file\n";
    out << "ratio: " << mutagen / ours << "x faster\n";
    return 0;
}
