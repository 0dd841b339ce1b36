/*
 * Tests TMciCdPlayer against a fake CD system, a fake wave output and captured message boxes, and
 * through ALSA against a cue/bin image. CdPlayerTest's drive holds one disc. While the fake output
 * is paced, frames written only count as played once a test calls Advance, so tests control both
 * the elapsed time and the moment a play ends. Each PlayerProbe collects the notification codes
 * the player reports through its callback, and failures are also checked through the captured
 * boxes. The ALSA tests play a track into a file and compare its bytes with bchunk's extraction of
 * the same track.
 */
#include "cdengine/Mcicdplayer.h"

#include "support/CdImageMaker.h"
#include "support/FakeCdDevice.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeWaveOut.h"
#include "support/TestAlsa.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Red Book audio: a 2352-byte sector holds 588 stereo 16-bit frames, and 75 sectors make one
// second.
constexpr int FramesPerSector = 588;
// 18000 sectors, which is 240 s, or the 240000 ms CurrentTrackLength reports for track 1.
constexpr int FourMinutes = 4 * 60 * 75;

// The data chunk of a WAV file that bchunk wrote.
QByteArray DataChunkOf(const QString& wavFile)
{
    const QByteArray wav = ReadFile(wavFile);
    const qsizetype data = wav.indexOf("data");
    return data < 0 ? QByteArray() : wav.mid(data + 8);
}

// A player and what it notified.
struct PlayerProbe {
    std::vector<int> notifications;
    TMciCdPlayer player{[this](int code) { notifications.push_back(code); }};

    // The device is set before any Play, which opens it.
    explicit PlayerProbe(const QString& devicePath) { player.DevicePath = devicePath; }
};

// The player on a fake drive with one disc and the scripted output.
class CdPlayerTest : public ::testing::Test {
protected:
    CdPlayerTest()
    {
        // Tracks start at sectors 0, 18000 and 18150, with the lead-out at 18300. Track 1
        // therefore lasts four minutes, and tracks 2 and 3 last 150 sectors, 2 s, each.
        drive = cd->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{1, {0, FourMinutes, FourMinutes + 150}, {}, FourMinutes + 300});
        // Paced: nothing counts as played until a test calls Advance.
        wave.State().paced = true;
    }

    qint64 TrackFrames(int sectors) const { return qint64(sectors) * FramesPerSector; }
    // Waits until the thread has written frames and taken up what the output says.
    void WaitWritten(qint64 frames)
    {
        ASSERT_TRUE(WaitFor([&] {
            const std::lock_guard guard(wave.State().lock);
            return wave.State().framesWritten >= frames;
        }));
    }
    int OpenOutputs()
    {
        const std::lock_guard guard(wave.State().lock);
        return wave.State().openOutputs;
    }
    bool OutputPaused()
    {
        const std::lock_guard guard(wave.State().lock);
        return wave.State().paused;
    }

    // The fakes are declared before the probe, so they are installed before the player exists and,
    // since members are destroyed in reverse order, they outlive it.
    ScopedFakeCdSystem cd;
    ScopedFakeWaveSystem wave;
    ScopedFakeMessageBoxes boxes;
    // Shared with the fake system; tests change the disc and read the log of reads under
    // drive->lock.
    std::shared_ptr<FakeDriveState> drive;
    PlayerProbe probe{QStringLiteral("/dev/sr0")};
};

} // namespace

// Elapsed follows the output's played position. Advance(5000) gives 5000 ms; while paused, a
// further 10000 adds nothing; after resuming, another 5000 brings it to 10000.
TEST_F(CdPlayerTest, APauseHoldsTheElapsedTimeAndResumesWhereItHeld)
{
    TMciCdPlayer& player = probe.player;
    ASSERT_EQ(player.Play(1, false), 0u);
    EXPECT_EQ(player.CurrentTrackLength(), 240000);
    // The whole track is written first, so only Advance can move the clock from here on.
    WaitWritten(TrackFrames(FourMinutes));
    wave.State().Advance(5000);
    EXPECT_TRUE(WaitFor([&] { return player.Elapsed() == 5000; })) << player.Elapsed();

    EXPECT_EQ(player.Pause(true, false), 0u);
    EXPECT_FALSE(player.IsPlaying(true));
    ASSERT_TRUE(WaitFor([&] { return OutputPaused(); }));
    wave.State().Advance(10000);
    // Lets any movement of the clock caused by the paused advance show up before the check.
    QTest::qWait(100);
    EXPECT_EQ(player.Elapsed(), 5000);

    EXPECT_EQ(player.Pause(false, false), 0u);
    // Resuming what is not paused does nothing to the clock.
    EXPECT_NE(player.Pause(false, true), 0u);
    ASSERT_TRUE(WaitFor([&] { return !OutputPaused(); }));
    wave.State().Advance(5000);
    EXPECT_TRUE(WaitFor([&] { return player.Elapsed() == 10000; })) << player.Elapsed();
    EXPECT_TRUE(player.IsPlaying(true));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(CdPlayerTest, SeekPercentRestartsTheTrackAtItsShareAndKeepsAPause)
{
    // 50 % of the 240000 ms track is 120000 ms and 25 % is 60000 ms. A seek while paused restarts
    // the play paused, and a stopped or unopened player refuses to seek.
    EXPECT_FALSE(probe.player.SeekPercent(50)) << "nothing is open";

    TMciCdPlayer& player = probe.player;
    ASSERT_EQ(player.Play(1, false), 0u);
    EXPECT_TRUE(player.SeekPercent(50));
    EXPECT_TRUE(WaitFor([&] { return player.Elapsed() == 120000; })) << player.Elapsed();
    EXPECT_TRUE(player.IsPlaying(true));

    ASSERT_EQ(player.Pause(true, false), 0u);
    EXPECT_TRUE(player.SeekPercent(25));
    EXPECT_FALSE(player.IsPlaying(true));
    EXPECT_EQ(player.Elapsed(), 60000);
    ASSERT_TRUE(WaitFor([&] { return OutputPaused(); })) << "the new play starts paused";
    EXPECT_EQ(player.Pause(false, false), 0u);
    EXPECT_TRUE(player.IsPlaying(true));
    // The restarts that seeks cause send no notification for the plays they replace.
    EXPECT_TRUE(probe.notifications.empty());

    EXPECT_EQ(player.Stop(false), 0u);
    EXPECT_FALSE(player.SeekPercent(50)) << "a stopped player stays stopped";
    EXPECT_FALSE(player.IsPlaying(true));
}

// Each cause is arranged on a reset drive and output. A Play that shows errors returns the code
// and shows exactly one box naming the cause, and leaves nothing open; the quiet retry returns the
// same code without a second box.
TEST_F(CdPlayerTest, FailuresBeforeAPlayShowOneBoxNamingTheCause)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int track;
        quint32 code;
        QString text;
    };
    const std::vector<Case> cases = {
        {"no disc", [&] { drive->hasDisc = false; }, 1, MCIERR_DEVICE_NOT_READY,
         QStringLiteral("There is no disc in the drive /dev/sr0.")},
        {"no such track", [] {}, 4, MCIERR_OUTOFRANGE,
         QStringLiteral("Track 4 is not an audio track of the disc in the drive /dev/sr0.")},
        {"no output", [&] { wave.State().openError = QStringLiteral("No such device"); }, 1, MCIERR_HARDWARE,
         QStringLiteral("The audio output \"default\" cannot be opened: No such device")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drive->hasDisc = true;
        wave.State().openError.clear();
        boxes->boxes.clear();
        c.arrange();
        EXPECT_EQ(probe.player.Play(c.track, false), c.code);
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text, c.text);
        EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Errore"));
        EXPECT_FALSE(probe.player.IsOpen());
        EXPECT_FALSE(probe.player.IsPlaying(true));
        EXPECT_EQ(wave.State().openOutputs, 0);
        EXPECT_EQ(probe.player.Play(c.track, true), c.code) << "quiet";
        EXPECT_EQ(boxes->boxes.size(), 1);
    }
}

TEST_F(CdPlayerTest, AnEarlierPlaysEndNeverStopsTheNext)
{
    TMciCdPlayer& player = probe.player;
    // Unpaced, track 2 plays to its end at once. Its success notification is posted, but no event
    // loop runs, so it is still undelivered when track 1 starts. That stale end must neither stop
    // track 1 nor be reported; only track 1's own end may give the single notification.
    wave.State().paced = false;
    ASSERT_EQ(player.Play(2, false), 0u);
    // Its end is sent, not yet delivered: no events are processed here.
    for (const QDeadlineTimer deadline(GenerousWaitMs); wave.State().openOutputs > 0 && !deadline.hasExpired();)
        QThread::msleep(20);
    ASSERT_EQ(wave.State().openOutputs, 0);
    wave.State().paced = true;
    ASSERT_EQ(player.Play(1, false), 0u);
    // qWait runs the event loop, which delivers track 2's stale end.
    QTest::qWait(200);
    EXPECT_TRUE(probe.notifications.empty());
    EXPECT_TRUE(player.IsPlaying(true));

    // The total written so far is track 2's 150 sectors plus track 1's 18000.
    WaitWritten(TrackFrames(150 + FourMinutes));
    wave.State().Advance(240000);
    EXPECT_TRUE(WaitFor([&] { return !probe.notifications.empty(); }));
    QTest::qWait(100);
    EXPECT_EQ(probe.notifications, std::vector<int>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_FALSE(player.IsPlaying(true));
}

// Through the pulse plug-in an output never reports an empty queue after its last frame: the
// play ends all the same, heard to the track's end.
TEST_F(CdPlayerTest, PlaybackEndsWhenTheOutputKeepsReportingADelayAfterItsEnd)
{
    // The fake keeps reporting 2000 ms of delay after its last frame, yet the play must still end
    // once Advance has covered track 3's 2000 ms.
    wave.State().delayAfterEnd = 2000;
    TMciCdPlayer& player = probe.player;
    ASSERT_EQ(player.Play(3, false), 0u);
    WaitWritten(TrackFrames(150));
    wave.State().Advance(2000);
    // The play's own end, before its notification is delivered: no events are processed here.
    for (const QDeadlineTimer deadline(GenerousWaitMs); OpenOutputs() > 0 && !deadline.hasExpired();)
        QThread::msleep(20);
    ASSERT_EQ(OpenOutputs(), 0) << "the play never ended";
    // Elapsed stops at track 3's 2 s length.
    EXPECT_EQ(player.Elapsed(), 2000);

    EXPECT_TRUE(WaitFor([&] { return !probe.notifications.empty(); }));
    EXPECT_EQ(probe.notifications, std::vector<int>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_FALSE(player.IsPlaying(true));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// A pause after the last write holds the rest of the track however long it lasts: the resumed
// play ends once the output has played it, not at once.
TEST_F(CdPlayerTest, APauseAfterTheLastWriteKeepsTheRestOfTheTrack)
{
    TMciCdPlayer& player = probe.player;
    ASSERT_EQ(player.Play(3, false), 0u);
    WaitWritten(TrackFrames(150));
    ASSERT_EQ(player.Pause(true, false), 0u);
    ASSERT_TRUE(WaitFor([&] { return OutputPaused(); }));
    QTest::qWait(2600); // longer than the 2 s the output holds
    ASSERT_EQ(player.Pause(false, false), 0u);
    ASSERT_TRUE(WaitFor([&] { return !OutputPaused(); }));
    QTest::qWait(200);
    EXPECT_TRUE(probe.notifications.empty());
    EXPECT_TRUE(player.IsPlaying(true));

    // The 2000 ms still left of track 3 play only now, and only after that does the play end.
    wave.State().Advance(2000);
    EXPECT_TRUE(WaitFor([&] { return !probe.notifications.empty(); }));
    EXPECT_EQ(probe.notifications, std::vector<int>{MCI_NOTIFY_SUCCESSFUL});
}

// With disc events off the device stays open across a disc change: the next play finds the new
// disc's tracks, also one the old disc did not have.
TEST_F(CdPlayerTest, APlayAfterTheDiscWasChangedPlaysTheNewDisc)
{
    TMciCdPlayer& player = probe.player;
    ASSERT_EQ(player.Play(2, false), 0u);
    ASSERT_EQ(player.Stop(false), 0u);
    {
        const std::lock_guard guard(drive->lock);
        // The new disc has four tracks of 300 sectors. The read log is cleared so the first read
        // after each Play shows where that play started: track n starts at 300 × (n − 1), so track
        // 4 starts at 900.
        drive->disc = FakeDisc{1, {0, 300, 600, 900}, {}, 1200};
        drive->reads.clear();
    }
    ASSERT_TRUE(player.IsOpen());
    for (const int track : {2, 4}) {
        ASSERT_EQ(player.Play(track, false), 0u) << track;
        ASSERT_TRUE(WaitFor([&] {
            const std::lock_guard guard(drive->lock);
            return !drive->reads.empty();
        }));
        ASSERT_EQ(player.Stop(false), 0u);
        const std::lock_guard guard(drive->lock);
        EXPECT_EQ(drive->reads.front().first, 300 * (track - 1)) << track;
        drive->reads.clear();
    }
    // 300 sectors at 75 per second is 4000 ms, the length of track 4, the last track played.
    EXPECT_EQ(player.CurrentTrackLength(), 300 * 1000 / 75);
    EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(CdPlayerTest, APlayFailingMidwayEndsWithNotificationEightAndOneBox)
{
    // The output fails after 30 sectors, that is 17640 frames, so the play ends with a failure
    // notification and one box naming the error.
    wave.State().failAfterFrames = TrackFrames(30);
    ASSERT_EQ(probe.player.Play(1, false), 0u);
    EXPECT_TRUE(WaitFor([&] { return !probe.notifications.empty(); }));
    QTest::qWait(100);
    EXPECT_EQ(probe.notifications, std::vector<int>{MCI_NOTIFY_FAILURE});
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The audio output \"default\" failed: Input/output error"));
    EXPECT_FALSE(probe.player.IsPlaying(true));
}

TEST_F(CdPlayerTest, TheLastAudioTrackEndsBeforeTheDataSession)
{
    // An Enhanced CD: two audio tracks, then data in a second session after the gap.
    FakeDisc disc{1, {0, 300, 300 + 11400 + 600}, {false, false, true}, 30000, 300 + 11400 + 600};
    auto enhanced = cd->AddDrive(QStringLiteral("/dev/sr1"), disc);
    PlayerProbe other(QStringLiteral("/dev/sr1"));
    wave.State().paced = false;
    ASSERT_EQ(other.player.Play(2, false), 0u);
    EXPECT_TRUE(WaitFor([&] { return !other.notifications.empty(); }));
    EXPECT_EQ(other.notifications, std::vector<int>{MCI_NOTIFY_SUCCESSFUL});
    EXPECT_EQ(other.player.Play(3, true), MCIERR_OUTOFRANGE) << "the data track is no audio";
    const std::lock_guard guard(enhanced->lock);
    int lastRead = 0;
    // A read of count sectors starting at lsn ends at lsn + count − 1, so this finds the highest
    // sector any read touched.
    for (const auto& [lsn, count] : enhanced->reads)
        lastRead = std::max(lastRead, lsn + count - 1);
    // Track 2 starts at 300 and must end at 899, which is 600 sectors later, and not at 12299,
    // just before track 3's start.
    EXPECT_EQ(lastRead, 300 + 600 - 1) << "track 2 ends where the gap before the data begins";
}

// ---- through ALSA's default device, as a file ----

class AlsaCdPlayerTest : public ::testing::Test {
protected:
    AlsaCdPlayerTest()
    {
        // The image holds tracks of 40, 75 and 33 sectors. ALSA's default device is pointed at a
        // raw file, so whatever the player hands ALSA lands in outputFile.
        image = WriteCdImage(folder.Path(), {{40}, {75}, {33}});
        cd->AddImage(image.cueFile);
        outputFile = folder.File(QStringLiteral("played.raw"));
        UseTestAlsaFileOutput(outputFile);
    }

    // Plays track 2 to its end and gives what the device was handed.
    QByteArray PlayTrackTwo(int volume)
    {
        PlayerProbe probe(cd->Drives()[0].devicePath);
        probe.player.SetVolume(volume);
        EXPECT_EQ(probe.player.Play(2, false), 0u);
        EXPECT_TRUE(WaitFor([&] { return !probe.notifications.empty(); }));
        // Leaves time for a second notification to arrive if the player went on to track 3.
        QTest::qWait(100);
        EXPECT_EQ(probe.notifications, std::vector<int>{MCI_NOTIFY_SUCCESSFUL}) << "one end, no next track";
        EXPECT_FALSE(probe.player.IsPlaying(true));
        EXPECT_TRUE(boxes->boxes.isEmpty());
        return ReadFile(outputFile);
    }

    QByteArray BchunkTrackTwo()
    {
        QProcess bchunk;
        bchunk.setWorkingDirectory(folder.Path());
        bchunk.start(QStringLiteral("bchunk"), {QStringLiteral("-w"), image.binFile, image.cueFile, QStringLiteral("ref")});
        EXPECT_TRUE(bchunk.waitForFinished(60000));
        // With -w, bchunk writes one WAV per track, and track 2's file here is ref02.wav.
        return DataChunkOf(folder.File(QStringLiteral("ref02.wav")));
    }

    TempFolder folder;
    CdImage image;
    QString outputFile;
    ScopedFakeCdSystem cd;
    ScopedFakeMessageBoxes boxes;
};

TEST_F(AlsaCdPlayerTest, TrackTwoReachesTheDeviceAsBchunkExtractsIt)
{
    const QByteArray played = PlayTrackTwo(65535);
    const QByteArray reference = BchunkTrackTwo();
    // 75 sectors × 2352 bytes = 176400 bytes.
    ASSERT_EQ(reference.size(), 75 * 2352);
    ASSERT_GE(played.size(), reference.size());
    EXPECT_TRUE(played.left(reference.size()) == reference);
    // Any bytes after the track's own must all be zero.
    EXPECT_EQ(played.mid(reference.size()).count('\0'), played.size() - reference.size()) << "only silence after it";
}

TEST_F(AlsaCdPlayerTest, HalfVolumeHalvesEverySample)
{
    const QByteArray played = PlayTrackTwo(32768);
    const QByteArray reference = BchunkTrackTwo();
    ASSERT_GE(played.size(), reference.size());
    const auto* ours = reinterpret_cast<const qint16*>(played.constData());
    const auto* full = reinterpret_cast<const qint16*>(reference.constData());
    int wrong = 0;
    // Each half-volume sample must be within 1 of the full sample divided by 2, which truncates
    // toward zero: for a full sample of 1001, the values 499 to 501 pass.
    for (qsizetype i = 0; i < reference.size() / 2; ++i)
        wrong += std::abs(ours[i] - full[i] / 2) > 1;
    EXPECT_EQ(wrong, 0);
}

TEST(AlsaCdPlayer, ADefaultDeviceThatCannotOpenGivesOneBoxAndNoPlay)
{
    // Built without the fixture so no file output is set up. With no ALSA output at all, Play
    // returns MCIERR_HARDWARE, shows one box, and no notification follows.
    TempFolder folder;
    ScopedFakeCdSystem cd;
    ScopedFakeMessageBoxes boxes;
    cd->AddImage(WriteCdImage(folder.Path(), {{40}}).cueFile);
    UseTestAlsaNoOutput();
    PlayerProbe probe(cd->Drives()[0].devicePath);
    EXPECT_EQ(probe.player.Play(1, false), MCIERR_HARDWARE);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The audio output \"default\" cannot be opened: No such device"));
    EXPECT_FALSE(probe.player.IsOpen());
    EXPECT_FALSE(probe.player.IsPlaying(true));
    QTest::qWait(100);
    EXPECT_TRUE(probe.notifications.empty());
}
