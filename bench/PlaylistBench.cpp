// Fills the playlist window with 5,000 small tagged MP3 files, then refreshes it with nothing
// changed, beside one Python process reading the same titles with mutagen, and prints both
// ratios: the first fill against mutagen, the refresh against the first fill.

#include "player/Playlist.h"
#include "player/Pollwick.h"

#include "Support/core/Supportfolders.h"
#include "RunProgram.h"

#include "cdengine/mp3Tag.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/FlatStyle.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

// The index is padded to four digits, so 5,000 files fit and names sort in index order, song0000
// to song4999.
constexpr int FileCount = 5000;

// Encodes one 0.1-second mono tone at 64 kbit/s, then copies it once per file and tags each copy
// with its own title. Gives an empty list if sox or lame fails, which main rejects through its
// count check.
QStringList MakeFiles(const QString& folder)
{
    const QString wav = folder + "/tone.wav";
    const QString mp3 = folder + "/tone.mp3";
    if (!Run("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "0.1", "sine", "440"})
        || !Run("lame", {"--quiet", "-b", "64", wav, mp3}))
        return {};
    QDir().mkpath(folder + "/files");
    QStringList paths;
    for (int i = 0; i < FileCount; ++i) {
        // For example, i = 42 gives files/song0042.mp3.
        const QString path = QStringLiteral("%1/files/song%2.mp3").arg(folder).arg(i, 4, 10, QChar(u'0'));
        QFile::copy(mp3, path);
        Tmp3Tag tag;
        tag.SetTitle(QStringLiteral("Song %1").arg(i));
        tag.SetArtist("Artist");
        tag.SaveToFile(path);
        paths << path;
    }
    return paths;
}

// The player's program folder: the data files beside a user folder of its own.
void CopyResources(const QString& target)
{
    // POLLWICK_RESOURCES is fixed at build time. Its whole tree is copied with the same relative
    // paths under target.
    const QString source = QStringLiteral(POLLWICK_RESOURCES);
    QDirIterator files(source, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = target + "/" + QDir(source).relativeFilePath(file);
        // QFile::copy does not create folders, so each file's subfolder is made first.
        QDir().mkpath(QFileInfo(copy).path());
        QFile::copy(file, copy);
    }
}

// For example, 2,500,000 ns gives 2.5 ms.
double Milliseconds(qint64 nanoseconds) { return nanoseconds / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform plugin is chosen when it is built; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QStringList paths = MakeFiles(folder.path());
    if (paths.size() != FileCount)
        return 1;
    // This copy is the folder that the appDir override below points to.
    CopyResources(folder.path() + "/Pollwick");
    // The user's own folders stay out of it.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QFile::encodeName(folder.path() + "/home"));
    // The runtime override below points here, so the folder must exist first.
    QDir().mkpath(folder.path() + "/runtime");
    // The overrides hold until main returns, and the null audio and video outputs keep playback
    // devices out of the run.
    const ScopedFolderOverrides overrides({.appDir = folder.path() + "/Pollwick",
                                           .programName = QStringLiteral("Pollwick"),
                                           .commonAppDataRoot = folder.path() + "/common",
                                           .runtimeDir = folder.path() + "/runtime",
                                           .audioOutput = QStringLiteral("null"),
                                           .videoOutput = QStringLiteral("null")});

    TFormPollwick window({});
    // After this call the code uses FormPlaylist, the global that is refreshed, read and deleted
    // below.
    TFormPlaylist::ShowPlaylist(&window);
    QElapsedTimer timer;
    timer.start();
    // Only AddFiles is inside the first timing; building the window and showing the playlist are
    // not.
    window.AddFiles(paths);
    const qint64 firstFill = timer.nsecsElapsed();
    // The refresh is timed on its own over the same files, which are unchanged on disk.
    timer.restart();
    FormPlaylist->RefreshList();
    const qint64 refresh = timer.nsecsElapsed();
    // The last row's text is printed with the results, which shows what the list displays for the
    // final file.
    const QString shown = FormPlaylist->PlaylistView->item(FileCount - 1)->text();

    QByteArray pythonOutput;
    // The script times only the reading of all titles, after globbing and sorting. mutagen.File
    // gives None for a file it cannot identify, and "or {}" with a default of [''] turns that, or
    // a missing title, into an empty string.
    const QString script = QStringLiteral(
        "import sys, time, glob\n"
        "import mutagen\n"
        "paths = sorted(glob.glob(sys.argv[1] + '/*.mp3'))\n"
        "start = time.perf_counter()\n"
        "titles = [str((mutagen.File(p, easy=True) or {}).get('title', [''])[0]) for p in paths]\n"
        "print(time.perf_counter() - start)\n");
    if (!Run("/usr/bin/python3", {"-c", script, folder.path() + "/files"}, &pythonOutput))
        return 1;
    // The script prints seconds; this converts them to milliseconds.
    const double mutagen = pythonOutput.trimmed().toDouble() * 1e3;

    QTextStream out(stdout);
    out << "files: " << FileCount << " (last shown as \"" << shown << "\")\n";
    out << "first fill:   " << Milliseconds(firstFill) << " ms\n";
    out << "refresh:      " << Milliseconds(refresh) << " ms\n";
    out << "mutagen:      " << mutagen << " ms\n";
    // A value above 1 means ours is faster: for example, mutagen at 500 ms against a 100 ms fill
    // prints 5x.
    out << "first fill against mutagen: " << mutagen / Milliseconds(firstFill) << "x faster (wanted 5x)\n";
    // For example, a 100 ms fill and a 5 ms refresh print 20x.
    out << "refresh against first fill: " << double(firstFill) / double(refresh) << "x faster (wanted 20x)\n";
    // The playlist form is deleted while the window and the application still exist.
    delete FormPlaylist.data();
    return 0;
}
