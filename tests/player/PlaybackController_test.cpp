/*
 * Tests TPlaybackController by driving it against a FakePlayer back end, a RecordingHost that
 * stores whatever the controller would show, and a FixedRandom that hands out scripted draws. The
 * fixture gives ownership of the fake to the controller but keeps a raw pointer to it. Through
 * that pointer the tests set positions, lengths, modes and failures on the fake, call into the
 * controller, and then read the fake's call log and the host's fields. The cases cover stepping at
 * the end of a file, wrapping and shuffle, skipping entries that cannot open, starts and stops
 * made while an open is under way, pause, stop, seeking, the timer display and time formatting.
 */
#include "player/PlaybackController.h"

#include "FakePlayer.h"
#include "Support/core/ProgramRandom.h"

#include <gtest/gtest.h>
#include <deque>

namespace {

// Stands in for the user interface: each display call stores its argument in a public field for
// the assertions, and track lengths and tag text come from fields a test fills in beforehand.
class RecordingHost : public TPlaybackHost {
public:
    void ShowCurrentTitle() override { ++titlesShown; }
    void ShowOpenedFile(bool) override {}
    // QMap::value returns 0 for a path that is not in the map, so an entry that MakePlaylist
    // leaves out reads as length 0.
    int ReadTrackInfo(const QString& path) override { return lengths.value(path); }
    void ShowDuration(const QString& text) override { duration = text; }
    void ShowTime(const QString& text) override { time = text; }
    void SetPositionBar(int value) override { bar = value; }
    int PositionBar() const override { return bar; }
    QString TagArtist() const override { return artist; }
    QString TagTitle() const override { return title; }
    // Keeps only the text after the last slash, so "/m/1.mp3" shows as "1.mp3", which the hint
    // test expects.
    QString DisplayName(const QString& path) const override { return path.section('/', -1); }
    void SetTrayHint(const QString& text) override { hint = text; }
    void ShowPaused(bool paused) override { pausedShown = paused; }
    void ShowPlayFailure(const QString& reason) override { failures.append(reason); }

    QMap<QString, int> lengths;
    QStringList failures;
    bool pausedShown = true;
    int titlesShown = 0;
    QString duration, time, hint, artist, title;
    // -1 means SetPositionBar has not been called yet, so an assertion for 0 proves the controller
    // set the bar.
    int bar = -1;
};

// Returns the queued values in order and records each bound it is asked for, so a test can check
// both the step taken and how many draws happened.
class FixedRandom : public IRandomNumbers {
public:
    int Next(int n) override
    {
        draws.push_back(n);
        // Once the queue is empty, every further draw returns 0.
        const int value = values.empty() ? 0 : values.front();
        if (!values.empty())
            values.pop_front();
        return value;
    }
    std::deque<int> values;
    std::vector<int> draws;
};

class PlaybackControllerTest : public ::testing::Test {
protected:
    // The controller owns the fake from here on, and the raw pointer kept below is what the tests
    // use to steer and inspect it.
    PlaybackControllerTest()
    {
        auto fake = std::make_unique<FakePlayer>();
        player = fake.get();
        controller.SetPlayer(std::move(fake));
    }

    // Entries /m/0.mp3 ... of which the listed ones cannot be opened.
    void MakePlaylist(int count, std::initializer_list<int> missing = {})
    {
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral("/m/%1.mp3").arg(i);
            controller.Playlist.Add(path);
            // Entries listed in missing get no length in either the fake or the host; the tests
            // expect opening them to fail with "No such file: <path>".
            if (std::find(missing.begin(), missing.end(), i) == missing.end()) {
                // 200000 ms is 200 seconds, which the duration tests expect to see shown as
                // "0.03.20".
                player->lengths[path] = 200000;
                host.lengths[path] = 200000;
            }
        }
    }
    // The natural end of the file that plays.
    void EndOfFile()
    {
        // Setting the position to the length is what counts as the natural end; a position short
        // of it, as in the middle-of-file test, changes nothing.
        player->position = player->GetLength();
        controller.MediaPlayerNotify(nullptr);
    }

    RecordingHost host;
    FixedRandom random;
    // Declared after host and random, so both already exist when the controller is built with
    // references to them, because members are initialised in declaration order.
    TPlaybackController controller{host, &random};
    FakePlayer* player;
};

TEST_F(PlaybackControllerTest, EndOfTheLastEntryWrapsOnlyWithRepeat)
{
    // Runs the same scenario twice and clears the playlist between passes, so each pass starts
    // with exactly three entries.
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        controller.Playlist.Clear();
        MakePlaylist(3);
        controller.Repeat = repeat;
        controller.CurrentIndex = 2;
        ASSERT_TRUE(controller.PlayTrack());
        // Clearing the log leaves only the calls made by the end-of-file handling.
        player->calls.clear();
        EndOfFile();
        if (repeat) {
            EXPECT_EQ(controller.CurrentIndex, 0);
            EXPECT_TRUE(player->calls.contains("Play /m/0.mp3"));
        } else {
            EXPECT_EQ(controller.CurrentIndex, 2);
            EXPECT_TRUE(player->calls.isEmpty());
        }
    }
}

TEST_F(PlaybackControllerTest, EndInTheMiddleAdvancesAndANotificationBeforeTheEndDoesNothing)
{
    MakePlaylist(3);
    controller.Repeat = false;
    ASSERT_TRUE(controller.PlayTrack());
    // 1000 ms out of 200000 is well before the end, so this notification must not advance.
    player->position = 1000;
    controller.MediaPlayerNotify(nullptr);
    EXPECT_EQ(controller.CurrentIndex, 0);
    EndOfFile();
    EXPECT_EQ(controller.CurrentIndex, 1);
    EXPECT_EQ(player->opened, "/m/1.mp3");
}

TEST_F(PlaybackControllerTest, NextAndPreviousWrapWhateverRepeatSays)
{
    MakePlaylist(3);
    controller.Repeat = false;
    controller.CurrentIndex = 0;
    // From index 0, PrevIndex wraps round to 2 even with Repeat off, unlike the end-of-file case.
    controller.PrevIndex();
    controller.PlayCurrent();
    EXPECT_EQ(controller.CurrentIndex, 2);
    EXPECT_EQ(player->opened, "/m/2.mp3");
    controller.NextIndex();
    controller.PlayCurrent();
    EXPECT_EQ(controller.CurrentIndex, 0);
    EXPECT_EQ(player->opened, "/m/0.mp3");
}

TEST_F(PlaybackControllerTest, MissingEntriesAreSteppedOverWithTheirReasonsShown)
{
    // Entries 1 and 2 cannot open, so stepping from 0 tries 1, then 2, then plays 3, and shows
    // each failure in that order.
    MakePlaylist(4, {1, 2});
    controller.CurrentIndex = 0;
    controller.NextIndex();
    controller.PlayCurrent();
    EXPECT_EQ(controller.CurrentIndex, 3);
    EXPECT_EQ(player->opened, "/m/3.mp3");
    EXPECT_EQ(player->mode, PlayerMode::Playing);
    EXPECT_EQ(host.failures, QStringList({"No such file: /m/1.mp3", "No such file: /m/2.mp3"}));
}

TEST_F(PlaybackControllerTest, AnEntryThatFailsAloneIsShownAndStaysCurrent)
{
    MakePlaylist(3, {1});
    controller.CurrentIndex = 1;
    EXPECT_FALSE(controller.PlayTrack());
    EXPECT_EQ(controller.CurrentIndex, 1);
    EXPECT_EQ(host.failures, QStringList("No such file: /m/1.mp3"));
}

TEST_F(PlaybackControllerTest, APlayTheBackEndGivesUpIsShownAndNothingStepsOn)
{
    MakePlaylist(3);
    ASSERT_TRUE(controller.PlayTrack());
    player->calls.clear();
    // As at the end: stopped, position and length both 0.
    player->playError = QStringLiteral("Could not open the sound device");
    player->mode = PlayerMode::Stopped;
    player->opened.clear();
    controller.MediaPlayerNotify(nullptr);
    EXPECT_EQ(host.failures, QStringList("Could not open the sound device"));
    EXPECT_EQ(controller.CurrentIndex, 0);
    // No Open after the failure shows that a play error is reported without stepping to the next
    // entry.
    EXPECT_TRUE(player->calls.filter("Open").isEmpty());
}

TEST_F(PlaybackControllerTest, AStartMadeWhileAFileOpensDecidesWhatPlays)
{
    MakePlaylist(3, {0});
    controller.CurrentIndex = 0;
    // Another copy hands entry 2 over while entry 0 opens.
    player->duringOpen = [this] {
        controller.CurrentIndex = 2;
        controller.PlayCurrent();
    };
    controller.PlayCurrent();
    EXPECT_EQ(controller.CurrentIndex, 2);
    EXPECT_EQ(player->opened, "/m/2.mp3");
    EXPECT_EQ(player->calls.filter("Open"), QStringList({"Open /m/0.mp3", "Open /m/2.mp3"}));
    EXPECT_TRUE(host.failures.isEmpty());
}

// A close that comes while a file opens (a signal, the recorder's queued close): the back end
// lets the file go at once and stays until the open has returned, what waits for that runs then,
// and the file does not play.
TEST_F(PlaybackControllerTest, AStopWhileAFileOpensWaitsForTheOpenAndPlaysNothing)
{
    MakePlaylist(2);
    controller.CurrentIndex = 0;
    QStringList events;
    player->duringOpen = [&] {
        // Loading is reported as true while the open is still under way.
        EXPECT_TRUE(controller.Loading());
        controller.StopPlayback();
        // Registered during the open, so it is held back until the open returns, by which time
        // player->opened still names entry 0.
        controller.AfterLoad([&] { events << "after the load, opened " + player->opened; });
        events << "stopped";
    };
    controller.PlayCurrent();
    // "stopped" comes first, which shows that the AfterLoad callback was deferred rather than run
    // at once.
    EXPECT_EQ(events, QStringList({"stopped", "after the load, opened /m/0.mp3"}));
    EXPECT_FALSE(controller.Loading());
    EXPECT_EQ(player->calls.filter("Open"), QStringList({"Open /m/0.mp3"})) << "nothing steps on";
    EXPECT_EQ(player->calls.filter("Close"), QStringList({"Close"}));
    EXPECT_TRUE(player->calls.filter("Play").isEmpty());
    EXPECT_TRUE(host.failures.isEmpty());

    // With no open under way it runs at once, and the next start plays again.
    bool ran = false;
    controller.AfterLoad([&] { ran = true; });
    EXPECT_TRUE(ran);
    controller.PlayCurrent();
    EXPECT_EQ(player->calls.last(), "Play /m/0.mp3");
}

// An open inside an open (a second start handed over meanwhile): the wait lasts until the outer
// one has returned.
TEST_F(PlaybackControllerTest, WhatWaitsForTheLoadWaitsForTheOuterOpen)
{
    MakePlaylist(3);
    controller.CurrentIndex = 0;
    int loadsWhenItRan = -1;
    player->duringOpen = [&] {
        // Registered during the outer open; the inner open of entry 2 finishing must not release
        // it.
        controller.AfterLoad([&] { loadsWhenItRan = player->calls.filter("Open").size(); });
        controller.CurrentIndex = 2;
        controller.PlayCurrent();
        EXPECT_EQ(loadsWhenItRan, -1) << "ran before the outer open returned";
    };
    controller.PlayCurrent();
    // Two opens had happened by the time it ran, so it waited through both the inner and the outer
    // open.
    EXPECT_EQ(loadsWhenItRan, 2);
    EXPECT_EQ(player->calls.last(), "Play /m/2.mp3");
}

TEST_F(PlaybackControllerTest, ANewEntryReleasesThePauseButton)
{
    MakePlaylist(2);
    ASSERT_TRUE(controller.PlayTrack());
    controller.PauseOrResume();
    // Forced back to true so that the assertion below sees the controller's own reset of the pause
    // display.
    host.pausedShown = true;
    controller.NextIndex();
    controller.PlayCurrent();
    EXPECT_FALSE(controller.Paused);
    EXPECT_FALSE(host.pausedShown);
}

TEST_F(PlaybackControllerTest, AllEntriesMissingPlayNothingAndMoveOncePerEntry)
{
    MakePlaylist(3, {0, 1, 2});
    controller.CurrentIndex = 1;
    controller.PlayCurrent();
    EXPECT_EQ(controller.CurrentIndex, 1); // moved three times round a list of three
    // Three opens, one per entry, and then the stepping stops instead of going round again.
    EXPECT_EQ(player->calls.filter("Open").size(), 3);
    EXPECT_FALSE(player->calls.filter("Play").size());
}

TEST_F(PlaybackControllerTest, AnEmptyPlaylistDoesNothing)
{
    controller.CurrentIndex = 0;
    controller.PlayCurrent();
    controller.NextIndex();
    controller.PrevIndex();
    controller.MediaPlayerNotify(nullptr);
    EXPECT_EQ(controller.CurrentIndex, 0);
    EXPECT_TRUE(player->calls.isEmpty());
    // With no entries at all, PlayTrack reports failure.
    EXPECT_FALSE(controller.PlayTrack());
}

TEST_F(PlaybackControllerTest, StartingAnEntryShowsItsDurationAndHint)
{
    MakePlaylist(2);
    controller.CurrentIndex = 1;
    ASSERT_TRUE(controller.PlayTrack());
    // 200000 ms is 0 hours, 3 minutes and 20 seconds.
    EXPECT_EQ(host.duration, "0.03.20");
    EXPECT_EQ(host.hint, "1.mp3 (0.03.20)");
    EXPECT_EQ(host.bar, 0);
    host.artist = "Band & Co";
    host.title = " Song ";
    ASSERT_TRUE(controller.PlayTrack());
    // Artist and title are joined with " - " and the title's spaces are kept, which gives two
    // spaces before "Song".
    EXPECT_EQ(host.hint, "Band & Co -  Song  (0.03.20)");
    // A title made only of spaces counts as empty, so the hint falls back to the file name.
    host.title = "  ";
    ASSERT_TRUE(controller.PlayTrack());
    EXPECT_EQ(host.hint, "1.mp3 (0.03.20)");
    EXPECT_TRUE(player->calls.contains("Stop")) << "a playing entry is stopped before the next opens";
}

TEST_F(PlaybackControllerTest, SeekingHalfWayInto200SecondsGoesTo100Seconds)
{
    MakePlaylist(1);
    // Nothing has been started yet, so the player is stopped and no seek is made.
    controller.SeekPercent(50);
    EXPECT_TRUE(player->calls.filter("Seek").isEmpty()) << "stopped: no seek";
    ASSERT_TRUE(controller.PlayTrack());
    // LastBarPos 0 differs from the requested 50, so this counts as a user seek: 50% of 200000 ms
    // is 100000.
    controller.LastBarPos = 0;
    controller.SeekPercent(50);
    EXPECT_TRUE(player->calls.contains("Seek 100000"));
    player->calls.clear();
    // 50 matches the bar position the timer last set, so the request is treated as the timer's own
    // update and no seek follows.
    controller.LastBarPos = 50;
    controller.SeekPercent(50);
    EXPECT_TRUE(player->calls.isEmpty()) << "the timer's own position never seeks";
}

TEST_F(PlaybackControllerTest, TimerShowsPositionOrDashes)
{
    MakePlaylist(1);
    // Before any start, the time shows dashes and the bar sits at 0.
    controller.PlayerTimerStep();
    EXPECT_EQ(host.time, "-.--.--");
    EXPECT_EQ(host.bar, 0);
    ASSERT_TRUE(controller.PlayTrack());
    player->position = 50000;
    controller.PlayerTimerStep();
    EXPECT_EQ(host.time, "0.00.50");
    // 50000 out of 200000 ms is 25%, so both the bar and LastBarPos become 25.
    EXPECT_EQ(host.bar, 25);
    EXPECT_EQ(controller.LastBarPos, 25);
    // A length of 0 is shown like no position at all: dashes, with the bar and LastBarPos at 0.
    player->lengths["/m/0.mp3"] = 0;
    controller.PlayerTimerStep();
    EXPECT_EQ(host.time, "-.--.--");
    EXPECT_EQ(host.bar, 0);
    EXPECT_EQ(controller.LastBarPos, 0);
}

TEST(FormatTime, HoursMinutesSeconds)
{
    // Milliseconds are shown as hours.minutes.seconds with the seconds cut down to whole numbers:
    // 59999 gives 0.00.59, 3723000 gives 1.02.03, and hours are not padded, so 36000000 gives
    // 10.00.00.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0.00.00"}, {59999, "0.00.59"}, {205000, "0.03.25"}, {3600000, "1.00.00"}, {3723000, "1.02.03"},
        {36000000, "10.00.00"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(TPlaybackController::FormatTime(ms), text) << ms;
}

TEST_F(PlaybackControllerTest, ShuffleStepsByTheDrawnNumber)
{
    MakePlaylist(5);
    controller.Shuffle = true;
    controller.CurrentIndex = 3;
    // 4 is drawn by NextIndex and 2 by PrevIndex; each draw is bounded by the playlist size of 5.
    random.values = {4, 2};
    controller.NextIndex();
    EXPECT_EQ(controller.CurrentIndex, 2); // (4 + 3) mod 5
    controller.PrevIndex();
    EXPECT_EQ(controller.CurrentIndex, 0); // (2 - 2) mod 5
    EXPECT_EQ(random.draws, (std::vector<int>{5, 5}));
}

TEST_F(PlaybackControllerTest, ShuffleWithoutRepeatEndsAfterTheLastEntry)
{
    MakePlaylist(3);
    controller.Shuffle = true;
    // Without Repeat, ending the last entry stops playback even in shuffle mode, and no number is
    // drawn.
    controller.Repeat = false;
    controller.CurrentIndex = 2;
    ASSERT_TRUE(controller.PlayTrack());
    player->calls.clear();
    EndOfFile();
    EXPECT_TRUE(player->calls.isEmpty());
    EXPECT_TRUE(random.draws.empty());
}

TEST_F(PlaybackControllerTest, PauseTogglesAndAFailingPauseIsIgnored)
{
    MakePlaylist(1);
    ASSERT_TRUE(controller.PlayTrack());
    controller.PauseOrResume();
    EXPECT_TRUE(controller.Paused);
    EXPECT_EQ(player->mode, PlayerMode::Paused);
    controller.PauseOrResume();
    EXPECT_FALSE(controller.Paused);
    EXPECT_EQ(player->mode, PlayerMode::Playing);
    // With pausing made to fail, Paused keeps its old value of false.
    player->failPause = true;
    controller.PauseOrResume();
    EXPECT_FALSE(controller.Paused);
}

TEST_F(PlaybackControllerTest, StopEndsTheSteppingAndAFailingStopIsIgnored)
{
    MakePlaylist(2);
    ASSERT_TRUE(controller.PlayTrack());
    // The back-end stop fails, yet StopRequested is still set.
    player->failStop = true;
    controller.StopPlayback();
    EXPECT_TRUE(controller.StopRequested);
    // Once DestroyPlayer has run, the controller hands out no player, and the fixture's raw
    // pointer is not used again.
    controller.DestroyPlayer();
    EXPECT_EQ(controller.GetPlayer(), nullptr);
}

} // namespace
