#include "playback/Dllplayer.h"
#include "playback/Mmcplayer.h"
#include "playback/PlaybackFixtures.h"

#include "support/ExternalTools.h"
#include "support/TestAlsa.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The samples of a WAV file as python's wave module reads them.
QByteArray WaveFrames(const QString& wav, const TempFolder& folder)
{
    const QString raw = folder.File(QStringLiteral("expected.raw"));
    const ToolRun run = RunPython(QStringLiteral("import sys, wave\n"
                                                 "w = wave.open(sys.argv[1])\n"
                                                 "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n"),
                                  {wav, raw});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return ReadFile(raw);
}

// A back end on ALSA's default output, pointed at a test configuration, counting its ends.
class AlsaPlayer : public ::testing::Test {
protected:
    TempFolder folder;
    const QString heard = folder.File(QStringLiteral("heard.raw"));
    int ends = 0;
    bool endOnGuiThread = false;
    int positionAtEnd = -1;
    int lengthAtEnd = -2;
    std::unique_ptr<TBasePlayer> player;

    TNotifyEvent CountEnds()
    {
        return [this](TObject*) {
            ++ends;
            endOnGuiThread = QThread::currentThread() == qApp->thread();
            positionAtEnd = player->GetPosition();
            lengthAtEnd = player->GetLength();
        };
    }
    void UseWavPlugin() { player = std::make_unique<TDllPlayer>(QStringLiteral(WAV_PLUGIN), nullptr, 0, CountEnds()); }
    void OpenOrFail(const QString& path)
    {
        const auto info = player->Open(path);
        ASSERT_TRUE(info->Opened) << info->ErrorMessage.toStdString();
    }
    bool WaitForEnd(int count = 1) { return WaitFor([&] { return ends == count; }); }
};

TEST_F(AlsaPlayer, WavPluginPlaysEverySampleAndEndsAtTheLength)
{
    UseTestAlsaFileOutput(heard);
    UseWavPlugin();
    EXPECT_EQ(player->Description(), QStringLiteral("WAV Player (ALSA)"));
    const auto info = player->Open(Fixtures().wav);
    ASSERT_TRUE(info->Opened) << info->ErrorMessage.toStdString();
    EXPECT_TRUE(info->AudioOnly);
    EXPECT_FALSE(player->HasVideo());
    EXPECT_EQ(player->GetLength(), 1200);
    player->Play();
    EXPECT_EQ(player->GetMode(), PlayerMode::Playing);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(endOnGuiThread);
    EXPECT_EQ(positionAtEnd, lengthAtEnd);
    EXPECT_EQ(player->GetMode(), PlayerMode::Stopped);
    EXPECT_EQ(ReadFile(heard), WaveFrames(Fixtures().wav, folder));
    QTest::qWait(100);
    EXPECT_EQ(ends, 1);
}

TEST_F(AlsaPlayer, WavPluginPausesStopsAndSeeks)
{
    UseTestAlsaFileOutput(heard);
    UseWavPlugin();
    OpenOrFail(Fixtures().wav);
    player->Play();
    ASSERT_TRUE(WaitFor([&] { return player->GetPosition() > 0; }));
    player->Pause();
    EXPECT_EQ(player->GetMode(), PlayerMode::Paused);
    const int pausedAt = player->GetPosition();
    EXPECT_GT(pausedAt, 0);
    QTest::qWait(200);
    EXPECT_EQ(player->GetPosition(), pausedAt);
    player->Resume();
    EXPECT_EQ(player->GetMode(), PlayerMode::Playing);
    QTest::qWait(100);
    player->Stop();
    EXPECT_EQ(player->GetMode(), PlayerMode::Stopped);
    EXPECT_EQ(player->GetPosition(), 0);
    // From a stopped file, a seek plays on from there: what is heard is the rest of the file.
    player->SetPosition(500);
    EXPECT_EQ(player->GetMode(), PlayerMode::Playing);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ReadFile(heard), WaveFrames(Fixtures().wav, folder).mid(22050 * 4));
    // After the end, Play starts again from the beginning.
    player->Play();
    ASSERT_TRUE(WaitForEnd(2));
    EXPECT_EQ(ReadFile(heard), WaveFrames(Fixtures().wav, folder));
}

TEST_F(AlsaPlayer, WavPluginRefusesWhatIsNotPcmWav)
{
    UseTestAlsaFileOutput(heard);
    UseWavPlugin();
    for (const QString& path : {Fixtures().mp3, Fixtures().missing}) {
        const auto info = player->Open(path);
        EXPECT_FALSE(info->Opened);
        EXPECT_FALSE(info->ErrorMessage.isEmpty());
        EXPECT_EQ(player->GetMode(), PlayerMode::NotReady);
    }
}

// With no output that opens, Play ends as a stop at 0, no crash; the default back end says why
// and notifies, the WAV plug-in just stops.
TEST_F(AlsaPlayer, WithoutAnOutputPlayEndsAsAStopAtTheStart)
{
    UseTestAlsaNoOutput();
    struct BackEnd {
        std::function<void()> make;
        int ends;
        bool reason;
    };
    const BackEnd backEnds[] = {
        {[&] { UseWavPlugin(); }, 0, false},
        {[&] {
             player = std::make_unique<TMMCPlayer>(nullptr, 0, CountEnds(), QStringLiteral("alsa"), QStringLiteral("null"));
         },
         1, true},
    };
    for (const BackEnd& backEnd : backEnds) {
        ends = 0;
        backEnd.make();
        SCOPED_TRACE(player->Description().toStdString());
        OpenOrFail(Fixtures().wav);
        player->Play();
        EXPECT_TRUE(WaitFor([&] { return player->GetMode() == PlayerMode::Stopped; }));
        QTest::qWait(300);
        EXPECT_EQ(ends, backEnd.ends);
        EXPECT_EQ(!player->PlayError().isEmpty(), backEnd.reason) << player->PlayError().toStdString();
        EXPECT_EQ(player->GetPosition(), 0);
        player.reset();
    }
}

// A busy window reads libmpv's events in batches: an entry that ends at once (no output
// opens) in the batch of its own load still ends the play, with its reason.
TEST_F(AlsaPlayer, AnEntryEndingInTheBatchOfItsLoadStillEndsThePlay)
{
    UseTestAlsaNoOutput();
    player = std::make_unique<TMMCPlayer>(nullptr, 0, CountEnds(), QStringLiteral("alsa"), QStringLiteral("null"));
    // Fires inside the load's wait: libmpv loads and fails before the first batch is read.
    QTimer::singleShot(0, [] { QThread::msleep(2000); });
    OpenOrFail(Fixtures().wav);
    player->Play();
    EXPECT_TRUE(WaitFor([&] { return player->GetMode() == PlayerMode::Stopped; }));
    EXPECT_TRUE(WaitFor([&] { return ends == 1; }));
    EXPECT_FALSE(player->PlayError().isEmpty());
}

} // namespace
