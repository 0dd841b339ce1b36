/*
 * Tests the worker that rips checked CD tracks to WAV and can encode them to MP3 or Ogg. It runs
 * against a fake CD system and a sandbox folder. Each test builds a TProcessingRun with the
 * fixture's Run and hands it to Process, which starts the worker on its own thread. Process then
 * spins a local event loop on the main thread until the worker destroys itself. RecordingHost logs
 * each host callback, flags any made off the main thread, and offers hooks through which a test
 * cancels, unchecks or inspects the folder mid-run. Afterwards tests check the folder, the
 * recorded calls, statuses and notices, and the fake drive's reads and ejects.
 */
#include "cdengine/TrackProcesser.h"

#include "cdengine/LameCoder.h"
#include "cdengine/WavThread.h"
#include "support/CdImageMaker.h"
#include "support/FakeCdDevice.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {

// Bytes per raw audio sector, used to turn sector counts into byte offsets and sizes: 160 sectors
// are 160 * 2352 = 376320 bytes.
constexpr int kSector = 2352;
// Exact text of the notice a run gives when every track succeeded, compared verbatim.
const QString kAllDone = QStringLiteral("Le tracce sono state correttamente estratte");
// Exact text of the final status after a cancel.
const QString kUserAbort = QStringLiteral("Operazione interrotta dall'utente");

using Status = std::pair<int, QString>;

// The window as the worker sees it: records every call, in order, and notes any call made
// off the GUI (main) thread. Hooks let a test act from the GUI thread mid-run.
class RecordingHost : public TTrackHost {
public:
    // Logs the call and keeps level and text in order, then lets onStatus react on the main
    // thread. Tests read level 1 as a track's start status and level 2 as a failure.
    void SetStatus(int level, const QString& text) override
    {
        Note(QStringLiteral("SetStatus %1 %2").arg(level).arg(text));
        statuses.emplace_back(level, text);
        if (onStatus)
            onStatus(text);
    }
    // Keeps each notice's icon kind and text so tests can compare them against NotifyInfo or
    // NotifyError pairs.
    void NotifyDone(int iconKind, const QString& text) override
    {
        Note(QStringLiteral("NotifyDone"));
        notices.emplace_back(iconKind, text);
    }
    // Not added to calls, so progress reports do not appear in the WAV test's exact call order.
    // They are only counted and passed to onRipProgress, which the cancel test uses.
    void RipProgress(int percent) override
    {
        OnGuiThread();
        ++ripProgressCalls;
        if (onRipProgress)
            onRipProgress(percent);
    }
    void RipDone() override { Note(QStringLiteral("RipDone")); }
    void ClearProgress() override { Note(QStringLiteral("ClearProgress")); }
    // Tags the call with the zero-based currentTrack, so "LameCoderBeginFile 0" means track 1. It
    // also opens a fresh percent list for this file and fires onEncode as the encoding begins.
    void LameCoderBeginFile() override
    {
        Note(QStringLiteral("LameCoderBeginFile %1").arg(currentTrack));
        mp3Percents.emplace_back();
        if (onEncode)
            onEncode();
    }
    // Percentages go to the list of the last file begun; a report before any file began is
    // dropped.
    void LameCoderProgress(int percent) override
    {
        OnGuiThread();
        if (!mp3Percents.empty())
            mp3Percents.back().push_back(percent);
    }
    void LameCoderEndFile() override { Note(QStringLiteral("LameCoderEndFile %1").arg(currentTrack)); }
    // Stands in for the Ogg encoder. It is not checked by OnGuiThread, because the Ogg test
    // expects this call on the worker thread. It copies the tag file and WAV as they are at the
    // call, and only when oggSucceeds does it write a fixed stream to oggPath. The result is false
    // if that file cannot be opened or written.
    bool EncodeOgg(const QString& wavPath, const QString& oggPath, const QString& tagPath) override
    {
        oggOnWorkerThread = QThread::currentThread() != qApp->thread();
        if (onEncode)
            onEncode();
        tagFileBytes = ReadFile(tagPath);
        oggWavBytes = ReadFile(wavPath);
        if (!oggSucceeds)
            return false;
        QFile ogg(oggPath);
        return ogg.open(QIODevice::WriteOnly) && ogg.write("OggS fake stream") > 0;
    }
    void SwitchControls(bool enabled) override { Note(QStringLiteral("SwitchControls %1").arg(enabled)); }
    void SetTrayCycling(bool cycling) override { Note(QStringLiteral("SetTrayCycling %1").arg(cycling)); }
    // The index is zero-based, so after a run that reached track 2 the value is 1.
    void SetCurrentTrack(int index) override
    {
        OnGuiThread();
        currentTrack = index;
    }
    void SelectTrack(int index) override { Note(QStringLiteral("SelectTrack %1").arg(index)); }
    // Records the message shown in the error box. onException lets a test look at the folder at
    // the very moment the box would appear.
    void ShowException(const QString& message) override
    {
        Note(QStringLiteral("ShowException"));
        exceptions << message;
        if (onException)
            onException();
    }
    void ProcessingEnded() override { Note(QStringLiteral("ProcessingEnded")); }

    // Matches a whole recorded call string, level or index included, not a prefix.
    bool Called(const QString& call) const { return calls.contains(call); }
    // True if any recorded status equals this exact level and text pair, anywhere in the run.
    bool HasStatus(int level, const QString& text) const
    {
        return std::find(statuses.begin(), statuses.end(), Status{level, text}) != statuses.end();
    }

    // Ordered log of the noted calls; Process requires its last entry to be ProcessingEnded.
    QStringList calls;
    std::vector<Status> statuses;
    std::vector<Status> notices;
    QStringList exceptions;
    int ripProgressCalls = 0;
    std::vector<std::vector<int>> mp3Percents; // one list per encoded file
    int currentTrack = -1;
    // Sticky: once any host call comes off the main thread it stays true for the rest of the test.
    bool offGuiThread = false;
    // Set to false to make EncodeOgg fail without creating the Ogg file.
    bool oggSucceeds = true;
    // Records whether the latest EncodeOgg ran on a thread other than the application's.
    bool oggOnWorkerThread = false;
    QByteArray tagFileBytes;
    QByteArray oggWavBytes;
    // Hooks are called from inside the host methods, so whatever they do runs on the main thread
    // while the worker waits on that call.
    std::function<void(const QString&)> onStatus;
    std::function<void(int)> onRipProgress;
    std::function<void()> onException;
    std::function<void()> onEncode; // as the MP3 or Ogg encoding of a track begins

private:
    // Compares against the application object's thread, so a QCoreApplication must exist before
    // any host call.
    void OnGuiThread()
    {
        if (QThread::currentThread() != qApp->thread())
            offGuiThread = true;
    }
    void Note(const QString& call)
    {
        OnGuiThread();
        calls << call;
    }
};

// Seven KEY=value strings for one track, in the order the worker gets them. Index 1 is the title,
// which some tests overwrite. The genre Jazz is expected as ID3v1 genre 8.
QStringList TrackValues(int track)
{
    return {QStringLiteral("TRACKNUMBER=%1").arg(track), QStringLiteral("TRACKTITLE=Song %1").arg(track),
            QStringLiteral("CDARTIST=The Artist"),       QStringLiteral("CDTITLE=The Album"),
            QStringLiteral("CDGENRE=Jazz"),              QStringLiteral("CDYEAR=1999"),
            QStringLiteral("COMMENT=Ripped")};
}

// Three short tracks; the worker runs on its own thread while the test's main thread serves
// the host calls, as the GUI thread does.
class TrackProcesserTest : public ::testing::Test {
protected:
    static constexpr int kTrackSectors = 160; // past the image's pregap

    // Writes a three-track image of 160 sectors per track, registers its cue file with the fake
    // system, then opens the first fake drive on it.
    void OpenImage()
    {
        m_image = WriteCdImage(m_folder.Path(), {{kTrackSectors}, {kTrackSectors}, {kTrackSectors}});
        m_system->AddImage(m_image.cueFile);
        ASSERT_TRUE(m_reader.Open(m_system->Drives()[0].devicePath));
    }

    // Adds a fake drive whose tracks begin at sectors 0, 300 and 600. Each track therefore holds
    // 300 sectors, as the cancel test's check of track 1's WAV shows. The drive state is returned
    // so tests can set errorSector, delays and hooks, or read back ejects and reads.
    std::shared_ptr<FakeDriveState> OpenFakeDrive()
    {
        const auto state = m_system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 300, 600}, {}, 900});
        EXPECT_TRUE(m_reader.Open(QStringLiteral("/dev/sr0")));
        return state;
    }

    // "0N. Track N.<format>" in the folder: a name with a dot before the extension.
    QString Target(int track, const QString& format) const
    {
        // Example: track 2 in format "MP3" gives "<folder>/02. Track 2.MP3". The extension is the
        // run's format as given, while tests find the results under lowercase extensions.
        return m_folder.Path() + QStringLiteral("/0%1. Track %1.%2").arg(track).arg(format);
    }
    // Same pattern with the extension the test names, used to find the files a run leaves, e.g.
    // File(1, "wav") is "<folder>/01. Track 1.wav".
    QString File(int track, const QString& extension) const
    {
        return m_folder.Path() + QStringLiteral("/0%1. Track %1.%2").arg(track).arg(extension);
    }

    // One track entry per flag, numbered from 1. A checked track gets its Target and an unchecked
    // one gets NotSelectedTarget. Every entry carries its tag values.
    TProcessingRun Run(const QString& format, const std::vector<bool>& checked)
    {
        TProcessingRun run;
        run.Format = format;
        for (size_t i = 0; i < checked.size(); ++i) {
            const int track = int(i) + 1;
            run.Tracks.push_back({checked[i], checked[i] ? Target(track, format) : NotSelectedTarget, TrackValues(track)});
        }
        return run;
    }

    // Starts a worker on run and serves its host calls until it has released itself.
    void Process(TProcessingRun run, bool ejectWhenDone = false, bool cancelFirst = false)
    {
        // m_worker is a QPointer, so it becomes null as soon as the worker deletes itself; the
        // checks below rely on that.
        m_worker = new TTrackProcesser(m_host, m_reader, m_encoder, std::move(run)); // releases itself
        m_worker->SetEjectWhenDone(ejectWhenDone);
        // Cancelling before start tests that a cancel made before the thread runs is not lost.
        if (cancelFirst)
            m_worker->Cancel();
        QEventLoop loop;
        // The loop runs on the main thread, so the worker's queued host calls are served here
        // until the worker is destroyed.
        QObject::connect(m_worker, &QObject::destroyed, &loop, &QEventLoop::quit);
        // After 120 s the test fails and the loop ends instead of hanging; the worker then is
        // likely still alive and the next check fails too.
        QTimer::singleShot(120000, &loop, [&loop] {
            ADD_FAILURE() << "the run did not end";
            loop.quit();
        });
        // Started only after the destroyed connection exists, so a very short run cannot end
        // unseen.
        m_worker->start();
        loop.exec();
        EXPECT_TRUE(m_worker.isNull()) << "the worker was not released";
        EXPECT_FALSE(m_host.offGuiThread) << "a host call ran off the GUI thread";
        ASSERT_FALSE(m_host.calls.isEmpty());
        EXPECT_EQ(m_host.calls.last(), QStringLiteral("ProcessingEnded"));
    }

    // The bytes the fake source holds for this sector range. For example, SourceAudio(600, 300) is
    // PositionalAudio(1411200, 705600).
    QByteArray SourceAudio(int firstSector, int sectors) const
    {
        return PositionalAudio(qint64(firstSector) * kSector, qint64(sectors) * kSector);
    }
    // The files of the run in the folder, temporaries too, without the disc image.
    QStringList Names() const
    {
        // Matches names starting with "0" or a dot, hidden files included, sorted by name. The
        // disc image stays out as long as its names start with neither.
        return QDir(m_folder.Path()).entryList({"0*", ".*"}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    TempFolder m_folder;
    ScopedFakeCdSystem m_system;
    TCdReader m_reader;
    TLameCoder m_encoder;
    RecordingHost m_host;
    CdImage m_image;
    QPointer<TTrackProcesser> m_worker;
};

// Only tracks 1 and 3 are checked. DeleteWav is set, yet the WAV files must remain because they
// are the run's result.
TEST_F(TrackProcesserTest, WavRoadRipsTheCheckedTracksExactly)
{
    OpenImage();
    TProcessingRun run = Run(QStringLiteral("WAV"), {true, false, true});
    run.DeleteWav = true; // the WAV is the result here: never deleted
    run.SegnalaAdOgniTraccia = true;
    Process(std::move(run));

    // Track 1 is File(1) and trackStarts[0]; each WAV past its header must equal the source audio
    // from that track's start sector.
    for (const int track : {1, 3}) {
        const QByteArray wav = ReadFile(File(track, QStringLiteral("wav")));
        ASSERT_GT(wav.size(), WavHeaderSize) << track;
        EXPECT_TRUE(wav.mid(WavHeaderSize) == SourceAudio(m_image.trackStarts[size_t(track - 1)], kTrackSectors))
            << "track " << track;
    }
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("wav"))));
    EXPECT_EQ(QDir(m_folder.Path()).entryList({QStringLiteral("0*")}).size(), 2);

    // SelectTrack takes zero-based indexes (0 and 2 for tracks 1 and 3). With SegnalaAdOgniTraccia
    // each track gets its own notice. The controls are switched back on twice before the tray
    // stops cycling.
    const QStringList expectedOrder{
        QStringLiteral("SwitchControls 0"),
        QStringLiteral("SetTrayCycling 1"),
        QStringLiteral("SelectTrack 0"),
        QStringLiteral("SetStatus 1 Estrazione traccia 1 in corso"),
        QStringLiteral("RipDone"),
        QStringLiteral("NotifyDone"),
        QStringLiteral("SelectTrack 2"),
        QStringLiteral("SetStatus 1 Estrazione traccia 3 in corso"),
        QStringLiteral("RipDone"),
        QStringLiteral("NotifyDone"),
        QStringLiteral("SwitchControls 1"),
        QStringLiteral("SwitchControls 1"),
        QStringLiteral("SetTrayCycling 0"),
        QStringLiteral("ProcessingEnded"),
    };
    QStringList calls = m_host.calls;
    // Level 0 statuses are filtered out so that the order check covers only the other calls.
    calls.removeIf([](const QString& call) { return call.startsWith(QLatin1String("SetStatus 0")); });
    EXPECT_EQ(calls, expectedOrder);
    EXPECT_GT(m_host.ripProgressCalls, 0);
    ASSERT_EQ(m_host.notices.size(), 2u);
    EXPECT_EQ(m_host.notices[0].first, NotifyInfo);
    EXPECT_TRUE(m_host.notices[0].second.startsWith(QStringLiteral("La traccia 1 è stata correttamente estratta (")));
    // The second notice's text also appears as a level 0 status.
    EXPECT_TRUE(m_host.HasStatus(0, m_host.notices[1].second));
    EXPECT_TRUE(m_host.exceptions.isEmpty());
}

// The ID3v1 block at the end of a file, its fields without their padding.
struct Id3v1 {
    QByteArray title, artist, album, year, comment;
    int track = -1;
    int genre = -1;
};

// Reads the last 128 bytes as an ID3v1 block. The layout is "TAG", then title at 3 (30), artist at
// 33 (30), album at 63 (30), year at 93 (4) and comment at 97 (28). A zero byte 125 marks a track
// number in byte 126, and genre is byte 127. A missing block fails the test and yields default
// fields.
Id3v1 Id3v1Of(const QString& path)
{
    const QByteArray file = ReadFile(path);
    const QByteArray tag = file.right(128);
    if (!tag.startsWith("TAG")) {
        ADD_FAILURE() << "no ID3v1 block in " << path.toStdString();
        return {};
    }
    const auto field = [&tag](int at, int size) {
        return QByteArray(tag.constData() + at, size).split('\0').first().trimmed();
    };
    return {field(3, 30), field(33, 30), field(63, 30), field(93, 4), field(97, 28),
            tag[125] == 0 ? quint8(tag[126]) : -1, quint8(tag[127])};
}

TEST_F(TrackProcesserTest, Mp3RoadEncodesTagsAndDeletesTheWav)
{
    OpenImage();
    TProcessingRun run = Run(QStringLiteral("MP3"), {true, true, false});
    run.DeleteWav = true;
    // A title with a CRLF inside must reach the tag as "Two Lines", with the break turned into one
    // space.
    run.Tracks[1].Values[1] = QStringLiteral("TRACKTITLE=Two\r\nLines");
    Process(std::move(run));

    for (const int track : {1, 2}) {
        const QByteArray mp3 = ReadFile(File(track, QStringLiteral("mp3")));
        ASSERT_GT(mp3.size(), 1000) << track;
        EXPECT_FALSE(QFile::exists(File(track, QStringLiteral("wav")))) << track;
        const Id3v1 tag = Id3v1Of(File(track, QStringLiteral("mp3")));
        EXPECT_EQ(tag.title, track == 1 ? QByteArray("Song 1") : QByteArray("Two Lines"));
        EXPECT_EQ(tag.artist, "The Artist");
        EXPECT_EQ(tag.album, "The Album");
        EXPECT_EQ(tag.year, "1999");
        EXPECT_EQ(tag.comment, "Ripped");
        EXPECT_EQ(tag.track, track);
        EXPECT_EQ(tag.genre, 8); // Jazz
    }
    // Indexes here are zero-based: 0 is track 1 and 1 is track 2.
    EXPECT_TRUE(m_host.Called(QStringLiteral("LameCoderBeginFile 0")));
    EXPECT_TRUE(m_host.Called(QStringLiteral("LameCoderEndFile 1")));
    EXPECT_TRUE(m_host.exceptions.isEmpty());
}

TEST_F(TrackProcesserTest, TheHostGetsEachMp3PercentageOncePerFile)
{
    // Track 1 takes more encoder chunks than there are percentages; track 2 takes one chunk,
    // so its only report is the 100 that ended track 1.
    m_system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 300, 301}, {}, 900});
    ASSERT_TRUE(m_reader.Open(QStringLiteral("/dev/sr0")));
    Process(Run(QStringLiteral("MP3"), {true, true, false}));

    ASSERT_EQ(m_host.mp3Percents.size(), 2u);
    for (const std::vector<int>& percents : m_host.mp3Percents) {
        ASSERT_FALSE(percents.empty());
        // greater_equal finds any neighbour pair where the earlier value is not below the later,
        // so passing means the list strictly increases.
        EXPECT_TRUE(std::adjacent_find(percents.begin(), percents.end(), std::greater_equal<>()) == percents.end())
            << "a percentage came twice or went back";
        EXPECT_EQ(percents.back(), 100);
    }
    EXPECT_TRUE(m_host.exceptions.isEmpty());
}

// Track 1's encoding fails while track 2's succeeds. Despite DeleteWav, the failed track keeps its
// WAV, and the summary names only track 1.
TEST_F(TrackProcesserTest, AFailedMp3EncodingKeepsTheWavAndIsCounted)
{
    OpenImage();
    TProcessingRun run = Run(QStringLiteral("MP3"), {true, true, false});
    run.DeleteWav = true;
    // A directory at the MP3's path means the encoder cannot open that name as a file.
    ASSERT_TRUE(QDir().mkpath(File(1, QStringLiteral("mp3")))); // the MP3 cannot be created
    Process(std::move(run));

    EXPECT_EQ(m_host.exceptions.size(), 1);
    EXPECT_TRUE(m_host.HasStatus(2, QStringLiteral("Errore in estrazione traccia 1")));
    EXPECT_TRUE(QFile::exists(File(1, QStringLiteral("wav"))));
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("wav"))));
    EXPECT_TRUE(QFile::exists(File(2, QStringLiteral("mp3"))));
    EXPECT_EQ(m_host.statuses.back(), Status(2, QStringLiteral("Tracce non estratte: 1")));
}

// A run that deletes its WAV files keeps none: an earlier WAV of a track's name is no target.
TEST_F(TrackProcesserTest, DeletedWavIsNoTargetOfTheOneClickRip)
{
    OpenImage();
    // An earlier WAV rip of track 1 sits at the name the new rip would take.
    m_folder.Write(QFileInfo(File(1, QStringLiteral("wav"))).fileName(), "an earlier WAV rip");
    TProcessingRun run = Run(QStringLiteral("MP3"), {true, false, false});
    run.DeleteWav = true;
    run.KeepExisting = true; // as the one-click rip does
    Process(std::move(run));

    // Only the new MP3 is added. The run's own WAV is deleted rather than taking a free name like
    // "(2)", and the earlier WAV is left as it was.
    EXPECT_EQ(Names(), QStringList({"01. Track 1.mp3", "01. Track 1.wav"}));
    EXPECT_EQ(ReadFile(File(1, QStringLiteral("wav"))), "an earlier WAV rip");
    EXPECT_GT(ReadFile(File(1, QStringLiteral("mp3"))).size(), 1000);
    EXPECT_TRUE(m_host.exceptions.isEmpty()) << m_host.exceptions.join(u'\n').toStdString();
}

// The rip a failed encoding keeps was to be deleted: it replaces no file, and the run says where it is.
TEST_F(TrackProcesserTest, DeletedWavIsNoTargetWhenAFailedEncodingKeepsTheRip)
{
    // Each row lists earlier WAV files at the track's names and the name the kept rip must take:
    // the first free one, with " (2)" or " (3)" added.
    const struct {
        const char* format;
        QStringList earlier;
        const char* kept;
    } rows[] = {
        {"MP3", {}, "01. Track 1.wav"},
        {"MP3", {"01. Track 1.wav"}, "01. Track 1 (2).wav"},
        {"OGG", {"01. Track 1.wav", "01. Track 1 (2).wav"}, "01. Track 1 (3).wav"},
    };
    OpenImage();
    // The MP3 cannot be created; the Ogg encoder fails.
    ASSERT_TRUE(QDir().mkpath(File(1, QStringLiteral("mp3"))));
    m_host.oggSucceeds = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kept);
        // The folder is emptied between rows; the image stays because Names leaves it out.
        for (const QString& name : Names())
            QFile::remove(m_folder.File(name));
        for (const QString& name : row.earlier)
            m_folder.Write(name, "an earlier WAV rip");
        // Statuses are cleared so statuses.back() belongs to this row's run.
        m_host.statuses.clear();
        TProcessingRun run = Run(QString::fromLatin1(row.format), {true, false, false});
        run.DeleteWav = true;
        Process(std::move(run));

        for (const QString& name : row.earlier)
            EXPECT_EQ(ReadFile(m_folder.File(name)), "an earlier WAV rip") << name.toStdString();
        const QString kept = m_folder.File(QString::fromLatin1(row.kept));
        EXPECT_EQ(ReadFile(kept).mid(WavHeaderSize), SourceAudio(0, kTrackSectors));
        // The status must give the full path of the kept rip, so the user can find it under its
        // free name.
        EXPECT_TRUE(m_host.HasStatus(2, QStringLiteral("La traccia 1 estratta è conservata in ") + kept));
        EXPECT_EQ(m_host.statuses.back(), Status(2, QStringLiteral("Tracce non estratte: 1")));
        QStringList expected = row.earlier;
        expected << QString::fromLatin1(row.kept);
        expected.sort();
        EXPECT_EQ(Names(), expected);
    }
}

// A link at a track's name, also one that leads nowhere, is an entry the run must not replace:
// the one-click rip and the rip a failed encoding keeps take the next free name.
TEST_F(TrackProcesserTest, DanglingLinkIsATargetNoRunReplaces)
{
    // Both rows meet the same dangling link. One keeps existing files directly, and the other
    // keeps its rip only because the MP3 encoding fails.
    const struct {
        const char* name;
        const char* format;
        bool keepExisting;
        bool deleteWav;
    } rows[] = {
        {"a one-click rip", "WAV", true, false},
        {"the rip a failed encoding keeps", "MP3", false, true},
    };
    OpenImage();
    // The MP3 cannot be created.
    ASSERT_TRUE(QDir().mkpath(File(1, QStringLiteral("mp3"))));
    const QString link = File(1, QStringLiteral("wav"));
    const QString nowhere = m_folder.File(QStringLiteral("gone.wav"));
    // The first free name after the link's, where each row's WAV must land.
    const QString free = m_folder.Path() + QStringLiteral("/01. Track 1 (2).wav");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same state: no free-name file and a fresh link to a file that
        // does not exist.
        QFile::remove(free);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(nowhere, link));
        TProcessingRun run = Run(QString::fromLatin1(row.format), {true, false, false});
        run.KeepExisting = row.keepExisting;
        run.DeleteWav = row.deleteWav;
        Process(std::move(run));

        // The link still points at the same path, so the run did not replace it.
        EXPECT_EQ(QFileInfo(link).symLinkTarget().toStdString(), nowhere.toStdString()) << "the link was replaced";
        // Nothing was written through the link into its missing target.
        EXPECT_FALSE(QFile::exists(nowhere));
        EXPECT_EQ(ReadFile(free).mid(WavHeaderSize), SourceAudio(0, kTrackSectors));
    }
}

// Every track of a three-track MP3 run runs out of space while writing its WAV.
TEST_F(TrackProcesserTest, AFullDiskFailsEachTrackWithOneBoxAndLeavesNothingCutShort)
{
    OpenImage();
    QStringList filesAtTheBox;
    // Snapshots the run's files at the moment the error box opens.
    m_host.onException = [&] { filesAtTheBox = QDir(m_folder.Path()).entryList({"0*", ".*"}, QDir::Files | QDir::Hidden); };
    {
        // Files may grow to the WAV header plus half a track (188160 bytes of audio), so each
        // track's WAV write fails midway. The limit ends with this scope, before the checks.
        const FileSizeLimit fullDisk(WavHeaderSize + kTrackSectors * kSector / 2);
        Process(Run(QStringLiteral("MP3"), {true, true, true}));
    }

    EXPECT_EQ(m_host.exceptions.size(), 1);
    // No partial file may remain by the time the box shows.
    EXPECT_TRUE(filesAtTheBox.isEmpty()) << filesAtTheBox.join(", ").toStdString();
    EXPECT_TRUE(QDir(m_folder.Path()).entryList({"0*", ".*"}, QDir::Files | QDir::Hidden).isEmpty());
    // The failure text names the WAV's final path, not any temporary name.
    const auto failure = [this](int track) {
        return QStringLiteral("Cannot write file \"%1\". File too large").arg(File(track, "wav"));
    };
    for (const int track : {1, 2, 3})
        EXPECT_TRUE(m_host.HasStatus(2, failure(track))) << failure(track).toStdString();
    // Only the first failure opens the box; the later ones are statuses only.
    EXPECT_EQ(m_host.exceptions.value(0), failure(1));
    EXPECT_TRUE(m_host.Called(QStringLiteral("ClearProgress")));
    EXPECT_EQ(m_host.statuses.back(), Status(2, QStringLiteral("Tracce non estratte: 1, 2, 3")));
}

// The Ogg path: the host encodes off the GUI thread from a WAV and a tag file. The result then
// gets an ID3v1 title, and both intermediates are removed.
TEST_F(TrackProcesserTest, OggRoadHandsTheTagFileAndTagsTheResult)
{
    OpenImage();
    TProcessingRun run = Run(QStringLiteral("OGG"), {false, true, false});
    run.DeleteWav = true;
    Process(std::move(run));

    EXPECT_TRUE(m_host.oggOnWorkerThread);
    // Expected tag file: seven CRLF lines in a fixed order whose keys differ from the input's
    // (CDARTIST becomes ARTIST, TRACKTITLE becomes TITLE).
    EXPECT_EQ(m_host.tagFileBytes, "TRACKNUMBER=2\r\nARTIST=The Artist\r\nALBUM=The Album\r\nGENRE=Jazz\r\n"
                                   "YEAR=1999\r\nTITLE=Song 2\r\nCOMMENT=Ripped\r\n");
    EXPECT_EQ(m_host.oggWavBytes.mid(WavHeaderSize), SourceAudio(m_image.trackStarts[1], kTrackSectors));
    const QByteArray ogg = ReadFile(File(2, QStringLiteral("ogg")));
    EXPECT_TRUE(ogg.startsWith("OggS fake stream"));
    // The title is read from an ID3v1 block at the end of the fake Ogg stream.
    EXPECT_EQ(Id3v1Of(File(2, QStringLiteral("ogg"))).title, "Song 2");
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("tag"))));
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("wav"))));
}

// A failed Ogg encoding gets no tag, and its tag file is removed. The WAV is kept despite
// DeleteWav, and with SegnalaAlTermine the only notice is the error summary.
TEST_F(TrackProcesserTest, AFailedOggConversionGetsNoTagAndKeepsTheWav)
{
    OpenImage();
    m_host.oggSucceeds = false;
    TProcessingRun run = Run(QStringLiteral("OGG"), {true, false, false});
    run.DeleteWav = true;
    run.SegnalaAlTermine = true;
    Process(std::move(run));

    EXPECT_FALSE(QFile::exists(File(1, QStringLiteral("ogg"))));
    EXPECT_FALSE(QFile::exists(File(1, QStringLiteral("tag"))));
    EXPECT_TRUE(QFile::exists(File(1, QStringLiteral("wav"))));
    EXPECT_TRUE(m_host.HasStatus(2, QStringLiteral("Errore in estrazione traccia 1")));
    EXPECT_EQ(m_host.notices, (std::vector<Status>{{NotifyError, QStringLiteral("Tracce non estratte: 1")}}));
}

// Keys match whatever their case ("tracktitle" counts). A missing key gives an empty value. CRLF,
// CR and LF each become one space ("A\r\nB\rC\nD" gives "A B C D"). Only the first '=' splits, so
// "x=y" is kept whole.
TEST(TagFileText, HasSevenLinesWhateverTheValues)
{
    const QStringList values{QStringLiteral("tracktitle=A\r\nB\rC\nD"), QStringLiteral("CDARTIST=Ünïcode"),
                             QStringLiteral("COMMENT=x=y")};
    EXPECT_EQ(TTrackProcesser::TagFileText(values),
              QStringLiteral("TRACKNUMBER=\r\nARTIST=Ünïcode\r\nALBUM=\r\nGENRE=\r\nYEAR=\r\nTITLE=A B C D\r\nCOMMENT=x=y\r\n"));
}

// Cancelling at track 2's first progress ends the run there. There is no notice despite
// SegnalaAlTermine, and no eject despite both eject options. Track 1 stays complete at 300
// sectors.
TEST_F(TrackProcesserTest, CancelDuringTrackTwoStopsThere)
{
    const auto drive = OpenFakeDrive();
    TProcessingRun run = Run(QStringLiteral("WAV"), {true, true, true});
    run.SegnalaAlTermine = true;
    run.EspelliAlTermine = true;
    // currentTrack 1 is track 2. Requiring percent > 0 makes the cancel land after the track's
    // reading has begun.
    m_host.onRipProgress = [this](int percent) {
        if (m_host.currentTrack == 1 && percent > 0 && m_worker)
            m_worker->Cancel();
    };
    Process(std::move(run), true);

    EXPECT_TRUE(m_host.HasStatus(1, QStringLiteral("Estrazione traccia 2 in corso")));
    EXPECT_EQ(m_host.statuses.back(), Status(2, kUserAbort));
    EXPECT_FALSE(m_host.HasStatus(1, QStringLiteral("Estrazione traccia 3 in corso")));
    EXPECT_EQ(m_host.currentTrack, 1);
    EXPECT_TRUE(m_host.Called(QStringLiteral("ClearProgress")));
    EXPECT_TRUE(m_host.notices.empty());
    EXPECT_EQ(drive->ejects, 0);
    EXPECT_EQ(ReadFile(File(1, QStringLiteral("wav"))).size(), WavHeaderSize + 300 * kSector);
    // What track 2 had written goes with it; track 3 was never begun.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"01. Track 1.wav"});
}

TEST_F(TrackProcesserTest, ACancelBeforeTheThreadBeginsIsKept)
{
    const auto drive = OpenFakeDrive();
    // The third argument cancels before start.
    Process(Run(QStringLiteral("WAV"), {true, true, true}), false, true);

    // The run posts only track 1's start status and then the abort, and it never reads the drive.
    EXPECT_EQ(m_host.statuses, (std::vector<Status>{{1, QStringLiteral("Estrazione traccia 1 in corso")}, {2, kUserAbort}}));
    EXPECT_TRUE(drive->reads.empty());
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("wav"))));
}

// The run leaves DeleteWav at its default. The test expects track 3's WAV to stay beside its MP3,
// and the failed track 2 to get neither file nor an encoding.
TEST_F(TrackProcesserTest, AReadErrorFailsOneTrackAndTheNextIsProcessed)
{
    const auto drive = OpenFakeDrive();
    // Sector 450 lies inside track 2, which spans sectors 300 to 599 on this drive.
    drive->errorSector = 450; // inside track 2
    TProcessingRun run = Run(QStringLiteral("MP3"), {true, true, true});
    run.SegnalaAlTermine = true;
    Process(std::move(run));

    EXPECT_TRUE(m_host.HasStatus(2, QStringLiteral("Read error at sector 443")));
    EXPECT_TRUE(m_host.HasStatus(2, QStringLiteral("Errore in estrazione traccia 2")));
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("mp3"))));
    EXPECT_FALSE(m_host.Called(QStringLiteral("LameCoderBeginFile 1")));
    EXPECT_TRUE(QFile::exists(File(3, QStringLiteral("mp3"))));
    EXPECT_EQ(ReadFile(File(3, QStringLiteral("wav"))).mid(WavHeaderSize), SourceAudio(600, 300));
    EXPECT_EQ(m_host.statuses.back(), Status(2, QStringLiteral("Tracce non estratte: 2")));
    EXPECT_EQ(m_host.notices, (std::vector<Status>{{NotifyError, QStringLiteral("Tracce non estratte: 2")}}));
}

// Cutting the image to 180 sectors leaves 20 of track 2 and none of track 3. Each of the two
// tracks fails with its own read error and status, and the summary names both.
TEST_F(TrackProcesserTest, ATruncatedImageFailsItsDamagedTracksEachWithAReasonAndNamesThem)
{
    OpenImage();
    // The image is reopened after the resize so the reader sees the shorter file.
    ASSERT_TRUE(QFile(m_image.binFile).resize(qint64(kTrackSectors + 20) * kSector)); // inside track 2
    ASSERT_TRUE(m_reader.Open(m_system->Drives()[0].devicePath));
    Process(Run(QStringLiteral("WAV"), {true, true, true}));

    EXPECT_EQ(ReadFile(File(1, QStringLiteral("wav"))).mid(WavHeaderSize), SourceAudio(0, kTrackSectors));
    std::vector<Status> failures;
    std::copy_if(m_host.statuses.begin(), m_host.statuses.end(), std::back_inserter(failures),
                 [](const Status& status) { return status.first == 2; });
    EXPECT_EQ(failures, (std::vector<Status>{{2, QStringLiteral("Read error at sector %1").arg(kTrackSectors + 13)},
                                             {2, QStringLiteral("Errore in estrazione traccia 2")},
                                             {2, QStringLiteral("Read error at sector %1").arg(2 * kTrackSectors)},
                                             {2, QStringLiteral("Errore in estrazione traccia 3")},
                                             {2, QStringLiteral("Tracce non estratte: 2, 3")}}));
    // The first failed read opens the run's one box.
    EXPECT_EQ(m_host.exceptions, QStringList{QStringLiteral("Read error at sector %1").arg(kTrackSectors + 13)});
}

// The disc marks track 2 as data and the run entry says so too. That track fails without a start
// status and without writing anything, while track 3 is still encoded.
TEST_F(TrackProcesserTest, ACheckedDataTrackFailsAndWritesNothing)
{
    m_system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 300, 600}, {false, true, false}, 900});
    ASSERT_TRUE(m_reader.Open(QStringLiteral("/dev/sr0")));
    TProcessingRun run = Run(QStringLiteral("MP3"), {false, true, true});
    run.Tracks[1].Data = true;
    Process(std::move(run));

    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("wav"))));
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("mp3"))));
    EXPECT_TRUE(QFile::exists(File(3, QStringLiteral("mp3"))));
    EXPECT_TRUE(m_host.HasStatus(2, QStringLiteral("La traccia 2 è una traccia dati")));
    EXPECT_FALSE(m_host.HasStatus(1, QStringLiteral("Estrazione traccia 2 in corso")));
    EXPECT_EQ(m_host.exceptions, QStringList{QStringLiteral("La traccia 2 è una traccia dati")});
    EXPECT_EQ(m_host.statuses.back(), Status(2, QStringLiteral("Tracce non estratte: 2")));
}

// One free base serves both of a track's files. Track 1's MP3 is taken, so its WAV and MP3 both
// use " (2)". Track 2 has its WAV and its " (2).mp3" taken, so both use " (3)". Track 3 takes the
// plain names.
TEST_F(TrackProcesserTest, KeepingExistingFilesGivesTheNewOnesFreeNames)
{
    OpenImage();
    m_folder.Write(QFileInfo(File(1, QStringLiteral("mp3"))).fileName(), "the first disc's track 1");
    m_folder.Write(QFileInfo(File(2, QStringLiteral("wav"))).fileName(), "the first disc's WAV of track 2");
    m_folder.Write(QFileInfo(File(2, QStringLiteral("wav"))).completeBaseName() + QStringLiteral(" (2).mp3"), "taken too");
    TProcessingRun run = Run(QStringLiteral("MP3"), {true, true, true});
    run.KeepExisting = true;
    Process(std::move(run));

    EXPECT_EQ(ReadFile(File(1, QStringLiteral("mp3"))), "the first disc's track 1");
    EXPECT_EQ(ReadFile(File(2, QStringLiteral("wav"))), "the first disc's WAV of track 2");
    const QString base = m_folder.Path() + QStringLiteral("/0%1. Track %1");
    EXPECT_EQ(ReadFile(base.arg(1) + QStringLiteral(" (2).wav")).mid(WavHeaderSize), SourceAudio(0, kTrackSectors));
    EXPECT_GT(ReadFile(base.arg(1) + QStringLiteral(" (2).mp3")).size(), 1000);
    EXPECT_EQ(ReadFile(base.arg(2) + QStringLiteral(" (3).wav")).mid(WavHeaderSize),
              SourceAudio(m_image.trackStarts[1], kTrackSectors));
    EXPECT_GT(ReadFile(base.arg(2) + QStringLiteral(" (3).mp3")).size(), 1000);
    EXPECT_TRUE(QFile::exists(File(3, QStringLiteral("mp3"))));
    EXPECT_TRUE(m_host.exceptions.isEmpty());
}

// Free names are shortened to stay within 255 bytes. 251 x's plus ".MP3" fill 255 bytes, and free
// names become 247 x's plus " (2)" plus the extension, again 255. The 83 CJK characters take 3
// UTF-8 bytes each (249), plus "ab" and ".MP3" for 255. The free name keeps 82 characters (246)
// plus " (2)" plus the extension, 254 bytes, since a character is never split.
TEST_F(TrackProcesserTest, AFreeNameStillFitsTheFileSystemWhenTheNameWasAtItsLimit)
{
    OpenImage();
    // Each title fills the 255 bytes a name may take, with the run's ".MP3".
    const QStringList titles{QString(251, u'x'), QString(83, QChar(0x97F3)) + QStringLiteral("ab")};
    TProcessingRun run = Run(QStringLiteral("MP3"), {true, true, false});
    run.KeepExisting = true;
    for (int i = 0; i < titles.size(); ++i) {
        run.Tracks[size_t(i)].Target = m_folder.File(titles[i] + QStringLiteral(".MP3"));
        ASSERT_EQ(QFileInfo(run.Tracks[size_t(i)].Target).fileName().toUtf8().size(), 255);
        // The taken file is the lowercase ".mp3" name, while the run's target ends in ".MP3".
        m_folder.Write(titles[i] + QStringLiteral(".mp3"), "the first rip");
    }
    Process(std::move(run));

    EXPECT_TRUE(m_host.exceptions.isEmpty()) << m_host.exceptions.join(u'\n').toStdString();
    // Cut at a whole character, to the room the number needs.
    const QStringList freeBases{QString(247, u'x') + QStringLiteral(" (2)"), QString(82, QChar(0x97F3)) + QStringLiteral(" (2)")};
    for (const QString& base : freeBases) {
        for (const char* extension : {".wav", ".mp3"}) {
            const QString name = base + QLatin1String(extension);
            EXPECT_LE(name.toUtf8().size(), 255);
            EXPECT_TRUE(QFile::exists(m_folder.File(name))) << name.toStdString();
        }
    }
    for (const QString& title : titles)
        EXPECT_EQ(ReadFile(m_folder.File(title + QStringLiteral(".mp3"))), "the first rip");
}

// What a track leaves in its folder at each step, by the format and the delete-WAV option.
struct IntermediatesCase {
    const char* name;
    const char* format;
    bool deleteWav;
    QStringList finalNames; // of track 1, once done
};

class Intermediates : public TrackProcesserTest, public ::testing::WithParamInterface<IntermediatesCase> {
protected:
    // Maps each run file in the folder (temporaries included) to its bytes, for a later replay.
    std::map<QString, QByteArray> FolderContents() const
    {
        std::map<QString, QByteArray> contents;
        for (const QString& name : Names())
            contents[name] = ReadFile(m_folder.File(name));
        return contents;
    }
};

// The first run snapshots the folder as encoding begins, when every file there must still have a
// hidden dot name. The snapshot is then replayed, backdated by 120 s, as a killed run would leave
// it. The next run must take the plain names and sweep the leftovers.
TEST_P(Intermediates, KeepTemporaryNamesUntilTheTrackIsDoneAndAKilledRunsAreSwept)
{
    const IntermediatesCase& test = GetParam();
    OpenImage();
    // Built twice, so both runs get identical settings, including KeepExisting as in the one-click
    // rip.
    const auto runOfTrackOne = [&] {
        TProcessingRun run = Run(QLatin1String(test.format), {true, false, false});
        run.DeleteWav = test.deleteWav;
        run.KeepExisting = true; // as the one-click rip does
        return run;
    };
    // The moment a kill during the encoding would meet.
    std::map<QString, QByteArray> atTheEncoding;
    m_host.onEncode = [&] { atTheEncoding = FolderContents(); };
    Process(runOfTrackOne());

    ASSERT_FALSE(atTheEncoding.empty()) << "the encoding never began";
    for (const auto& [name, bytes] : atTheEncoding)
        EXPECT_TRUE(name.startsWith(u'.')) << name.toStdString() << " has its final name before the track is done";
    EXPECT_EQ(Names().join(", "), test.finalNames.join(", "));
    if (!test.deleteWav) {
        EXPECT_EQ(ReadFile(File(1, QStringLiteral("wav"))).mid(WavHeaderSize), SourceAudio(0, kTrackSectors));
    }

    // The same folder as a kill at that moment leaves it, a while ago.
    for (const QString& name : Names())
        QFile::remove(m_folder.File(name));
    for (const auto& [name, bytes] : atTheEncoding) {
        // Recreates each temporary with its snapshot bytes, then backdates its modification time.
        QFile file(m_folder.Write(name, bytes));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    // The hook is dropped so the second run's encoding does not overwrite the snapshot being
    // replayed.
    m_host.onEncode = nullptr;
    Process(runOfTrackOne());
    EXPECT_EQ(Names().join(", "), test.finalNames.join(", "))
        << "the next run takes the first names and sweeps what the kill left";
    EXPECT_TRUE(m_host.exceptions.isEmpty()) << m_host.exceptions.join(u'\n').toStdString();
}

// The four combinations of MP3/Ogg and keeping/deleting the WAV, each with the names track 1 must
// end with.
const IntermediatesCase kIntermediatesCases[] = {
    {"Mp3KeepingTheWav", "MP3", false, {"01. Track 1.mp3", "01. Track 1.wav"}},
    {"Mp3DeletingTheWav", "MP3", true, {"01. Track 1.mp3"}},
    {"OggKeepingTheWav", "OGG", false, {"01. Track 1.ogg", "01. Track 1.wav"}},
    {"OggDeletingTheWav", "OGG", true, {"01. Track 1.ogg"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Intermediates, ::testing::ValuesIn(kIntermediatesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Of two old hidden ".part" files, the run removes only the one whose name has its program's
// prefix. The other, differently named, stays.
TEST_F(TrackProcesserTest, ARunSweepsOnlyItsProgramsStaleTemporariesFromItsFolder)
{
    OpenImage();
    // An hour old, so both files look left over from an earlier run.
    const QDateTime longAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString& name : {QStringLiteral(".kestrun-killed01.part"), QStringLiteral(".aB3dE6gH.part")}) {
        QFile file(m_folder.Write(name, "left by a killed run"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    Process(Run(QStringLiteral("WAV"), {true, false, false}));
    EXPECT_FALSE(QFile::exists(m_folder.File(QStringLiteral(".kestrun-killed01.part"))));
    EXPECT_TRUE(QFile::exists(m_folder.File(QStringLiteral(".aB3dE6gH.part"))));
}

// A window going away mid-track: the test abandons and deletes the worker itself on the main
// thread. The earlier complete WAV of track 2 must survive, and the folder must hold no
// temporaries.
TEST_F(TrackProcesserTest, AbandoningARunKeepsTheFileOfThatNameFromBefore)
{
    const auto drive = OpenFakeDrive();
    // Slows each read so the abandon lands while track 2 is still being read.
    drive->readDelayMs = 2;
    const QString earlier = m_folder.Write(QFileInfo(File(2, QStringLiteral("wav"))).fileName(), "a complete earlier rip");
    // Abandoned from the GUI thread, as a window going away does, mid-way through track 2.
    drive->onRead = [this, done = std::make_shared<std::atomic<bool>>(false)](int lsn) {
        if (lsn >= 400 && !done->exchange(true))
            QMetaObject::invokeMethod(qApp, [this] {
                m_worker->Abandon();
                delete m_worker;
            }, Qt::QueuedConnection);
    };
    // Not run through Process, because here the test deletes the worker rather than the worker
    // releasing itself.
    m_worker = new TTrackProcesser(m_host, m_reader, m_encoder, Run(QStringLiteral("WAV"), {true, true, true}));
    m_worker->start();
    EXPECT_TRUE(WaitFor([this] { return m_worker.isNull(); }));
    EXPECT_EQ(ReadFile(earlier), "a complete earlier rip");
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"01. Track 1.wav", "02. Track 2.wav"}));
}

// Unchecking track 2 while track 1 runs skips it. That is not a failure, so the end notice still
// reports all done.
TEST_F(TrackProcesserTest, UncheckingAPendingTrackSkipsIt)
{
    OpenFakeDrive();
    TProcessingRun run = Run(QStringLiteral("WAV"), {true, true, true});
    run.SegnalaAlTermine = true;
    m_host.onStatus = [this](const QString& text) {
        if (text == QStringLiteral("Estrazione traccia 1 in corso") && m_worker)
            m_worker->SetTrackChecked(1, false);
    };
    Process(std::move(run));

    EXPECT_TRUE(QFile::exists(File(1, QStringLiteral("wav"))));
    EXPECT_FALSE(QFile::exists(File(2, QStringLiteral("wav"))));
    EXPECT_TRUE(QFile::exists(File(3, QStringLiteral("wav"))));
    EXPECT_EQ(m_host.notices, (std::vector<Status>{{NotifyInfo, kAllDone}}));
}

// The disc is ejected once, on a thread other than the main one, and only after the end notice was
// recorded.
TEST_F(TrackProcesserTest, TheDiscIsEjectedOffTheGuiThreadAfterTheNotice)
{
    const auto drive = OpenFakeDrive();
    bool ejectedOnGuiThread = true;
    size_t noticesBeforeEject = 0;
    drive->onEject = [&] {
        ejectedOnGuiThread = QThread::currentThread() == qApp->thread();
        noticesBeforeEject = m_host.notices.size();
    };
    TProcessingRun run = Run(QStringLiteral("WAV"), {true, false, false});
    run.SegnalaAlTermine = true;
    run.EspelliAlTermine = true;
    Process(std::move(run));

    EXPECT_EQ(drive->ejects, 1);
    EXPECT_FALSE(ejectedOnGuiThread);
    EXPECT_EQ(noticesBeforeEject, 1u);
}

// The end of an uncancelled run: its notice and the ejection of the disc.
struct EndCase {
    const char* name;
    std::vector<bool> checked;
    bool readError; // in track 1
    bool segnalaAlTermine;
    bool espelliAlTermine;
    bool ejectWhenDone;
    std::vector<Status> notices;
    int ejects;
};

class RunEnd : public TrackProcesserTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEnd, NoticesAndEjection)
{
    const EndCase& test = GetParam();
    const auto drive = OpenFakeDrive();
    // Sector 10 lies in track 1, so that track fails.
    if (test.readError)
        drive->errorSector = 10;
    TProcessingRun run = Run(QStringLiteral("WAV"), test.checked);
    run.SegnalaAlTermine = test.segnalaAlTermine;
    run.EspelliAlTermine = test.espelliAlTermine;
    Process(std::move(run), test.ejectWhenDone);

    EXPECT_EQ(m_host.notices, test.notices);
    EXPECT_EQ(drive->ejects, test.ejects);
    EXPECT_EQ(m_host.HasStatus(2, QStringLiteral("Tracce non estratte: 1")), test.readError);
    // A run that had nothing to do says so rather than stay on its start.
    const bool nothingToDo = std::none_of(test.checked.begin(), test.checked.end(), [](bool checked) { return checked; });
    // Only a run with no checked track must end on the level 0 status saying nothing was
    // processed.
    EXPECT_EQ(m_host.statuses.back() == Status(0, QStringLiteral("Nessuna elaborazione")), nothingToDo);
}

// The disc is ejected when either EspelliAlTermine or ejectWhenDone is set, even without a notice.
// An error notice appears only with SegnalaAlTermine, and a run with nothing checked still reports
// all done.
const EndCase kEndCases[] = {
    {"AllDone", {true, false, true}, false, true, false, false, {{NotifyInfo, kAllDone}}, 0},
    {"NothingChecked", {false, false, false}, false, true, false, false, {{NotifyInfo, kAllDone}}, 0},
    {"NoNotice", {true, false, false}, false, false, true, false, {}, 1},
    {"OneFailed", {true, false, true}, true, true, false, false, {{NotifyError, QStringLiteral("Tracce non estratte: 1")}}, 0},
    {"OneFailedQuietly", {true, false, false}, true, false, false, false, {}, 0},
    {"OneClickEjects", {false, true, false}, false, false, false, true, {}, 1},
};

// Each case is named by its name field in the test output.
INSTANTIATE_TEST_SUITE_P(Cases, RunEnd, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
