/*
 * Tests TCdReader, which opens a fake drive or a cue-sheet image, reads its TOC, and rips a track
 * into a WAV file in blocks of sectors, with an optional correction for blocks that come back
 * shifted. Image rips are checked against bchunk's output and against the bytes the image maker
 * wrote. Fake-drive rips are checked against the position-derived audio the fake serves, under
 * shifted reads, read errors, cancels, door locks, full disks and TOC edge cases. Fixtures add a
 * drive in SetUp and steer it through FakeDriveState fields under its lock. FirstReadOffCases and
 * ShiftReads build shift patterns, and MiddleTrackRip compares output with the disc from where the
 * first block began.
 */
#include "cdengine/CdReader.h"
#include "cdengine/WavThread.h"
#include "support/CdImageMaker.h"
#include "support/FakeCdDevice.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

// One raw audio sector: 588 stereo samples of 2 bytes per channel, 4 bytes each.
constexpr int kSector = 2352;

// The audio bytes of a ripped track, after checking that its header claims exactly them.
QByteArray AudioOf(const QString& wavFile)
{
    const QByteArray file = ReadFile(wavFile);
    // A file shorter than a header is a failure and yields empty audio, so the caller's comparison
    // fails instead of reading past the end.
    if (file.size() < WavHeaderSize) {
        ADD_FAILURE() << "no WAV file " << wavFile.toStdString();
        return {};
    }
    const QByteArray audio = file.mid(WavHeaderSize);
    // Offset 42 must hold the audio length, and offset 4 the audio length plus 38, or the header
    // does not describe the bytes after it.
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 42), quint32(audio.size()));
    EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 4), quint32(38 + audio.size()));
    return audio;
}

// The "data" chunk of a WAV file that another program wrote.
QByteArray DataChunkOf(const QString& wavFile)
{
    const QByteArray file = ReadFile(wavFile);
    // Chunks start after the 12-byte RIFF header. Each has a 4-byte id and a 4-byte little-endian
    // size, and odd sizes are padded to even. A 17-byte chunk moves at by 8 + 17 + 1 = 26.
    for (int at = 12; at + 8 <= file.size();) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        if (file.mid(at, 4) == "data")
            return file.mid(at + 8, int(size));
        at += 8 + int(size) + int(size % 2);
    }
    ADD_FAILURE() << "no data chunk in " << wavFile.toStdString();
    return {};
}

TCdReadSettings Settings(int sectors, bool correction, int overlap = 1, int window = 256)
{
    // Overlap 1 and window 256 are the defaults the cases below use.
    TCdReadSettings settings;
    settings.LetturaSettori = sectors;
    settings.AbilitaCorrezione = correction;
    settings.OverlapBlocchi = overlap;
    settings.FinestraConfronto = window;
    return settings;
}

// ---- BIN/CUE images against bchunk ----

struct ImageCase {
    const char* name;
    TCdReadSettings settings;
};

class ImageRip : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageRip, EveryTrackMatchesWhatBchunkExtracts)
{
    TempFolder folder;
    const std::vector<CdImageTrack> tracks{{52}, {1}, {53}, {301}};
    const CdImage image = WriteCdImage(folder.Path(), tracks);
    ScopedFakeCdSystem system;
    system->AddImage(image.cueFile);

    QProcess bchunk;
    bchunk.setWorkingDirectory(folder.Path());
    bchunk.start(QStringLiteral("bchunk"), {QStringLiteral("-w"), image.binFile, image.cueFile, QStringLiteral("ref")});
    ASSERT_TRUE(bchunk.waitForFinished(60000));
    ASSERT_EQ(bchunk.exitCode(), 0) << bchunk.readAllStandardError().toStdString();

    TCdReader reader;
    reader.SetReadSettings(GetParam().settings);
    ASSERT_TRUE(reader.Open(system->Drives()[0].devicePath));
    ASSERT_EQ(reader.TrackCount(), 4);
    for (int track = 1; track <= 4; ++track) {
        const QString wav = folder.File(QStringLiteral("ours%1.wav").arg(track));
        ASSERT_TRUE(reader.ReadTrack(track, wav, {})) << track;
        const QByteArray reference = DataChunkOf(folder.File(QStringLiteral("ref%1.wav").arg(track, 2, 10, QLatin1Char('0'))));
        // The reference must first have exactly the track's sectors × 2352 bytes; then our audio
        // must equal it byte for byte.
        EXPECT_EQ(reference.size(), tracks[size_t(track - 1)].sectors * kSector) << track;
        EXPECT_TRUE(AudioOf(wav) == reference) << "track " << track;
    }

    // Another reader of the format judges our header.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, wave\nw = wave.open(sys.argv[1])\n"
                                 "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())"),
                  folder.File(QStringLiteral("ours4.wav"))});
    ASSERT_TRUE(python.waitForFinished(60000));
    // The expected line has 301 × 588 = 176988 frames, after a trailing blank, as the print call
    // separates its values.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("2 2 44100 ") + QByteArray::number(301 * 588))
        << python.readAllStandardError().toStdString();
}

// Plain 13-sector blocks, corrected ones with overlap 1, 8-sector blocks with overlap 3 and window
// 2352, and one-sector blocks. The name lambda labels each instantiation.
INSTANTIATE_TEST_SUITE_P(
    Settings, ImageRip,
    ::testing::Values(ImageCase{"plain", Settings(13, false)}, ImageCase{"corrected", Settings(13, true, 1, 256)},
                      ImageCase{"wideOverlap", Settings(8, true, 3, 2352)}, ImageCase{"oneSector", Settings(1, false)}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// ---- generated images against the cue sheet's own bytes ----

std::vector<CdImageTrack> NinetyNineTracks()
{
    // Tracks of 3 to 7 sectors (3 + i % 5), the third field set to 2 for every third track from
    // the second.
    std::vector<CdImageTrack> tracks;
    for (int i = 0; i < 99; ++i)
        tracks.push_back({3 + i % 5, false, i % 3 == 1 ? 2 : 0});
    return tracks;
}

struct LayoutCase {
    const char* name;
    std::vector<CdImageTrack> tracks;
    CdImageOptions options;
};

CdImageOptions Options(bool filePerTrack, const QString& binName = {})
{
    CdImageOptions options;
    options.filePerTrack = filePerTrack;
    options.binName = binName;
    return options;
}

class ImageLayout : public ::testing::TestWithParam<LayoutCase> {};

// Data tracks are skipped; each audio track must equal what the image maker wrote for it.
TEST_P(ImageLayout, EveryAudioTrackEqualsTheCueSheetsBytes)
{
    TempFolder folder;
    const LayoutCase& layout = GetParam();
    const CdImage image = WriteCdImage(folder.Path(), layout.tracks, layout.options);
    // A stranger named like the cue sheet never stands in for the file it names.
    if (!layout.options.binName.isEmpty())
        folder.Write(QStringLiteral("disc.bin"), QByteArray(1000 * kSector, 'x'));
    ScopedFakeCdSystem system;
    system->AddImage(image.cueFile);
    TCdReader reader;
    ASSERT_TRUE(reader.Open(system->Drives()[0].devicePath)) << reader.LastError().toStdString();
    ASSERT_EQ(reader.TrackCount(), int(layout.tracks.size()));
    for (int track = 1; track <= reader.TrackCount(); ++track) {
        if (layout.tracks[size_t(track - 1)].data)
            continue;
        const QString wav = folder.File(QStringLiteral("t%1.wav").arg(track));
        ASSERT_TRUE(reader.ReadTrack(track, wav, {})) << track << ": " << reader.LastError().toStdString();
        EXPECT_TRUE(AudioOf(wav) == image.TrackAudio(track)) << "track " << track;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageLayout,
    ::testing::Values(
        // An image is one session: the long track before the data track keeps its end.
        LayoutCase{"longLastAudioBeforeMode1", {{301}, {15553}, {1200, true}}, Options(false)},
        LayoutCase{"ninetyNineTracks", NinetyNineTracks(), Options(false)},
        LayoutCase{"index00Gaps", {{52, false, 7}, {77, false, 13}, {101, false, 40}, {9}}, Options(false)},
        LayoutCase{"pregapSilence", {{52}, {77, false, 0, 150}, {101, false, 5, 33}}, Options(false)},
        LayoutCase{"filePerTrack", {{52, false, 3}, {77, false, 13}, {101, false, 2, 20}, {33}}, Options(true)},
        LayoutCase{"differentlyNamedBin", {{52}, {77}}, Options(false, QStringLiteral("Other Name.bin"))}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(TCdReader, ATruncatedBinFailsExactlyItsDamagedTracksWithAReason)
{
    TempFolder folder;
    // Four tracks of 100 sectors. Track 3 spans sectors 200 to 299, so a bin cut at 250 sectors
    // plus 7 bytes leaves tracks 1 and 2 whole and fails tracks 3 and 4 with a read error.
    const CdImage image = WriteCdImage(folder.Path(), {{100}, {100}, {100}, {100}});
    QFile bin(image.binFile);
    ASSERT_TRUE(bin.resize(250LL * kSector + 7)); // in the middle of track 3
    ScopedFakeCdSystem system;
    system->AddImage(image.cueFile);
    TCdReader reader;
    ASSERT_TRUE(reader.Open(system->Drives()[0].devicePath)) << reader.LastError().toStdString();
    ASSERT_EQ(reader.TrackCount(), 4);
    for (int track = 1; track <= 4; ++track) {
        const QString wav = folder.File(QStringLiteral("t%1.wav").arg(track));
        const bool ripped = reader.ReadTrack(track, wav, {});
        EXPECT_EQ(ripped, track <= 2) << track;
        if (ripped)
            EXPECT_TRUE(AudioOf(wav) == image.TrackAudio(track)) << track;
        else
            EXPECT_TRUE(reader.LastError().startsWith(QStringLiteral("Read error at sector"))) << track;
    }
}

// ---- the fake drive ----

class FakeDriveRip : public ::testing::Test {
protected:
    // Track 1: sectors 0 to 999; track 2: 1000 to 2999.
    void SetUp() override
    {
        m_state = m_system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 1000}, {}, 3000});
        // Each test starts with the reader already open on the drive.
        ASSERT_TRUE(m_reader.Open(QStringLiteral("/dev/sr0")));
    }

    QString Wav() const { return m_folder.File(QStringLiteral("track.wav")); }
    // Bytes of the fake's positional audio from sector first: (1000, 2000) gives bytes 2,352,000
    // to 7,056,000.
    static QByteArray TrackAudio(int first, int sectors) { return PositionalAudio(qint64(first) * kSector, qint64(sectors) * kSector); }

    TempFolder m_folder;
    ScopedFakeCdSystem m_system;
    std::shared_ptr<FakeDriveState> m_state;
    TCdReader m_reader;
};

TEST_F(FakeDriveRip, JitteredReadsGiveExactAudioWithTheCorrection)
{
    // Every read comes 37 samples late, and with correction each block after the first counts as
    // one correction. With the same shift and no correction, the file differs from the track.
    m_state->jitterSamples = 37;
    m_reader.SetReadSettings(Settings(13, true, 2, 256));
    ASSERT_TRUE(m_reader.ReadTrack(2, Wav(), {}));
    EXPECT_TRUE(AudioOf(Wav()) == TrackAudio(1000, 2000));
    EXPECT_EQ(m_reader.Corrections(), int(m_state->reads.size()) - 1); // every block after the first came late

    m_reader.SetReadSettings(Settings(13, false));
    ASSERT_TRUE(m_reader.ReadTrack(2, Wav(), {}));
    EXPECT_FALSE(AudioOf(Wav()) == TrackAudio(1000, 2000)); // what the correction is for
    EXPECT_EQ(m_reader.Corrections(), 0);
}

struct JitterCase {
    const char* name;
    // Samples late (negative: early) of a read, given the reads since the track's first.
    std::function<int(int readIndex, int lsn, int count)> shift;
    // (first sector, count) ranges where the fake serves digital silence.
    std::vector<std::pair<int, int>> silences;
};

// Blocks that come back early or late, once or on every read, are put where they belong: the
// file is the track, byte for byte, and each block out of place counts as one correction.
TEST_F(FakeDriveRip, JitterBothWaysGivesTheExactTrack)
{
    // A fixed seed makes the random case replay the same shifts.
    std::mt19937 random(41);
    std::uniform_int_distribution<int> within250(-250, 250);
    bool lastReadShifted = false;
    const JitterCase cases[] = {
        {"the 6th read 100 samples late", [](int read, int, int) { return read == 5 ? 100 : 0; }, {}},
        {"the 6th read 100 samples early", [](int read, int, int) { return read == 5 ? -100 : 0; }, {}},
        {"the last read early",
         [&](int, int lsn, int count) {
             // Only the first read that reaches sector 3000, the end of track 2, comes early; the
             // read again of that sector comes exact.
             const bool last = lsn + count == 3000 && !lastReadShifted;
             lastReadShifted = lastReadShifted || last;
             return last ? -100 : 0;
         },
         {}},
        {"every read within 250 samples", [&](int read, int, int) { return read == 0 ? 0 : within250(random); }, {}},
        {"every other read 50 samples late", [](int read, int, int) { return read % 2 ? 50 : 0; }, {}},
        {"exact reads through silence", [](int, int, int) { return 0; }, {{1100, 300}}},
    };
    for (const JitterCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<int> shifts;
        {
            // The fake's fields are changed under its lock, the same lock the reader's reads take.
            const std::lock_guard guard(m_state->lock);
            m_state->reads.clear();
            m_state->silences = test.silences;
            m_state->shiftSamples = [&](int read, int lsn, int count) {
                shifts.push_back(test.shift(read, lsn, count));
                return shifts.back();
            };
        }
        m_reader.SetReadSettings(Settings(13, true, 1, 256));
        ASSERT_TRUE(m_reader.ReadTrack(2, Wav(), {})) << m_reader.LastError().toStdString();
        const QByteArray audio = AudioOf(Wav());
        const QByteArray track = m_state->Audio(1000 * kSector, 2000 * kSector);
        ASSERT_EQ(audio.size(), track.size());
        EXPECT_TRUE(audio == track);
        // Each read with a nonzero shift, and only those, counts as one correction.
        EXPECT_EQ(m_reader.Corrections(), int(shifts.size()) - int(std::count(shifts.begin(), shifts.end(), 0)));
    }
}

struct NoPlaceCase {
    const char* name;
    int samplesLate; // of every read after the first
    QString error;
};

TEST_F(FakeDriveRip, JitterBothWaysFailsATrackWhoseBlocksContinueNothingOrBringNothing)
{
    // With overlap 1, the second read starts at 1000 + 13 - 1 = 1012. 400000 samples late matches
    // nothing before it; 12 × 588 samples early is the first block's audio again, which adds
    // nothing.
    const NoPlaceCase cases[] = {
        {"audio from far away on the disc", 400000,
         QStringLiteral("The audio read at sector 1012 does not continue the audio before it")},
        {"the first block's audio again", -12 * 588,
         QStringLiteral("The audio read at sector 1012 brings nothing after the audio before it")},
    };
    m_reader.SetReadSettings(Settings(13, true, 1, 256));
    for (const NoPlaceCase& test : cases) {
        SCOPED_TRACE(test.name);
        {
            const std::lock_guard guard(m_state->lock);
            m_state->reads.clear();
            m_state->shiftSamples = [late = test.samplesLate](int read, int, int) { return read == 0 ? 0 : late; };
        }
        EXPECT_FALSE(m_reader.ReadTrack(2, Wav(), {}));
        EXPECT_EQ(m_reader.LastError(), test.error);
        // Twenty reads of sector 1012 after the first at 1000, and then the rip fails keeping only
        // the first block.
        std::vector<std::pair<int, int>> reads(21, {1012, 13});
        reads.front() = {1000, 13};
        EXPECT_EQ(m_state->reads, reads) << "read twenty times before it fails";
        EXPECT_TRUE(AudioOf(Wav()) == TrackAudio(1000, 13)) << "what continued the track is kept";
    }
}

TEST_F(FakeDriveRip, AReadErrorLeavesAValidPartialFileAndFails)
{
    // Blocks of 13 from 1000 put the 39th at 1000 + 38 × 13 = 1494. The error names that block's
    // first sector, and the file keeps the 494 sectors before it.
    m_state->errorSector = 1500; // in the block of sectors 1494 to 1506
    std::vector<int> progress;
    EXPECT_FALSE(m_reader.ReadTrack(2, Wav(), [&progress](int percent) { progress.push_back(percent); }));
    EXPECT_TRUE(AudioOf(Wav()) == TrackAudio(1000, 494));
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(progress.back(), 100);
    EXPECT_EQ(m_reader.LastError(), QStringLiteral("Read error at sector 1494"));
}

TEST_F(FakeDriveRip, ACancelFromAnotherThreadStopsWithinOneBlock)
{
    // A 5 ms delay per read lets the cancel land mid-track. The worker writes result and progress,
    // which are read only after join.
    m_state->readDelayMs = 5;
    std::vector<int> progress;
    bool result = true;
    std::thread worker([&] { result = m_reader.ReadTrack(2, Wav(), [&progress](int percent) { progress.push_back(percent); }); });
    size_t readsAtCancel = 0;
    // Polls the fake's read count under its lock until five reads are in.
    for (;;) {
        {
            const std::lock_guard guard(m_state->lock);
            readsAtCancel = m_state->reads.size();
        }
        if (readsAtCancel >= 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_reader.Cancel();
    worker.join();
    EXPECT_FALSE(result);
    // At most one read follows the cancel, and the file holds exactly 13 sectors per read made.
    EXPECT_LE(m_state->reads.size(), readsAtCancel + 1);
    EXPECT_TRUE(AudioOf(Wav()) == TrackAudio(1000, int(m_state->reads.size()) * 13));
    EXPECT_TRUE(progress.empty() || progress.back() < 100);
}

TEST_F(FakeDriveRip, ACancelJustBeforeATrackStartsIsNotLost)
{
    // A cancel before the rip is kept: no read is made and the file holds a header with no audio
    // until ResetCancel clears it.
    m_reader.Cancel();
    EXPECT_FALSE(m_reader.ReadTrack(1, Wav(), {}));
    EXPECT_TRUE(m_state->reads.empty());
    EXPECT_EQ(AudioOf(Wav()).size(), 0);

    m_reader.ResetCancel();
    EXPECT_TRUE(m_reader.ReadTrack(1, Wav(), {}));
}

struct BlockCase {
    int sectors;
    TCdReadSettings settings;
    std::vector<std::pair<int, int>> reads; // (sector, count), the track starting at 0
    int corrections; // exact reads need none
};

TEST_F(FakeDriveRip, ReadsInBlocksThatCoverEverySectorOnce)
{
    // Without correction, blocks tile the track and the last is what remains: 40 sectors end in a
    // 1-sector block. With overlap 1, each block starts one sector before the last one's end: 0,
    // 12, 24, 36, the last 3 sectors long. A block size of 0 reads one sector at a time. Overlap 9
    // on 4-sector blocks is taken as 3, so blocks advance one sector.
    const BlockCase cases[] = {
        {39, Settings(13, false), {{0, 13}, {13, 13}, {26, 13}}, 0},
        {40, Settings(13, false), {{0, 13}, {13, 13}, {26, 13}, {39, 1}}, 0},
        {39, Settings(13, true, 1), {{0, 13}, {12, 13}, {24, 13}, {36, 3}}, 0},
        {5, Settings(0, false), {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 0},              // S below 1
        {20, Settings(4, true, 9, 256), {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, // V clamped to 3
                                         {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4},
                                         {14, 4}, {15, 4}, {16, 4}},
         0},
        {26, Settings(13, true, 1, 100000), {{0, 13}, {12, 13}, {24, 2}}, 0},              // W clamped
        {26, Settings(13, true, 1, -5), {{0, 13}, {12, 13}, {24, 2}}, 0},
        {1, Settings(13, true, 1), {{0, 1}}, 0},
    };
    for (const BlockCase& test : cases) {
        ScopedFakeCdSystem system;
        // The lead-out lies 10 sectors past each track, so the reader has room to read past its
        // end.
        const auto state = system->AddDrive(QStringLiteral("/dev/sr9"), FakeDisc{1, {0, test.sectors}, {}, test.sectors + 10});
        TCdReader reader;
        reader.SetReadSettings(test.settings);
        ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr9")));
        ASSERT_TRUE(reader.ReadTrack(1, Wav(), {})) << test.sectors;
        EXPECT_EQ(state->reads, test.reads) << test.sectors << " sectors, S " << test.settings.LetturaSettori;
        EXPECT_EQ(reader.Corrections(), test.corrections) << test.sectors;
        EXPECT_TRUE(AudioOf(Wav()) == TrackAudio(0, test.sectors)) << test.sectors;
    }
}

TEST_F(FakeDriveRip, ProgressRisesAndEndsWith100OnlyForAWholeTrack)
{
    std::vector<int> progress;
    ASSERT_TRUE(m_reader.ReadTrack(1, Wav(), [&progress](int percent) { progress.push_back(percent); }));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), 100);
    // Each report must be greater than the one before, and 100 comes once, at the end.
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1], progress[i]);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 1);

    ScopedFakeCdSystem system;
    system->AddDrive(QStringLiteral("/dev/sr9"), FakeDisc{1, {0, 1}, {}, 2});
    TCdReader oneSector;
    ASSERT_TRUE(oneSector.Open(QStringLiteral("/dev/sr9")));
    progress.clear();
    ASSERT_TRUE(oneSector.ReadTrack(1, Wav(), [&progress](int percent) { progress.push_back(percent); }));
    // A one-sector track reports 100 alone, with no step before it.
    EXPECT_EQ(progress, std::vector<int>{100});
    EXPECT_EQ(AudioOf(Wav()).size(), kSector);
}

TEST_F(FakeDriveRip, LocksTheDoorForTheReadAndReportsARefusedEject)
{
    ASSERT_TRUE(m_reader.ReadTrack(1, Wav(), {}));
    // The fake records every door call: unlocked, locked for the read, then unlocked after it.
    EXPECT_EQ(m_state->doorLocks, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(m_reader.MediaPresent());

    m_state->ejectRefused = true;
    EXPECT_FALSE(m_reader.Eject());
    EXPECT_TRUE(m_reader.LastError().contains(QStringLiteral("busy")));
    m_state->ejectRefused = false;
    EXPECT_TRUE(m_reader.Eject());
    EXPECT_FALSE(m_reader.MediaPresent());
    // After the eject there is no disc, so Open fails and the track count is 0.
    EXPECT_FALSE(m_reader.Open(QStringLiteral("/dev/sr0"))); // no disc, no TOC
    EXPECT_EQ(m_reader.TrackCount(), 0);

    // A reader never opened answers false or 0 to every call and raises nothing.
    TCdReader closed;
    EXPECT_FALSE(closed.MediaPresent());
    EXPECT_FALSE(closed.Eject());
    EXPECT_FALSE(closed.LockDoor(true));
    EXPECT_FALSE(closed.ReadToc());
    EXPECT_EQ(closed.TrackCount(), 0);
    EXPECT_FALSE(closed.ReadTrack(1, Wav(), {}));
}

TEST_F(FakeDriveRip, RaisesWhenTheFileOrTheInterfaceIsMissing)
{
    // A folder that does not exist and an interface switched off each raise, and the second leaves
    // no file behind.
    EXPECT_THROW(m_reader.ReadTrack(1, m_folder.File(QStringLiteral("no/such/folder/t.wav")), {}), Exception);
    m_system->available = false;
    EXPECT_THROW(m_reader.ReadTrack(1, Wav(), {}), Exception);
    EXPECT_FALSE(QFile::exists(Wav()));
}

TEST_F(FakeDriveRip, AFullDiskRaisesNamingTheFileAndTheReason)
{
    QString message;
    std::vector<bool> locks;
    {
        // Writes stop 100 sectors into the track, so the rip fails mid-file. The limit lasts only
        // for this block, and the locks are copied inside it.
        const FileSizeLimit limit(WavHeaderSize + 100 * kSector);
        try {
            m_reader.ReadTrack(1, Wav(), {});
        } catch (const EWriteError& error) {
            message = error.Message();
        }
        locks = m_state->doorLocks;
    }
    EXPECT_EQ(message, QStringLiteral("Cannot write file \"%1\". File too large").arg(Wav())) << message.toStdString();
    ASSERT_FALSE(locks.empty());
    EXPECT_FALSE(locks.back()) << "the door stays locked";
}

// ---- a track between two others, its first block out of place ----

// Samples late (negative: early) of a read, given its first sector and count. Keyed on the
// sector, since the fake's count of reads restarts at every track start.
using ShiftOfRead = std::function<int(int lsn, int count)>;

// Makes drive's reads come back shifted; shifts gets each read's shift, the first block's first.
void ShiftReads(FakeDriveState& drive, ShiftOfRead shift, std::vector<int>& shifts)
{
    // Clears the reads and shifts so each case counts from its own first read. shifts is captured
    // by reference and must outlive the rips.
    const std::lock_guard guard(drive.lock);
    drive.reads.clear();
    shifts.clear();
    drive.shiftSamples = [shift = std::move(shift), &shifts](int, int lsn, int count) {
        shifts.push_back(shift(lsn, count));
        return shifts.back();
    };
}

int LastSectorRead(FakeDriveState& drive)
{
    const std::lock_guard guard(drive.lock);
    // The highest sector any read reached, -1 with no reads: a read of 10 sectors at 2991 reaches
    // 3000.
    int last = -1;
    for (const auto& [lsn, count] : drive.reads)
        last = std::max(last, lsn + count - 1);
    return last;
}

struct FirstReadOffCase {
    std::string name;
    ShiftOfRead shift;
    std::vector<std::pair<int, int>> silences = {}; // (first sector, count) of digital silence
};

// Reads of a track from sector first to last that come back out of place.
std::vector<FirstReadOffCase> FirstReadOffCases(int first, int last)
{
    std::vector<FirstReadOffCase> cases{
        {"the first read 1 sample late", [first](int lsn, int) { return lsn == first ? 1 : 0; }},
        {"the first read 5 samples late", [first](int lsn, int) { return lsn == first ? 5 : 0; }},
        {"the first read 100 samples late", [first](int lsn, int) { return lsn == first ? 100 : 0; }},
        {"the first read 5 samples early", [first](int lsn, int) { return lsn == first ? -5 : 0; }},
        {"the first read 100 samples early", [first](int lsn, int) { return lsn == first ? -100 : 0; }},
        {"every read after the first 3 samples early", [first](int lsn, int) { return lsn == first ? 0 : -3; }},
        {"the last reads 1 sample early", [last](int lsn, int count) { return lsn + count > last ? -1 : 0; }},
        // Six early blocks bring a read to the last two sectors alone; that block, and the next
        // read from the same sector, each come 7 samples earlier than the one before.
        {"a short last block, and the next read from its sector earlier still",
         [first, last](int lsn, int count) {
             // Reads from sectors 1001 to 1069 come one sample early; the one read that starts at
             // last - 1 comes 7 × (count - 1) samples early.
             return lsn == first ? 0 : lsn < first + 70 ? -1 : lsn == last - 1 ? -7 * (count - 1) : 0;
         }},
        {"the first read 100 samples late, digital silence after it",
         [first](int lsn, int) { return lsn == first ? 100 : 0; }, {{first + 100, 300}}},
        {"the first read 100 samples early, digital silence after it",
         [first](int lsn, int) { return lsn == first ? -100 : 0; }, {{first + 500, 30}}},
    };
    // Thirty seeds for each bound of 2, 37 and 250 samples. The shared_ptr keeps one generator
    // state across copies of the lambda.
    for (const int within : {2, 37, 250}) {
        for (unsigned seed = 1; seed <= 30; ++seed) {
            auto random = std::make_shared<std::mt19937>(seed);
            cases.push_back({"every read within " + std::to_string(within) + " samples, seed " + std::to_string(seed),
                             [random, within](int, int) { return std::uniform_int_distribution<int>(-within, within)(*random); }});
        }
    }
    return cases;
}

// Track 1: sectors 0 to 999; track 2, the one ripped: 1000 to 2999; track 3: 3000 to 3999.
class MiddleTrackRip : public ::testing::Test {
protected:
    static constexpr int kFirst = 1000;
    static constexpr int kSectors = 2000;
    static constexpr int kBlock = 13;

    void SetUp() override
    {
        m_state = m_system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, kFirst, kFirst + kSectors}, {}, 4000});
        m_reader.SetReadSettings(Settings(kBlock, true, 1, 256));
        ASSERT_TRUE(m_reader.Open(QStringLiteral("/dev/sr0")));
    }

    QString Wav() const { return m_folder.File(QStringLiteral("track.wav")); }

    // bytes of the disc from where the first block of a track starting at sector first began.
    QByteArray FromTheFirstBlock(const FakeDriveState& drive, int first, qint64 bytes) const
    {
        // Four bytes per sample: a first block 100 samples late moves the expected audio 400 bytes
        // further into the disc.
        return drive.Audio(qint64(first) * kSector + 4 * qint64(m_shifts.front()), bytes);
    }

    TempFolder m_folder;
    ScopedFakeCdSystem m_system;
    std::shared_ptr<FakeDriveState> m_state;
    TCdReader m_reader;
    std::vector<int> m_shifts;
};

// Wherever its first block began, the track is the piece of the disc of its length from there:
// what a late first block leaves of the track is read from the start of the next one, and a
// block in digital silence lies as the drive's blocks before it did.
TEST_F(MiddleTrackRip, FirstReadOffOrEveryReadJitteredTheTrackCompletesFromItsFirstBlock)
{
    const int last = kFirst + kSectors - 1;
    for (const FirstReadOffCase& test : FirstReadOffCases(kFirst, last)) {
        SCOPED_TRACE(test.name);
        {
            const std::lock_guard guard(m_state->lock);
            m_state->silences = test.silences;
        }
        ShiftReads(*m_state, test.shift, m_shifts);
        const bool ripped = m_reader.ReadTrack(2, Wav(), {});
        EXPECT_TRUE(ripped) << m_reader.LastError().toStdString();
        if (!ripped)
            continue;
        EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*m_state, kFirst, qint64(kSectors) * kSector));
        // The rip may take what follows the end from track 3, but reads no more than one block
        // past it.
        EXPECT_LE(LastSectorRead(*m_state), last + kBlock) << "no further than a block past the end";
    }
}

struct NothingPastTheEndCase {
    const char* name;
    FakeDisc disc;
    int track;
    int refusedSector;
};

// A track whose first block came late lacks its last samples where nothing after it can be
// read: it fails saying how many, keeping what it has, and reads nothing there that a drive
// is known to refuse.
TEST_F(MiddleTrackRip, FirstReadOffWhereNothingCanBeReadPastTheEndFailsNamingTheSamplesItLacks)
{
    // Track 3 of the first disc ends at 4999 on the lead-out. Track 2 of the session-gap disc ends
    // 11400 sectors before the data track, at 14400 - 11400 - 1 = 2999. In the last case the fake
    // refuses sector 3000.
    const NothingPastTheEndCase cases[] = {
        {"the disc's last track", FakeDisc{1, {0, 1000, 3000}, {}, 5000}, 3, -1},
        {"before a data track", FakeDisc{1, {0, 1000, 3000}, {false, false, true}, 4000}, 2, -1},
        {"before a session gap", FakeDisc{1, {0, 1000, 14400}, {false, false, true}, 20000, 14400}, 2, -1},
        {"a drive refusing to read past the end", FakeDisc{1, {0, 1000, 3000}, {}, 4000}, 2, 3000},
    };
    for (const NothingPastTheEndCase& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedFakeCdSystem system;
        const auto drive = system->AddDrive(QStringLiteral("/dev/sr9"), test.disc);
        drive->errorSector = test.refusedSector;
        TCdReader reader;
        reader.SetReadSettings(Settings(kBlock, true, 1, 256));
        ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr9")));
        const int first = reader.TrackStart(test.track);
        const int last = reader.TrackEnd(test.track);
        ShiftReads(*drive, [first](int lsn, int) { return lsn == first ? 100 : 0; }, m_shifts);

        EXPECT_FALSE(reader.ReadTrack(test.track, Wav(), {}));
        EXPECT_EQ(reader.LastError(),
                  QStringLiteral("Track %1 lacks its last 100 samples: they lie past its end, where nothing can be read")
                      .arg(test.track));
        // The first block came 100 samples late, so the file lacks the track's last 400 bytes.
        EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*drive, first, qint64(last - first + 1) * kSector - 400));
        // Reads go no further than the track's end, or up to the sector the fake refused.
        EXPECT_EQ(LastSectorRead(*drive), test.refusedSector < 0 ? last : test.refusedSector);
    }
}

// A drive that refuses a read past the track's end is asked again for the track's own sectors,
// which may be all the track needs.
TEST_F(MiddleTrackRip, AReadRefusedPastTheEndIsReadAgainUpToTheEnd)
{
    // Every read touching sector 3000 fails, and the block from 2980 comes 100 samples early.
    m_state->errorSector = kFirst + kSectors;
    // The block before the last comes early, so the last read would run past the end.
    ShiftReads(*m_state, [](int lsn, int) { return lsn == 2980 ? -100 : 0; }, m_shifts);
    ASSERT_TRUE(m_reader.ReadTrack(2, Wav(), {})) << m_reader.LastError().toStdString();
    EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*m_state, kFirst, qint64(kSectors) * kSector));
    const std::vector<std::pair<int, int>> lastReads(m_state->reads.end() - 2, m_state->reads.end());
    // The last read asks for 10 sectors from 2991, reaching 3000, which is refused; it is asked
    // again for 9, ending at the track's last sector 2999.
    EXPECT_EQ(lastReads, (std::vector<std::pair<int, int>>{{2991, 10}, {2991, 9}}));
}

// Reads of a track starting at sector first that come back a little early or at random after
// an exact first one; seeded, so a failure can be replayed.
std::vector<FirstReadOffCase> SmallShiftsAfterAnExactFirst(int first, int within, unsigned seeds)
{
    std::vector<FirstReadOffCase> cases;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        // One generator per seed, shared by copies of the lambda.
        auto random = std::make_shared<std::mt19937>(seed);
        cases.push_back({"every read after the first within " + std::to_string(within) + " samples, seed "
                             + std::to_string(seed),
                         [random, first, within](int lsn, int) {
                             return lsn == first ? 0 : std::uniform_int_distribution<int>(-within, within)(*random);
                         }});
    }
    return cases;
}

// With an overlap of all but one sector, a block that came early ends a little short of the
// sector the next read would start at; that read still asks for a sector past the block's own.
TEST_F(MiddleTrackRip, OverlapOneShortOfTheBlockStillMovesOnAndGivesTheExactTrack)
{
    std::vector<FirstReadOffCase> shifts = SmallShiftsAfterAnExactFirst(kFirst, 2, 4);
    shifts.insert(shifts.begin(), {"every read after the first 1 sample early",
                                   [](int lsn, int) { return lsn == kFirst ? 0 : -1; }});
    // The last pair asks for an overlap as long as the block, which is taken as one less.
    const std::pair<int, int> blocks[] = {{2, 1}, {3, 2}, {5, 4}, {13, 12}, {13, 13}};
    // Block sizes of 2 to 13 sectors, each overlapping all but one sector, plus the last pair.
    for (const auto& [sectors, overlap] : blocks) {
        m_reader.SetReadSettings(Settings(sectors, true, overlap, 256));
        for (const FirstReadOffCase& test : shifts) {
            SCOPED_TRACE(std::to_string(sectors) + " sectors, overlap " + std::to_string(overlap) + ": " + test.name);
            ShiftReads(*m_state, test.shift, m_shifts);
            ASSERT_TRUE(m_reader.ReadTrack(2, Wav(), {})) << m_reader.LastError().toStdString();
            EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*m_state, kFirst, qint64(kSectors) * kSector));
        }
    }
}

struct EndOfTheDiscCase {
    const char* name;
    FakeDisc disc;
    int track;
};

// Where nothing can be read past a track, a read of its end that came early is read again, as
// the next read of the same sector may not come early.
TEST_F(MiddleTrackRip, EndOfTheDiscReadAgainUntilItsLastSamplesAreIn)
{
    // On the session-gap disc, track 2 ends at 12600 - 11400 - 1 = 1199; on the data-track disc it
    // ends at 1199 too.
    const EndOfTheDiscCase cases[] = {
        {"the disc's last track", FakeDisc{1, {0, 1000, 3000}, {}, 3200}, 3},
        {"before a data track", FakeDisc{1, {0, 1000, 1200}, {false, false, true}, 2000}, 2},
        {"before a session gap", FakeDisc{1, {0, 1000, 12600}, {false, false, true}, 20000, 12600}, 2},
    };
    for (const EndOfTheDiscCase& test : cases) {
        ScopedFakeCdSystem system;
        const auto drive = system->AddDrive(QStringLiteral("/dev/sr9"), test.disc);
        TCdReader reader;
        reader.SetReadSettings(Settings(kBlock, true, 1, 256));
        ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr9")));
        const int first = reader.TrackStart(test.track);
        const qint64 trackBytes = qint64(reader.TrackEnd(test.track) - first + 1) * kSector;
        // Thirty seeds each for shifts within 1, 5 and 50 samples after an exact first read.
        for (const int within : {1, 5, 50}) {
            for (const FirstReadOffCase& shift : SmallShiftsAfterAnExactFirst(first, within, 30)) {
                SCOPED_TRACE(std::string(test.name) + ": " + shift.name);
                ShiftReads(*drive, shift.shift, m_shifts);
                ASSERT_TRUE(reader.ReadTrack(test.track, Wav(), {})) << reader.LastError().toStdString();
                EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*drive, first, trackBytes));
            }
        }
    }
}

struct EarlyEndCase {
    const char* name;
    ShiftOfRead shift;
    QString error;
};

// The disc's last track, whose every read of the end but the first came early: it fails once
// the end was read as often as a block may be, keeping what it has, and says it lacks its last
// samples only when every one of those reads came early.
TEST_F(MiddleTrackRip, EndOfTheDiscReadAgainComingEarlyEveryTimeFails)
{
    constexpr int kLast = 4999;
    // The count of end reads is shared by copies of the lambda, so only the fifth read of the end
    // comes from far away.
    const auto endReads = std::make_shared<int>(0);
    const auto early = [](int lsn, int count) { return lsn + count > kLast ? -1 : 0; };
    const EarlyEndCase cases[] = {
        {"every read of the end early", early,
         QStringLiteral("Track 3 lacks its last 1 samples: they lie past its end, where nothing can be read")},
        {"one read of the end from far away",
         [endReads, early](int lsn, int count) {
             const bool end = lsn + count > kLast;
             return end && ++*endReads == 5 ? 400000 : early(lsn, count);
         },
         QStringLiteral("The audio read at sector 4998 brings nothing after the audio before it")},
    };
    ScopedFakeCdSystem system;
    const auto drive = system->AddDrive(QStringLiteral("/dev/sr9"), FakeDisc{1, {0, 1000, 3000}, {}, 5000});
    TCdReader reader;
    reader.SetReadSettings(Settings(kBlock, true, 1, 256));
    ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr9")));
    for (const EarlyEndCase& test : cases) {
        SCOPED_TRACE(test.name);
        ShiftReads(*drive, test.shift, m_shifts);
        EXPECT_FALSE(reader.ReadTrack(3, Wav(), {}));
        EXPECT_EQ(reader.LastError(), test.error);
        // Every end read comes one sample early, so the file lacks 4 bytes of the 2000-sector
        // track.
        EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*drive, 3000, qint64(2000) * kSector - 4));
        const auto readsOfTheEnd = std::count_if(drive->reads.begin(), drive->reads.end(), [](const auto& read) {
            return read.first + read.second > kLast;
        });
        EXPECT_EQ(readsOfTheEnd, 21) << "one that came early, then twenty that brought nothing";
    }
}

TEST_F(MiddleTrackRip, FirstReadOffWithBlocksThatContinueNothingStillFails)
{
    // The first read is 100 samples late and every later one is 400000, so nothing after it can be
    // placed.
    ShiftReads(*m_state, [](int lsn, int) { return lsn == kFirst ? 100 : 400000; }, m_shifts);
    EXPECT_FALSE(m_reader.ReadTrack(2, Wav(), {}));
    EXPECT_EQ(m_reader.LastError(), QStringLiteral("The audio read at sector 1012 does not continue the audio before it"));
    // Only the first block is kept, taken from where it began.
    EXPECT_TRUE(AudioOf(Wav()) == FromTheFirstBlock(*m_state, kFirst, qint64(kBlock) * kSector));
}

TEST(TCdReader, AnswersTrackAddressesFromTheToc)
{
    ScopedFakeCdSystem system;
    // sr0 holds data in a second session starting at 20000, so track 2 ends 11400 sectors before
    // it, at 8599. sr1 puts the data too close for that gap, and sr3 has no second session at all.
    system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 1000, 20000}, {false, false, true}, 30000, 20000});
    system->AddDrive(QStringLiteral("/dev/sr1"), FakeDisc{1, {0, 1000, 5000}, {false, false, true}, 9000, 5000});
    system->AddDrive(QStringLiteral("/dev/sr2"), FakeDisc{1, {0, 1000, 2000}, {true, false, false}, 3000, 2000});
    system->AddDrive(QStringLiteral("/dev/sr3"), FakeDisc{1, {0, 1000, 20000}, {false, false, true}, 30000});
    TCdReader reader;

    ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr0"))); // Enhanced CD: data in a second session
    EXPECT_EQ(reader.TrackCount(), 3);
    EXPECT_EQ(reader.TrackStart(2), 1000);
    EXPECT_EQ(reader.TrackEnd(1), 999);
    EXPECT_EQ(reader.TrackEnd(2), 20000 - 11400 - 1);
    EXPECT_EQ(reader.TrackEnd(3), 29999);
    // TrackEntry counts from 0: entry 2 is track 3, the data track, so its control has the 0x04
    // bit set.
    EXPECT_EQ(reader.TrackEntry(2).Control, 0x04);
    EXPECT_EQ(reader.TrackEntry(2).TrackNumber, 3);
    EXPECT_EQ(reader.LeadOutEntry().TrackNumber, 0xAA);
    // The lead-out at 30000 + 150 = 30150 frames is 402 seconds, 6:42:00.
    EXPECT_EQ(reader.LeadOutEntry().Address[1], 6); // sector 30000 + 150 = 6:42:00
    EXPECT_EQ(reader.LeadOutEntry().Address[2], 42);

    ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr1"))); // too close for a session gap
    EXPECT_EQ(reader.TrackEnd(2), 4999);
    ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr2"))); // data first
    EXPECT_EQ(reader.TrackEnd(1), 999);
    EXPECT_EQ(reader.TrackEnd(3), 2999);
    ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr3"))); // the data track in the same session
    EXPECT_EQ(reader.TrackEnd(2), 19999);
}

TEST(TCdReader, RefusesATocWithATrackAfterTheLeadOutAndSaysWhy)
{
    ScopedFakeCdSystem system;
    // sr0's track 3 starts past the lead-out and sr1's before track 2. Each open fails with a
    // message naming track 3 and leaves no tracks.
    system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, 1000, 5000}, {}, 3000});
    system->AddDrive(QStringLiteral("/dev/sr1"), FakeDisc{1, {0, 1000, 500}, {}, 3000});
    TCdReader reader;
    EXPECT_FALSE(reader.Open(QStringLiteral("/dev/sr0")));
    EXPECT_EQ(reader.LastError(), QStringLiteral("The disc's table of contents is damaged: track 3 does not start before the lead-out"));
    EXPECT_EQ(reader.TrackCount(), 0);
    EXPECT_FALSE(reader.Open(QStringLiteral("/dev/sr1")));
    EXPECT_EQ(reader.LastError(), QStringLiteral("The disc's table of contents is damaged: track 3 does not start after track 2"));
}

TEST(TCdReader, GivesItsTocAsARecordAndAnEmptyOneWithoutADisc)
{
    ScopedFakeCdSystem system;
    system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{2, {0, 1000, 20000}, {false, false, true}, 30000});
    TCdReader reader;
    // Before any open, Toc gives an empty record.
    EXPECT_EQ(reader.Toc().NumTracks, 0);

    ASSERT_TRUE(reader.Open(QStringLiteral("/dev/sr0")));
    const TCdToc toc = reader.Toc();
    ASSERT_EQ(toc.NumTracks, 3);
    // The disc numbers its tracks from 2, and the record holds three tracks from index 0.
    EXPECT_EQ(toc.Tracks[1].Minute, 0); // sector 1000 + 150 = 0:15:25
    EXPECT_EQ(toc.Tracks[1].Second, 15);
    EXPECT_EQ(toc.Tracks[1].Frame, 25);
    EXPECT_EQ(toc.Tracks[1].IsAudio, -1);
    EXPECT_EQ(toc.Tracks[2].IsAudio, 0);
    EXPECT_EQ(toc.LeadOut.Minute, 6);
    EXPECT_EQ(toc.LeadOut.Second, 42);
    EXPECT_EQ(toc.LeadOut.IsAudio, 0);

    system->AddDrive(QStringLiteral("/dev/sr1"), FakeDisc{1, {}, {}, 0});
    // A disc with no tracks fails to open and leaves an empty record, not the TOC of the disc
    // opened before it.
    EXPECT_FALSE(reader.Open(QStringLiteral("/dev/sr1")));
    EXPECT_EQ(reader.Toc().NumTracks, 0);
    EXPECT_EQ(reader.Toc().LeadOut.Minute, 0);
}

} // namespace
