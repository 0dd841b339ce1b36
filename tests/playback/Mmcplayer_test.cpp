/*
 * Tests TMMCPlayer, the default player, mostly with null sound and picture outputs. The
 * DefaultPlayer fixture's end callback counts ends, notes whether it ran on the application's
 * thread and the position and length then, and runs afterEnd, so a test can open and play the next
 * file from inside the notification. Cases cover what Open reports per fixture, refusing URLs,
 * modes after each command, end notifications, opens and closes arriving while an open waits,
 * ownership by a component, playlists naming URLs, and a sound server that stops answering.
 */
#include "playback/Mmcplayer.h"
#include "playback/PlaybackFixtures.h"
#include "platform/mci/MediaPlayer.h"
#include "support/ChildTest.h"
#include "support/SoundServer.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr int Stopped = PlayerMode::Stopped;
constexpr int Playing = PlayerMode::Playing;
constexpr int Paused = PlayerMode::Paused;
// What a listener waits at most for the next file.
constexpr int FewSecondsMs = 10000;

// The default player with no sound and no picture, counting its end notifications.
class DefaultPlayer : public ::testing::Test {
protected:
    // Built in the member initialiser; the callback reads player and the counters below, which are
    // all set before any file is opened.
    std::unique_ptr<TMMCPlayer> player = std::make_unique<TMMCPlayer>(
        nullptr, 0,
        [this](TObject*) {
            ++ends;
            endOnGuiThread = QThread::currentThread() == qApp->thread();
            positionAtEnd = player->GetPosition();
            lengthAtEnd = player->GetLength();
            if (afterEnd)
                afterEnd();
        },
        QStringLiteral("null"), QStringLiteral("null"));
    int ends = 0;
    bool endOnGuiThread = false;
    // -1 and -2 differ, so a check of positionAtEnd against lengthAtEnd passes only after the
    // callback has written both.
    int positionAtEnd = -1;
    int lengthAtEnd = -2;
    // Run inside the notification, as the main window starts its next entry there.
    std::function<void()> afterEnd;

    // ASSERT here returns only from this helper; the calling test goes on.
    void OpenOrFail(const QString& path)
    {
        const auto info = player->Open(path);
        ASSERT_TRUE(info->Opened) << info->ErrorMessage.toStdString();
    }
    bool WaitForEnd() { return WaitFor([&] { return ends > 0; }); }
};

struct OpenCase {
    const char* name;
    // A pointer to a member of PlaybackFixtures, read with .* once Fixtures() is called inside the
    // test.
    QString PlaybackFixtures::*file;
    bool opened;
    bool audioOnly;
    int width;
    int height;
};

class OpenEach : public DefaultPlayer, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenEach, ReportsWhatTheFileHolds)
{
    const OpenCase& c = GetParam();
    const QString path = Fixtures().*c.file;
    const auto info = player->Open(path);
    EXPECT_EQ(info->FileName, path);
    EXPECT_EQ(info->Opened, c.opened) << info->ErrorMessage.toStdString();
    // An error text is set exactly when the open failed.
    EXPECT_EQ(info->ErrorMessage.isEmpty(), c.opened);
    EXPECT_EQ(info->AudioOnly, c.audioOnly);
    EXPECT_EQ(info->VideoWidth, c.width);
    EXPECT_EQ(info->VideoHeight, c.height);
    EXPECT_EQ(player->HasVideo(), !c.audioOnly);
    EXPECT_EQ(player->GetVideoWidth(), c.width);
    // An opened file is Stopped and about 1200 ms long, within 60; a failed open leaves NotReady,
    // where Play throws.
    EXPECT_EQ(player->GetMode(), c.opened ? Stopped : PlayerMode::NotReady);
    if (c.opened)
        EXPECT_NEAR(player->GetLength(), 1200, 60);
    else
        EXPECT_THROW(player->Play(), std::exception);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenEach,
    ::testing::Values(OpenCase{"Wav", &PlaybackFixtures::wav, true, true, 0, 0},
                      OpenCase{"Mp3", &PlaybackFixtures::mp3, true, true, 0, 0},
                      OpenCase{"Mp3WithCoverArt", &PlaybackFixtures::coverMp3, true, true, 0, 0},
                      OpenCase{"Ogg", &PlaybackFixtures::ogg, true, true, 0, 0},
                      OpenCase{"Mpg", &PlaybackFixtures::mpg, true, false, 320, 240},
                      OpenCase{"TextNamedMp3", &PlaybackFixtures::textMp3, false, true, 0, 0},
                      OpenCase{"Missing", &PlaybackFixtures::missing, false, true, 0, 0},
                      OpenCase{"Folder", &PlaybackFixtures::folder, false, true, 0, 0},
                      OpenCase{"Fifo", &PlaybackFixtures::fifo, false, true, 0, 0},
                      OpenCase{"Device", &PlaybackFixtures::device, false, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultPlayer, UrlsAreRefusedWithAClearText)
{
    // Both an http URL and a file URL are refused, with a text that mentions local files.
    for (const QString& url : {QStringLiteral("http://127.0.0.1:9/a.mp3"), QStringLiteral("file:///etc/hostname")}) {
        const auto info = player->Open(url);
        EXPECT_FALSE(info->Opened);
        EXPECT_TRUE(info->ErrorMessage.contains(QLatin1String("local files"))) << info->ErrorMessage.toStdString();
    }
}

TEST_F(DefaultPlayer, ModesFollowMciThroughEveryCommand)
{
    OpenOrFail(Fixtures().wav);
    player->Stop(); // on a stopped file: nothing
    EXPECT_EQ(player->GetMode(), Stopped);
    player->Play();
    EXPECT_EQ(player->GetMode(), Playing);
    player->SetFullScreen(true); // the window goes full screen; playback stays as it was
    EXPECT_EQ(player->GetMode(), Playing);
    player->Pause();
    EXPECT_EQ(player->GetMode(), Paused);
    player->SetFullScreen(true);
    EXPECT_EQ(player->GetMode(), Paused);
    player->Resume();
    EXPECT_EQ(player->GetMode(), Playing);
    EXPECT_TRUE(WaitFor([&] { return player->GetPosition() > 100; })) << player->GetPosition();
    player->Stop();
    EXPECT_EQ(player->GetMode(), Stopped);
    // Stop returns the position to 0, so the next Play starts over.
    EXPECT_TRUE(WaitFor([&] { return player->GetPosition() == 0; }));
    player->Play();
    QTest::qWait(100);
    EXPECT_LT(player->GetPosition(), 600); // from the start again, not from where it stopped
    player->Close();
    EXPECT_EQ(player->GetMode(), PlayerMode::NotReady);
    // Neither Stop nor Close reports an end.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player->Description(), QStringLiteral("Default Player"));
}

TEST_F(DefaultPlayer, SetPositionWhenPausedPlaysOnFromThere)
{
    OpenOrFail(Fixtures().mp3);
    player->Play();
    player->Pause();
    // SetPosition while paused plays on: reaching 500 and staying under 1100 shows playback went
    // on from 500, not from the start.
    player->SetPosition(500);
    EXPECT_EQ(player->GetMode(), Playing);
    EXPECT_TRUE(WaitFor([&] { return player->GetPosition() >= 500; }));
    EXPECT_LT(player->GetPosition(), 1100);
}

TEST_F(DefaultPlayer, NaturalEndNotifiesOnceOnTheGuiThreadAtTheLength)
{
    // The end comes on the application's thread with position equal to length, leaves the mode
    // Stopped and comes only once, even after 300 ms more.
    OpenOrFail(Fixtures().ogg);
    player->Play();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(endOnGuiThread);
    EXPECT_EQ(positionAtEnd, lengthAtEnd);
    EXPECT_GT(lengthAtEnd, 1000);
    EXPECT_EQ(player->GetMode(), Stopped);
    QTest::qWait(300);
    EXPECT_EQ(ends, 1);
    // Play after the end starts again from the beginning.
    player->Play();
    EXPECT_EQ(player->GetMode(), Playing);
    QTest::qWait(100);
    EXPECT_LT(player->GetPosition(), 600);
    ASSERT_TRUE(WaitFor([&] { return ends == 2; }));
}

struct ShortFileCase {
    const char* name;
    QString PlaybackFixtures::*file;
};

class EndsWhileItLoads : public DefaultPlayer, public ::testing::WithParamInterface<ShortFileCase> {};

// A file whose end comes during its load ends once it is played, not before and not inside Open,
// and the file opened from its notification plays.
TEST_P(EndsWhileItLoads, EndsOncePlayedAndTheNextFilePlays)
{
    // Each short or broken file must not end inside Open, nor while it sits opened for 300 ms, nor
    // inside Play.
    OpenOrFail(Fixtures().*GetParam().file);
    EXPECT_EQ(ends, 0) << "told inside Open";
    QTest::qWait(300);
    EXPECT_EQ(ends, 0) << "a file opened and not played ended";
    afterEnd = [&] {
        // Cleared first, so the wav's own end later does not open it again.
        afterEnd = nullptr;
        OpenOrFail(Fixtures().wav);
        player->Play();
    };
    player->Play();
    EXPECT_EQ(ends, 0) << "told inside Play";
    ASSERT_TRUE(WaitFor([&] { return ends == 1; }, FewSecondsMs));
    EXPECT_EQ(positionAtEnd, lengthAtEnd);
    EXPECT_TRUE(endOnGuiThread);
    EXPECT_EQ(player->GetFileName(), Fixtures().wav);
    EXPECT_EQ(player->GetMode(), Playing);
    EXPECT_TRUE(WaitFor([&] { return player->GetPosition() > 100; }, FewSecondsMs)) << player->GetPosition();
    // Still one: the wav is about 1200 ms long and has only passed 100 ms here.
    EXPECT_EQ(ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, EndsWhileItLoads,
                         ::testing::Values(ShortFileCase{"TwentyMillisecondWav", &PlaybackFixtures::tinyWav},
                                           ShortFileCase{"WavWithoutSamples", &PlaybackFixtures::emptyWav},
                                           ShortFileCase{"Mp3StartThenNoise", &PlaybackFixtures::brokenMp3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultPlayer, OpenWhilePlayingReplacesTheFileWithoutAnEnd)
{
    OpenOrFail(Fixtures().wav);
    player->Play();
    QTest::qWait(200);
    OpenOrFail(Fixtures().mpg);
    EXPECT_EQ(player->GetMode(), Stopped);
    EXPECT_TRUE(player->HasVideo());
    EXPECT_EQ(player->GetPosition(), 0);
    // 1500 ms outlasts the wav's length of about 1200 ms, so an end of the replaced file would
    // have been counted by now.
    QTest::qWait(1500);
    EXPECT_EQ(ends, 0);
    player->Close();
    EXPECT_FALSE(player->HasVideo());
    EXPECT_EQ(player->GetVideoWidth(), 0);
}

TEST_F(DefaultPlayer, TimersAndQueuedCallsRunWhileAFileLoads)
{
    bool timerRan = false;
    bool callRan = false;
    // Both are posted before Open; seeing them run shows that Open keeps events flowing while it
    // waits.
    QTimer::singleShot(0, qApp, [&] { timerRan = true; });
    QMetaObject::invokeMethod(qApp, [&] { callRan = true; }, Qt::QueuedConnection);
    OpenOrFail(Fixtures().mp3);
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(callRan);
}

TEST_F(DefaultPlayer, ACloseWhileAFileLoadsEndsTheOpenAtOnce)
{
    OpenOrFail(Fixtures().wav);
    // Fires during the next Open's wait; that Open then returns unopened, NotReady and without
    // video.
    QTimer::singleShot(0, qApp, [&] { player->Close(); });
    const auto info = player->Open(Fixtures().mpg);
    EXPECT_FALSE(info->Opened);
    EXPECT_EQ(player->GetMode(), PlayerMode::NotReady);
    EXPECT_FALSE(player->HasVideo());
    // The back end opens and plays what comes next.
    OpenOrFail(Fixtures().mp3);
    player->Play();
    EXPECT_TRUE(WaitFor([&] { return player->GetPosition() > 0; }));
}

TEST_F(DefaultPlayer, AnOpenMadeWhileAnotherWaitsDecidesWhatPlays)
{
    std::unique_ptr<TMMFileInfo> inner;
    // Opens the mpg while the mp3's open waits: the outer open reports failure and the inner file
    // is the one loaded, as HasVideo shows.
    QTimer::singleShot(0, qApp, [&] { inner = player->Open(Fixtures().mpg); });
    const auto outer = player->Open(Fixtures().mp3);
    EXPECT_FALSE(outer->Opened);
    ASSERT_TRUE(inner && inner->Opened) << (inner ? inner->ErrorMessage.toStdString() : "never opened");
    EXPECT_TRUE(player->HasVideo());
    EXPECT_EQ(player->GetMode(), Stopped);
    player->Play();
    EXPECT_TRUE(WaitFor([&] { return player->GetPosition() > 0; }));
}

// The owner frees the media-player component with itself; the back end outlives it safely.
TEST(DefaultPlayerOwner, OwnsTheComponentAndSurvivesItsOwner)
{
    class TOwner : public QObject, public TComponent {
    public:
        TOwner() : TComponent(this, nullptr) {}
    };
    auto owner = std::make_unique<TOwner>();
    TMMCPlayer player(owner.get(), 0, {}, QStringLiteral("null"), QStringLiteral("null"));
    // The player registers as one of the owner's components; once the owner is freed, GetMode
    // throws while DeinitPlayer still returns.
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset();
    EXPECT_THROW(player.GetMode(), std::exception);
    player.DeinitPlayer();
}

// A local playlist naming a URL on a listener of ours: nothing is fetched.
TEST_F(DefaultPlayer, LocalPlaylistsNeverReachTheirUrls)
{
    QTcpServer listener;
    // The playlists point at this local listener; after 700 ms it must hold no connection.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(listener.serverPort());
    QTemporaryDir folder;
    const QList<std::pair<QString, QString>> playlists = {
        {QStringLiteral("list.m3u"), QStringLiteral("#EXTM3U\n#EXTINF:10,Remote\n%1\n").arg(url)},
        {QStringLiteral("list.m3u8"),
         QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n%1\n#EXT-X-ENDLIST\n").arg(url)},
    };
    for (const auto& [name, text] : playlists) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        // Each playlist is refused with an error text.
        const auto info = player->Open(file.fileName());
        EXPECT_FALSE(info->Opened) << name.toStdString();
        EXPECT_FALSE(info->ErrorMessage.isEmpty());
    }
    QTest::qWait(700);
    EXPECT_FALSE(listener.hasPendingConnections());
}

// A file playing on the tests' own sound server, and the server then stopped where it is, as a
// server stuck on a device: every call of the back end returns at once, an open that waits for
// libmpv ends at once when a close comes, an open once libmpv has not answered for a while fails
// at once, and once the server runs again the back end opens and plays to the end.
void PlayOnAServerThatStopsAnswering()
{
    TempFolder folder;
    SoundServer server(folder.Path());
    ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
    int ends = 0;
    // Plays through the test sound server with the pulse output and counts ends.
    TMMCPlayer player(nullptr, 0, [&](TObject*) { ++ends; }, QStringLiteral("pulse"), QStringLiteral("null"));
    const auto info = player.Open(Fixtures().wav);
    ASSERT_TRUE(info->Opened) << info->ErrorMessage.toStdString();
    player.Play();
    ASSERT_TRUE(WaitFor([&] { return player.GetPosition() > 100; }));
    // After Freeze the server stops answering while the file plays.
    server.Freeze();
    // A read of the playing output's level is the first to meet the hung server.
    player.GetVolume();
    QTest::qWait(300);

    // The calls below together must stay under 2000 ms and still report the expected modes,
    // position, volume and length.
    QElapsedTimer calls;
    calls.start();
    player.Stop();
    EXPECT_EQ(player.GetMode(), Stopped);
    EXPECT_EQ(player.GetPosition(), 0);
    player.Play();
    EXPECT_EQ(player.GetMode(), Playing);
    player.SetVolume(40);
    EXPECT_NEAR(player.GetVolume(), 40, 0.01);
    player.Pause();
    EXPECT_EQ(player.GetMode(), Paused);
    player.Resume();
    EXPECT_LT(player.GetPosition(), 600);
    EXPECT_NEAR(player.GetLength(), 1200, 60);
    EXPECT_LT(calls.elapsed(), 2000) << "a call waited for the server";
    QTest::qWait(500);
    EXPECT_EQ(ends, 0);

    // A close after 1000 ms ends the open below: at least 900 ms shows it waited without loading,
    // under 5000 that it stopped waiting at the close.
    QTimer::singleShot(1000, qApp, [&] { player.Close(); });
    calls.restart();
    EXPECT_FALSE(player.Open(Fixtures().mp3)->Opened);
    EXPECT_GE(calls.elapsed(), 900) << "libmpv loaded a file while the server hung";
    EXPECT_LT(calls.elapsed(), 5000) << "the open waited for libmpv after the close";
    // After AnswerTimeoutMs without an answer, the next open fails at once with an error text.
    QTest::qWait(TMediaPlayer::AnswerTimeoutMs);
    calls.restart();
    const auto refused = player.Open(Fixtures().mp3);
    EXPECT_FALSE(refused->Opened);
    EXPECT_FALSE(refused->ErrorMessage.isEmpty());
    EXPECT_LT(calls.elapsed(), 2000) << "the open waited for libmpv";

    server.Thaw();
    // Opens are retried until the thawed server lets one succeed; the file then plays to its end
    // with position equal to length and no play error.
    ASSERT_TRUE(WaitFor([&] { return player.Open(Fixtures().wav)->Opened; }));
    player.Play();
    ASSERT_TRUE(WaitFor([&] { return ends == 1; }));
    EXPECT_EQ(player.GetPosition(), player.GetLength());
    EXPECT_TRUE(player.PlayError().isEmpty()) << player.PlayError().toStdString();
}

// In a child with an alarm, so that a call waiting for the server ends the child, not the suite.
TEST(DefaultPlayerOnPulse, CallsReturnAtOnceOnAServerThatStopsAnswering)
{
    RunInAChildUnderAnAlarm([] { PlayOnAServerThatStopsAnswering(); });
}

} // namespace
