// The player bar, discs arriving and leaving (also while a run's start asks its questions), and
// the one-click rip, as a user meets them: a fake drive, the scripted audio output, and a
// loopback CDDB server.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
#include "cdengine/CDEvents.h"
#include "cdengine/Mcicdplayer.h"
#include "cdengine/WavThread.h"
#include "ripper/DiscScan.h"
#include "ripper/ListaFiles.h"
#include "ripper/TrackList.h"
#include "support/CdImageMaker.h"
#include "support/FakeWaveOut.h"
#include "support/Mp3Oracle.h"
#include "support/WaitFor.h"
#include "support/cddb/CddbTestServer.h"
#include "vcl/core/Paths.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Exercises the ripper's main window from the user's side: a fake CD drive holds a scripted disc,
// a fake wave output counts what the player writes, and a loopback CDDB server answers lookups.
// VantrelPlayerTest sets up all three and offers helpers that scan, double-click rows, read the
// player status, let audio be "heard" and serve a disc entry. DiscEventsTest adds a second drive
// for arrival and removal events, OneClickRipTest adds a WAV-ready window for the one-click rip,
// and StartQuestionsTest changes the disc or its titles while the start of a run has a question
// open. Each test checks the widgets, the drive's counters, the files written and that no message
// box appeared unless one is expected.
constexpr int TrackSectors = 750; // ten seconds
const QString Drive = QStringLiteral("/dev/sr0");

// Five tracks of ten seconds.
FakeDisc FiveTracks()
{
    // Tracks start every 750 sectors, and the last value, 3750, closes track 5, so every track
    // lasts TrackSectors.
    return FakeDisc{1, {0, 750, 1500, 2250, 3000}, {}, 3750};
}

// The fixture puts the five-track disc in the first drive and points the user configuration's CDDB
// server at the loopback server before any window is shown.
class VantrelPlayerTest : public RipperTest {
public:
    VantrelPlayerTest()
    {
        drive = cd->AddDrive(Drive, FiveTracks());
        wave.State().paced = true;
        EXPECT_TRUE(server.start());
        InitConfigurations(QStringLiteral("Grelvant\\Sorvell"));
        // Every lookup a window makes goes to the loopback server, so Queries() can count them.
        GetUserConfig()->WriteString(QStringLiteral("CDDB"), QStringLiteral("ServerAddr"), server.address());
    }

    // Shows the window, waits until it is on screen and scans; the five rows come from
    // FiveTracks().
    std::unique_ptr<TFormVantrel> ScannedWindow()
    {
        auto window = ShowWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
        window->BtnScanCD->click();
        EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 5);
        return window;
    }

    // Double-clicks the centre of the given zero-based row of the track list.
    static void DoubleClick(TFormVantrel& window, int index)
    {
        TListView* view = window.CheckListTracce;
        const QPoint at = view->visualItemRect(view->topLevelItem(index)).center();
        // As the system delivers it: a click, then the double click and its release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }

    // The status text the user sees in the player bar, and whether it scrolls.
    static std::pair<QString, bool> PlayerStatus(const TFormVantrel& window)
    {
        // Exactly one of the two status widgets must be visible; the scrolling one must also be
        // running, and its lines are joined with newlines to compare as one text.
        if (window.ScrollPlayerStatus->isVisible()) {
            EXPECT_FALSE(window.LblPlayerStatus->isVisible());
            EXPECT_TRUE(window.ScrollPlayerStatus->Active());
            return {window.ScrollPlayerStatus->Lines().ToStringList().join(u'\n'), true};
        }
        EXPECT_TRUE(window.LblPlayerStatus->isVisible());
        return {window.LblPlayerStatus->Caption(), false};
    }

    // Lets the output play ms of what the player wrote.
    void Hear(int ms)
    {
        ASSERT_TRUE(WaitFor([&] {
            const std::lock_guard guard(wave.State().lock);
            return wave.State().Queued() * 1000 / 44100 >= ms;
        }));
        wave.State().Advance(ms);
    }
    // 750 sectors at 75 per second is 10000 ms, the whole of one track.
    void HearTheTrack() { Hear(TrackSectors * 1000 / 75); }

    // The identifier text of the disc in the drive, as a scan computes it.
    QString QueryTextOfDrive() const
    {
        // Reads the drive directly with the same function a scan uses, so the expected text
        // matches what the window stores.
        TCdReader reader;
        EXPECT_TRUE(reader.Open(Drive));
        return DiscQueryText(reader);
    }

    void ServeDiscInDrive(const QStringList& titles, const QString& album = QStringLiteral("The Album"))
    {
        // The disc ID served is the first space-separated word of the query text, lowercased.
        const QString discId = QueryTextOfDrive().section(u' ', 0, 0).toLower();
        const QString discTitle = "The Artist / " + album;
        QStringList lines{"DISCID=" + discId, "DTITLE=" + discTitle, "DYEAR=2001", "DGENRE=Rock"};
        // TTITLE lines count from 0, so titles[0] names track 1.
        for (int i = 0; i < titles.size(); ++i)
            lines << QStringLiteral("TTITLE%1=%2").arg(i).arg(titles[i]);
        lines << QStringLiteral("EXTD=") << QStringLiteral("PLAYORDER=");
        // Registers the entry under "rock" with its ID, title, title count and full text, so a
        // query for this disc finds it.
        server.addEntry({QStringLiteral("rock"), discId, discTitle, int(titles.size()), lines});
    }

    // Column 1 of each row holds the track title.
    static QStringList ListedTitles(const TFormVantrel& window)
    {
        QStringList titles;
        for (int i = 0; i < window.CheckListTracce->topLevelItemCount(); ++i)
            titles << window.CheckListTracce->topLevelItem(i)->text(1);
        return titles;
    }

    // Counts only "cddb query" commands; each matching request adds 1 through the bool's
    // conversion, and other commands such as reads add nothing.
    int Queries() const
    {
        int queries = 0;
        for (const auto& request : server.requests())
            queries += request.query.value("cmd").startsWith(QStringLiteral("cddb query"));
        return queries;
    }

    ScopedFakeWaveSystem wave;
    CddbTestServer server;
    std::shared_ptr<FakeDriveState> drive;
};

// One player-bar case: act runs on a scanned window, then the test expects playingTrack (counted
// from 1), the paused and playing flags and the status text.
struct PlayerCase {
    const char* name;
    std::function<void(VantrelPlayerTest&, TFormVantrel&)> act;
    int playingTrack;
    bool paused;
    bool playing;
    QString status;
};

class PlayerBar : public VantrelPlayerTest, public ::testing::WithParamInterface<PlayerCase> {};

// Row indexes in the actions count from 0, so DoubleClick(w, 3) plays track 4.
const PlayerCase PlayerCases[] = {
    {"DoubleClickPlaysTheTrack", [](VantrelPlayerTest& t, TFormVantrel& w) { t.DoubleClick(w, 3); }, 4, false, true,
     "Playing track 4 - Track 4"},
    {"PlayWhilePlayingPauses",
     [](VantrelPlayerTest& t, TFormVantrel& w) {
         t.DoubleClick(w, 3);
         QTest::mouseClick(w.BtnPlay, Qt::LeftButton);
     },
     4, true, false, "Track 4 paused - Track 4"},
    {"PlayAgainResumes",
     [](VantrelPlayerTest& t, TFormVantrel& w) {
         t.DoubleClick(w, 3);
         QTest::mouseClick(w.BtnPlay, Qt::LeftButton);
         QTest::mouseClick(w.BtnPlay, Qt::LeftButton);
     },
     4, false, true, "Playing track 4 - Track 4"},
    {"NextOnTheLastPlaysItAgain",
     [](VantrelPlayerTest& t, TFormVantrel& w) {
         // Row 4 is the last of five, so Next has nowhere to go and track 5 plays again.
         t.DoubleClick(w, 4);
         QTest::mouseClick(w.BtnNext, Qt::LeftButton);
     },
     5, false, true, "Playing track 5 - Track 5"},
    {"PreviousOnTheFirstPlaysItAgain",
     [](VantrelPlayerTest& t, TFormVantrel& w) {
         t.DoubleClick(w, 0);
         QTest::mouseClick(w.BtnPrev, Qt::LeftButton);
     },
     1, false, true, "Playing track 1 - Track 1"},
    {"PreviousBeforeAnyPlayPlaysTheFirst",
     [](VantrelPlayerTest&, TFormVantrel& w) { QTest::mouseClick(w.BtnPrev, Qt::LeftButton); }, 1, false, true,
     "Playing track 1 - Track 1"},
    {"PlayWithNothingSelectedPlaysTheFirst",
     [](VantrelPlayerTest&, TFormVantrel& w) { QTest::mouseClick(w.BtnPlay, Qt::LeftButton); }, 1, false, true,
     "Playing track 1 - Track 1"},
    {"StopStops",
     [](VantrelPlayerTest& t, TFormVantrel& w) {
         t.DoubleClick(w, 3);
         QTest::mouseClick(w.BtnStop, Qt::LeftButton);
     },
     4, false, false, "Playback stopped"},
    {"TheTrackEndsAndTheNextDoesNotStart",
     [](VantrelPlayerTest& t, TFormVantrel& w) {
         // The track is heard to its end; the test waits for the player timer to turn off, then
         // 100 ms more so a next track, if one started, would show.
         t.DoubleClick(w, 3);
         t.HearTheTrack();
         EXPECT_TRUE(WaitFor([&] { return !w.PlayerTimer->Enabled(); }));
         QTest::qWait(100);
     },
     4, false, false, "Playback stopped"},
};

} // namespace

// Every case checks the same set of widgets, so a control left out of step with the player fails
// here.
TEST_P(PlayerBar, DoesWhatTheUserAskedAndShowsIt)
{
    const PlayerCase& c = GetParam();
    const auto window = ScannedWindow();
    c.act(*this, *window);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->PlayingTrackNumber(), c.playingTrack);
    EXPECT_EQ(window->Paused(), c.paused);
    EXPECT_EQ(window->Player().IsPlaying(true), c.playing);
    // The selected row counts from 0, one less than the playing track.
    EXPECT_EQ(window->SelectedTrackIndex(), c.playingTrack - 1);
    EXPECT_EQ(window->TagTitolo->text(), QStringLiteral("Track %1").arg(c.playingTrack));
    // The status scrolls exactly while a track plays or is paused; a stopped player shows the
    // plain label.
    EXPECT_EQ(PlayerStatus(*window), std::make_pair(c.status, c.playing || c.paused));
    EXPECT_EQ(window->PlayerTimer->Enabled(), c.playing);
    EXPECT_EQ(window->PopPausaRiproduzione->isEnabled(), c.playing);
    // Play-track in the menu is enabled exactly when the pause item is not.
    EXPECT_EQ(window->PopRiproduciTraccia->isEnabled(), !c.playing);
    EXPECT_EQ(window->PopTrayPlayback->Items(1)->isEnabled(), c.playing) << "the tray's copy follows";
    EXPECT_TRUE(window->Trackbar->isEnabled());
    // On failure the message shows the first box's text.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerBar, ::testing::ValuesIn(PlayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VantrelPlayerTest, TheTimeShowsMinutesAndSecondsOnlyAndTheBarFollowsIt)
{
    // One track of 1:04:01, so that 97 % of it is 1:02:05.
    drive->disc = FakeDisc{1, {0}, {}, 3841 * 75};
    wave.State().keepBytes = false;
    const auto window = ShowWindow();
    window->BtnScanCD->click();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    ASSERT_TRUE(window->Player().SeekPercent(97));
    // The timer handler is called directly so the check does not depend on the timer's interval.
    window->PlayerTimerTimer(window.get());
    EXPECT_TRUE(window->LblPosition->isVisible());
    // Only minutes and seconds of 1:02:05 are shown; the hour does not appear.
    EXPECT_EQ(window->LblPosition->Caption(), QStringLiteral("02:05"));
    EXPECT_EQ(window->Trackbar->value(), 97);
}

TEST_F(VantrelPlayerTest, TheBarSeeksWhereItIsLetGoAndTheTimerLeavesItAloneWhileHeld)
{
    const auto window = ScannedWindow();
    DoubleClick(*window, 0);
    // Each seek opens the fake output again, so the open count tells how many seeks happened.
    const int opens = wave.State().opens;
    // Holding the slider down stands for a drag; the positions 10 to 50 arrive while it is held.
    window->Trackbar->setSliderDown(true);
    for (int position = 10; position <= 50; position += 10)
        window->Trackbar->setSliderPosition(position);
    window->PlayerTimerTimer(window.get());
    EXPECT_EQ(window->Trackbar->value(), 50) << "the timer leaves the held bar alone";
    EXPECT_EQ(wave.State().opens, opens) << "no seek while the bar is dragged";
    window->Trackbar->setSliderDown(false);
    // Releasing at 50 seeks once, to 50 % of the ten-second track, which is the 5000 ms waited for
    // below.
    EXPECT_EQ(wave.State().opens, opens + 1) << "one seek at the release";
    EXPECT_TRUE(WaitFor([&] { return window->Player().Elapsed() == 5000; })) << window->Player().Elapsed();

    // A click beside the handle seeks at once.
    QTest::mouseClick(window->Trackbar, Qt::LeftButton, {}, QPoint(window->Trackbar->width() - 20, window->Trackbar->height() / 2));
    EXPECT_EQ(wave.State().opens, opens + 2);
    EXPECT_GT(window->Trackbar->value(), 50);
    // The seek lands on whole seconds: a bar value of 73 gives 7 seconds, 7000 ms.
    EXPECT_EQ(window->Player().Elapsed(), window->Trackbar->value() / 10 * 1000) << "whole seconds of the track";
    // For bar values from 51 to 99 the seconds have one digit, hence the fixed "00:0" before it.
    EXPECT_EQ(window->LblPosition->Caption(), QStringLiteral("00:0%1").arg(window->Trackbar->value() / 10))
        << "the time follows the seek at once";
}

TEST_F(VantrelPlayerTest, EjectWhilePlayingOpensTheTrayAndThePlayEndsQuietly)
{
    const auto window = ScannedWindow();
    DoubleClick(*window, 1);
    ASSERT_TRUE(window->Player().IsPlaying(true));
    QTest::mouseClick(window->BtnEject, Qt::LeftButton);
    // The fake drive counts each tray opening.
    EXPECT_EQ(drive->ejects, 1);
    EXPECT_TRUE(WaitFor([&] { return !window->Player().IsPlaying(true); }));
    EXPECT_EQ(PlayerStatus(*window), std::make_pair(QStringLiteral("Playback stopped"), false));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// Without disc events the player stays open while the disc is changed with the drive's button;
// after a scan, a play reaches the new disc, also a track the old one did not have.
TEST_F(VantrelPlayerTest, ADiscChangedUnderTheOpenPlayerPlaysTheNewDisc)
{
    const auto window = ScannedWindow();
    DoubleClick(*window, 1);
    ASSERT_TRUE(window->Player().IsPlaying(true));
    QTest::mouseClick(window->BtnStop, Qt::LeftButton);
    {
        const std::lock_guard guard(drive->lock);
        // The new disc has six tracks of 300 sectors, four seconds each, swapped under the drive's
        // lock without any disc event.
        drive->disc = FakeDisc{1, {0, 300, 600, 900, 1200, 1500}, {}, 1800};
    }
    QTest::mouseClick(window->BtnScanCD, Qt::LeftButton);
    ASSERT_EQ(window->CheckListTracce->topLevelItemCount(), 6);
    // Track 6 exists only on the new disc; track 2 exists on both, but at another start.
    for (const int track : {2, 6}) {
        {
            const std::lock_guard guard(drive->lock);
            drive->reads.clear();
        }
        DoubleClick(*window, track - 1);
        ASSERT_TRUE(window->Player().IsPlaying(true)) << track;
        // The play's first read starts where the new disc has the track.
        EXPECT_TRUE(WaitFor([&] {
            const std::lock_guard guard(drive->lock);
            return std::any_of(drive->reads.begin(), drive->reads.end(),
                               [&](const auto& read) { return read.first == 300 * (track - 1); });
        })) << track;
    }
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

TEST_F(VantrelPlayerTest, ARunStopsPlaybackAndRefusesItUntilItEnds)
{
    // With the file-list confirmation off, Rip starts the run without a dialog.
    GetUserConfig()->WriteBool(QStringLiteral("RipAndEncode"), QStringLiteral("ConfermaListaFile"), false);
    const auto window = ScannedWindow();
    ReadSettings(*window);
    window->EditFormato->setCurrentIndex(2); // WAV
    emit window->EditFormato->activated(2);
    window->EditDirectory->setText(temp.File("music"));
    // Each read waits 20 ms so the run is still going while the rest of the test acts.
    drive->readDelayMs = 20;
    DoubleClick(*window, 1);
    ASSERT_TRUE(window->Player().IsPlaying(true));

    window->CheckListTracce->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(window->BtnRipCD, Qt::LeftButton);
    ASSERT_TRUE(window->Processing());
    // Starting the run closed the player that the double-click had opened.
    EXPECT_FALSE(window->Player().IsOpen());
    EXPECT_EQ(PlayerStatus(*window), std::make_pair(QStringLiteral("Playback stopped"), false));

    const int opens = wave.State().opens;
    DoubleClick(*window, 3);
    // The handlers are called directly as well, so the refusal is checked even where a click would
    // not reach them.
    window->BtnPlayClick(window.get());
    window->BtnNextClick(window.get());
    EXPECT_EQ(wave.State().opens, opens) << "nothing plays during a run";
    // The play button turns disabled while the run goes on.
    EXPECT_TRUE(WaitFor([&] { return !window->BtnPlay->isEnabled(); }));
    EXPECT_FALSE(window->PopPlayback->isEnabled());

    // Disc events wait for the run: the list it reads stays.
    window->CdEventsAfterRemove(window->CdEvents, Drive);
    window->CdEventsAfterArrival(window->CdEvents, Drive);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 5);
    EXPECT_FALSE(window->WaitingForMedia());

    // After the cancelled run ends, a double-click plays again.
    window->BtnCancelClick(window.get());
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); }));
    DoubleClick(*window, 3);
    EXPECT_TRUE(window->Player().IsPlaying(true));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// ---- discs arriving and leaving ----

class DiscEventsTest : public VantrelPlayerTest {
public:
    DiscEventsTest()
    {
        // A second drive with a two-track disc, whose events must not touch the first drive's
        // list.
        other = cd->AddDrive(QStringLiteral("/dev/sr1"), FakeDisc{1, {0, 300}, {}, 600});
        // Only the first drive's five-track disc is known to the loopback server.
        ServeDiscInDrive({"One", "Two", "Three", "Four", "Five"});
    }

    // The window with the disc events as given, shown with both drives empty.
    std::unique_ptr<TFormVantrel> EmptyWindow(bool scan, bool lookUp)
    {
        // Sets whether an arriving disc is scanned and whether it is looked up, then shows the
        // window with no disc in either drive.
        SetDiscEvents(scan, lookUp);
        drive->hasDisc = false;
        other->hasDisc = false;
        auto window = ShowWindow();
        EXPECT_EQ(window->SelectedDriveLetter(), Drive);
        EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
        return window;
    }

    // The lookup has been applied once the first row reads "One", the first served title.
    void WaitForTheLookup(TFormVantrel& window)
    {
        EXPECT_TRUE(WaitFor([&] { return ListedTitles(window).value(0) == QStringLiteral("One"); }))
            << ListedTitles(window).join(u',').toStdString();
    }

    std::shared_ptr<FakeDriveState> other;
};

TEST_F(DiscEventsTest, ADiscInAnotherDriveChangesNothing)
{
    const auto window = EmptyWindow(true, true);
    SetDisc(*window, *other, true);
    // The 600 ms leave time for any scan or lookup the event might wrongly start.
    QTest::qWait(600);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    EXPECT_FALSE(window->WaitingForMedia());
    EXPECT_EQ(Queries(), 0);
}

TEST_F(DiscEventsTest, ADiscInTheSelectedDriveIsScannedThenLookedUp)
{
    const auto window = EmptyWindow(true, true);
    SetDisc(*window, *drive, true);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 5);
    EXPECT_EQ(window->QueryText(), QueryTextOfDrive());
    WaitForTheLookup(*window);
    EXPECT_EQ(Queries(), 1);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(DiscEventsTest, ADiscNotReadyAtOnceIsWaitedForWithoutBlocking)
{
    // Scan on arrival, no lookup.
    const auto window = EmptyWindow(true, false);
    // The drive tells of the disc before it can be read, twice.
    window->CdEventsAfterArrival(window->CdEvents, Drive);
    QTest::qWait(700);
    window->CdEventsAfterArrival(window->CdEvents, Drive);
    // A second arrival while the disc is still unreadable leaves the window waiting, without
    // blocking the test's event loop.
    EXPECT_TRUE(window->WaitingForMedia());
    QTest::qWait(700);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    // Once the disc becomes readable, the pending wait finds it and scans by itself.
    drive->hasDisc = true;
    EXPECT_TRUE(WaitFor([&] { return window->CheckListTracce->topLevelItemCount() == 5; }));
    EXPECT_FALSE(window->WaitingForMedia());

    // No disc: five checks, then nothing.
    drive->hasDisc = false;
    window->CdEventsAfterArrival(window->CdEvents, Drive);
    EXPECT_TRUE(WaitFor([&] { return !window->WaitingForMedia(); }));
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // Closing the window ends a wait.
    window->CdEventsAfterArrival(window->CdEvents, Drive);
    // An answer is queued for any box the close brings up.
    boxes->answers.push_back(6);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->WaitingForMedia());
}

TEST_F(DiscEventsTest, WithOnlyTheLookupOnANewDiscIsNotLookedUpUnderTheOldList)
{
    // Lookup on arrival but no scan, so an arriving disc alone is never looked up against an empty
    // list.
    const auto window = EmptyWindow(false, true);
    // The list is kept when the disc leaves, so the old list stays under the next disc.
    GetUserConfig()->WriteBool(QStringLiteral("Events"), QStringLiteral("CancellaTracceEject"), false);
    ReadSettings(*window);
    SetDisc(*window, *drive, true);
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0) << "no scan";
    EXPECT_EQ(Queries(), 0) << "the list is not this disc";

    window->BtnScanCD->click();
    SetDisc(*window, *drive, false);
    // A three-track disc arrives under the five-track list: no query, since the list does not
    // describe it.
    drive->disc = FakeDisc{1, {0, 400, 800}, {}, 1200};
    SetDisc(*window, *drive, true);
    QTest::qWait(300);
    EXPECT_EQ(Queries(), 0) << "a new disc under the old list";

    SetDisc(*window, *drive, false);
    // Putting the five-track disc back makes the list match again, so the arrival looks it up.
    drive->disc = FiveTracks();
    SetDisc(*window, *drive, true);
    WaitForTheLookup(*window);
    EXPECT_EQ(Queries(), 1) << "the disc the list shows";

    // A list emptied at the removal shows no disc to look up.
    GetUserConfig()->WriteBool(QStringLiteral("Events"), QStringLiteral("CancellaTracceEject"), true);
    ReadSettings(*window);
    SetDisc(*window, *drive, false);
    SetDisc(*window, *drive, true);
    QTest::qWait(300);
    EXPECT_EQ(Queries(), 1);
}

TEST_F(DiscEventsTest, RemovalStopsPlaybackAndEmptiesTheList)
{
    const auto window = EmptyWindow(true, false);
    SetDisc(*window, *drive, true);
    DoubleClick(*window, 2);
    ASSERT_TRUE(window->Player().IsPlaying(true));
    // A disc arriving and leaving in the other drive leaves playback and the list alone.
    SetDisc(*window, *other, true);
    SetDisc(*window, *other, false);
    EXPECT_TRUE(window->Player().IsPlaying(true)) << "another drive's disc left";
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 5);

    // Removal from the selected drive closes the player, stops its timer and clears both the list
    // and the track data.
    SetDisc(*window, *drive, false);
    EXPECT_FALSE(window->Player().IsPlaying(true));
    EXPECT_FALSE(window->Player().IsOpen());
    EXPECT_FALSE(window->PlayerTimer->Enabled());
    EXPECT_EQ(PlayerStatus(*window), std::make_pair(QStringLiteral("Playback stopped"), false));
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 0);
    EXPECT_EQ(window->Tracks().Count(), 0);
    // The short wait lets any late box appear before the check.
    QTest::qWait(100);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(DiscEventsTest, TheFirstShowWithADiscScansAndLooksItUp)
{
    // Both disc events are on and the first drive holds its disc when the window is first shown.
    SetDiscEvents(true, true);
    other->hasDisc = false;
    const auto window = ShowWindow();
    EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 5);
    WaitForTheLookup(*window);
    EXPECT_EQ(Queries(), 1);
}

// ---- the one-click rip ----

class OneClickRipTest : public VantrelPlayerTest {
public:
    // Shows the window and picks entry 2 of the format box, also raising activated so the handler
    // runs as on a user's choice.
    std::unique_ptr<TFormVantrel> WavWindow()
    {
        auto window = ShowWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), GenerousWaitMs));
        window->EditFormato->setCurrentIndex(2); // WAV
        emit window->EditFormato->activated(2);
        return window;
    }
    // The served title "The Artist / The Album" gives this folder name.
    QString AlbumFolder() const { return temp.File("music/The Artist - The Album"); }
};

TEST_F(OneClickRipTest, RipsEveryTrackWithoutAskingAndEjectsOnce)
{
    ServeDiscInDrive({"One", "Two", "Three", "Four", "Five"});
    const auto window = WavWindow();
    window->EditDirectory->setText(temp.File("music"));
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return window->Processing(); })) << "the run did not start";
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); })) << "the run did not end";
    // Files are named "N. Title.wav" after the served titles, so the lookup ran before the rip.
    EXPECT_EQ(QDir(AlbumFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"1. One.wav", "2. Two.wav", "3. Three.wav", "4. Four.wav", "5. Five.wav"}));
    // One ejection after all five tracks, none per track.
    EXPECT_EQ(drive->ejects, 1);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_TRUE(dialogs->asked.isEmpty());
}

TEST_F(OneClickRipTest, IntoAFolderHoldingThePreviousDiscKeepsBothWithoutAsking)
{
    ServeDiscInDrive({"One", "Two", "Three", "Four", "Five"});
    const auto window = WavWindow();
    window->EditDirectory->setText(temp.File("music"));
    const auto oneClick = [&] {
        QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return window->Processing(); })) << "the run did not start";
        ASSERT_TRUE(WaitFor([&] { return !window->Processing(); })) << "the run did not end";
    };
    oneClick();
    // What the first disc left, known by its bytes.
    const QStringList first = QDir(AlbumFolder()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(first.size(), 5);
    for (const QString& name : first)
        temp.Write("music/The Artist - The Album/" + name, name.toUtf8());
    {
        const std::lock_guard guard(drive->lock);
        // The disc is put back after the first run's ejection; it is the same disc, so the second
        // run gives the same names.
        drive->hasDisc = true; // the next disc, with the same names before any lookup would give
    }
    oneClick();

    for (const QString& name : first)
        EXPECT_EQ(ReadFile(AlbumFolder() + u'/' + name), name.toUtf8());
    // The second set gets " (2)" before the extension instead of replacing the first.
    EXPECT_EQ(QDir(AlbumFolder()).entryList({"* (2).wav"}, QDir::Files, QDir::Name),
              QStringList({"1. One (2).wav", "2. Two (2).wav", "3. Three (2).wav", "4. Four (2).wav", "5. Five (2).wav"}));
    // A full ten-second track: 46 bytes ahead of 750 sectors of 2352 bytes, 1764046 bytes in all.
    EXPECT_EQ(QFileInfo(AlbumFolder() + "/3. Three (2).wav").size(), 46 + 750 * 2352);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_TRUE(dialogs->asked.isEmpty());
}

TEST_F(OneClickRipTest, ADiscWhoseNamesFillTheFileSystemsLimitIsRippedWholeTwice)
{
    QString longTitle;
    // Repeats the phrase until at least 275 characters, then cuts to exactly 275, used for both
    // the album and track 3.
    while (longTitle.size() < 275)
        longTitle += QStringLiteral("A title far too long for one name ");
    longTitle.truncate(275);
    ServeDiscInDrive({"One", "Two", longTitle, "Four", "Five"}, longTitle);
    const auto window = WavWindow();
    window->EditDirectory->setText(temp.File("music"));
    // Two one-click rips in a row, the disc put back after each ejection.
    for (int rip = 1; rip <= 2; ++rip) {
        QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return window->Processing(); })) << "rip " << rip << " did not start";
        ASSERT_TRUE(WaitFor([&] { return !window->Processing(); })) << "rip " << rip << " did not end";
        const std::lock_guard guard(drive->lock);
        drive->hasDisc = true; // put back after the ejection
    }

    const QString folder = temp.File("music/" + FittedName("The Artist - " + longTitle));
    // Hidden files are listed too, so no extra file escapes the comparison.
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The expected name of track 3 is the long name fitted with its four-character extension, then
    // that extension removed.
    const QString third = FittedName("3. " + longTitle, ".WAV").chopped(4);
    // The second copy is fitted with the longer " (2).wav" ending, so its base is shortened more
    // before " (2)" is added back.
    const QString thirdAgain = FittedName("3. " + longTitle, " (2).wav").chopped(8) + " (2)";
    QStringList expected{"1. One.wav", "1. One (2).wav", "2. Two.wav", "2. Two (2).wav", third + ".wav",
                         thirdAgain + ".wav", "4. Four.wav", "4. Four (2).wav", "5. Five.wav", "5. Five (2).wav"};
    files.sort();
    expected.sort();
    EXPECT_EQ(files, expected);
    for (const QString& name : files) {
        // Every name stays within MaxNameBytes counted as UTF-8 bytes, and every file holds the
        // whole track.
        EXPECT_LE(name.toUtf8().size(), MaxNameBytes);
        EXPECT_EQ(QFileInfo(folder + u'/' + name).size(), 46 + TrackSectors * 2352) << name.toStdString();
    }
    // The red lamp, which a failed lookup turns on, stays off.
    EXPECT_FALSE(window->LedRed->isVisible());
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_TRUE(dialogs->asked.isEmpty());
}

TEST_F(OneClickRipTest, TheDataTrackOfAnEnhancedCdIsShownAsDataAndNeverRipped)
{
    // The fifth track is marked as data, making the disc an enhanced CD.
    drive->disc.dataTracks = {false, false, false, false, true};
    ServeDiscInDrive({"One", "Two", "Three", "Four", "Data"});
    const auto window = WavWindow();
    window->EditDirectory->setText(temp.File("music"));
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return window->Processing(); })) << "the run did not start";
    // The run checks only the four audio tracks.
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>({true, true, true, true, false}));
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); })) << "the run did not end";
    EXPECT_EQ(QDir(AlbumFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"1. One.wav", "2. Two.wav", "3. Three.wav", "4. Four.wav"}));
    // The data track's row shows its served title followed by " (data)".
    EXPECT_EQ(window->CheckListTracce->topLevelItem(4)->text(1), QStringLiteral("Data (data)"));
    EXPECT_EQ(window->CheckListTracce->topLevelItem(3)->text(1), QStringLiteral("Four"));
    EXPECT_FALSE(window->LedRed->isVisible());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(OneClickRipTest, WithoutAFolderOnlyTheFolderDialogAsks)
{
    ServeDiscInDrive({"One", "Two", "Three", "Four", "Five"});
    const auto window = WavWindow();
    // With no folder set, the one-click rip from the menu brings up only the folder dialog.
    window->EditDirectory->clear();
    window->PopCatturaCD->trigger();
    EXPECT_TRUE(WaitFor([&] { return !dialogs->asked.isEmpty(); }));
    QTest::qWait(200);
    // Exactly one dialog after 200 ms more, no run started and no ejection.
    EXPECT_EQ(dialogs->asked.size(), 1);
    EXPECT_FALSE(window->Processing());
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_EQ(drive->ejects, 0);
}

TEST_F(OneClickRipTest, AFailedLookupRipsNothing)
{
    // No entry is served for this disc, so its lookup fails.
    const auto window = WavWindow();
    window->EditDirectory->setText(temp.File("music"));
    QTest::mouseClick(window->BtnSilentRip, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return window->LedRed->isVisible(); }));
    QTest::qWait(200);
    EXPECT_FALSE(window->Processing());
    EXPECT_EQ(window->TrackChecks(), std::vector<bool>(5, false));
    // Nothing is checked and the music folder is never created.
    EXPECT_FALSE(QDir(temp.File("music")).exists());
    EXPECT_EQ(drive->ejects, 0);
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(VantrelPlayerTest, TheStatusTextKeepsItsRoomBesideTheBar)
{
    const auto window = ScannedWindow();
    // The status widget is checked after a play and again after a stop, since the two use
    // different widgets.
    for (const auto& step : std::vector<std::function<void()>>{
             [&] { DoubleClick(*window, 1); }, [&] { QTest::mouseClick(window->BtnStop, Qt::LeftButton); }}) {
        step();
        const auto status = [&]() -> QWidget* {
            return window->ScrollPlayerStatus->isVisible() ? static_cast<QWidget*>(window->ScrollPlayerStatus)
                                                           : window->LblPlayerStatus;
        };
        EXPECT_TRUE(WaitFor([&] {
            // The visible status widget must be at least 160 pixels wide and not overlap the bar.
            return status()->width() >= 160 && !status()->geometry().intersects(window->Trackbar->geometry());
        })) << status()->objectName().toStdString() << " " << status()->width();
    }
}

TEST_F(VantrelPlayerTest, TheStatusNamesATitleOnlyForATrackTheListHolds)
{
    const auto window = ScannedWindow();
    DoubleClick(*window, 4);
    // Another disc is scanned while track 5 of the first goes on.
    drive->disc = FakeDisc{1, {0, 750, 1500}, {}, 3750};
    window->BtnScanCD->click();
    QTest::mouseClick(window->BtnPlay, Qt::LeftButton);
    // Play pauses the track; with no row for track 5 the status names no title.
    EXPECT_EQ(PlayerStatus(*window), std::make_pair(QStringLiteral("Track 5 paused"), true));
}

// ---- a disc or its titles changing while the start of a run asks its questions ----

struct StartQuestionCase {
    const char* name;
    // The two flags give the four cases instantiated at the end of the file.
    bool fileList;     // the file list is shown; else the question to replace an existing file
    bool discChanges;  // else a lookup's result comes
};

class StartQuestionsTest : public DiscEventsTest, public ::testing::WithParamInterface<StartQuestionCase> {
public:
    static constexpr int ShortTrack = 150; // two seconds

    StartQuestionsTest()
    {
        // Three tracks of ShortTrack sectors, served as Alpha, Beta and Gamma.
        drive->disc = FakeDisc{1, {0, ShortTrack, 2 * ShortTrack}, {}, 3 * ShortTrack};
        ServeDiscInDrive({"Alpha", "Beta", "Gamma"});
    }

    // The disc scanned as it arrived, MP3 with its WAV files kept, every track checked.
    std::unique_ptr<TFormVantrel> ReadyWindow()
    {
        SetDiscEvents(true, false);
        // The parameter picks whether the start shows the file list or, with it off, asks about
        // replacing a file.
        GetUserConfig()->WriteBool(QStringLiteral("RipAndEncode"), QStringLiteral("ConfermaListaFile"), GetParam().fileList);
        other->hasDisc = false;
        auto window = ShowWindow();
        // Format entry 0 is chosen and raised as activated, as in WavWindow.
        window->EditFormato->setCurrentIndex(0);
        emit window->EditFormato->activated(0);
        window->ChkDeleteWav->setChecked(false);
        window->BtnCheckAll->click();
        window->EditDirectory->setText(temp.File("music"));
        // No lookup ran, so the list shows the scanned default titles.
        EXPECT_EQ(ListedTitles(*window), ScannedTitles());
        return window;
    }

    // What happens while a question is open: another disc, or the result of the lookup started
    // before "Start". Either way the list behind the question stays as the user saw it.
    void ChangeUnderTheQuestion(TFormVantrel& window)
    {
        // The disc change is a removal, a two-track disc swapped in under the lock, and an
        // arrival.
        if (GetParam().discChanges) {
            SetDisc(window, *drive, false);
            {
                const std::lock_guard guard(drive->lock);
                drive->disc = FakeDisc{1, {0, 200}, {}, 400};
            }
            SetDisc(window, *drive, true);
        } else {
            // Otherwise the lookup started before Start must deliver its parsed result while the
            // question is open.
            EXPECT_TRUE(WaitFor([&] { return LogTexts(window).contains(QStringLiteral("Read Parsed")); }))
                << "no lookup result";
        }
        QTest::qWait(50);
        // After 50 ms the list must still hold the three scanned titles, whatever arrived.
        EXPECT_EQ(ListedTitles(window), ScannedTitles());
        EXPECT_EQ(window.Tracks().Count(), 3);
        listUntouched = true;
    }

    static QStringList ScannedTitles() { return {"Track 1", "Track 2", "Track 3"}; }
    // The expected path keeps the bracketed artist and title names as written, since no looked-up
    // title is applied.
    QString TrackBase(int track) const
    {
        return temp.File(QStringLiteral("music/[CdArtist] - [CdTitle]/%1. Track %1").arg(track));
    }

    bool listUntouched = false;
};

// Every file a run writes holds the audio and the tags of the titles the user confirmed; a disc
// changed under the questions is never ripped, and the user is told why.
TEST_P(StartQuestionsTest, DiscChangedUnderTheStartRipsNothingAndALateLookupChangesNoConfirmedTitle)
{
    const auto window = ReadyWindow();
    const QString earlier = TrackBase(1) + QStringLiteral(".mp3");
    // In the replace-question case a file of the first track already exists, so the run asks about
    // it.
    if (!GetParam().fileList) {
        QDir().mkpath(QFileInfo(earlier).path());
        temp.Write(QStringLiteral("music/[CdArtist] - [CdTitle]/1. Track 1.mp3"), "an earlier rip");
        // Only the first box shown triggers the change: std::exchange returns false once and then
        // true.
        boxes->onShow = [&, changed = false](const RecordedBox&) mutable {
            if (!std::exchange(changed, true))
                ChangeUnderTheQuestion(*window);
        };
        // The replace question is answered yes.
        boxes->answers.push_back(mrYes);
    } else {
        // Queued to run from the event loop that goes on while the file list is open; the assert
        // checks the list exists by then, and its confirm button is clicked after the change.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(FormListaFiles);
            ChangeUnderTheQuestion(*window);
            FormListaFiles->BtnConferma->click();
        });
    }
    // Without a disc change the lookup is started before Start, so its result can come in while
    // the question is open.
    if (!GetParam().discChanges)
        window->BtnCdInfo->click();
    window->BtnRipCD->click();
    // The handler captures the window by reference and is cleared before any later box is shown.
    boxes->onShow = nullptr;
    EXPECT_TRUE(listUntouched);

    if (GetParam().discChanges) {
        // A changed disc cancels the run before any track is extracted, with this reason in the
        // log and in the last box.
        const QString reason = QStringLiteral("The disc changed: no track was extracted");
        EXPECT_FALSE(window->Processing());
        EXPECT_TRUE(LogTexts(*window).contains(QStringLiteral("APP_MSG KO: ") + reason)) << LogTexts(*window).join(u'\n').toStdString();
        ASSERT_FALSE(boxes->boxes.isEmpty());
        EXPECT_EQ(boxes->boxes.last().text, reason);
        for (int track = 1; track <= 3; ++track) {
            EXPECT_FALSE(QFileInfo::exists(TrackBase(track) + ".wav")) << track;
            // The only MP3 is the one written before the run, and only in the replace-question
            // cases.
            EXPECT_EQ(QFileInfo::exists(TrackBase(track) + ".mp3"), track == 1 && !GetParam().fileList) << track;
        }
        if (!GetParam().fileList) {
            EXPECT_EQ(ReadFile(earlier), "an earlier rip");
        }
        // The held disc events come after: the list shows the disc in the drive.
        EXPECT_TRUE(WaitFor([&] { return window->Tracks().Count() == 2; }));
        return;
    }
    // Up to 120 seconds for the run, which also encodes MP3.
    ASSERT_TRUE(WaitFor([&] { return !window->Processing(); }, 120000)) << "the run did not end";
    for (int track = 1; track <= 3; ++track) {
        SCOPED_TRACE(track);
        // The WAV holds the positional audio of its track: track 2 starts 150 × 2352 = 352800
        // bytes in and is as long.
        EXPECT_TRUE(ReadFile(TrackBase(track) + ".wav").mid(WavHeaderSize)
                    == PositionalAudio(qint64(track - 1) * ShortTrack * 2352, qint64(ShortTrack) * 2352));
        const QStringList tags = Id3v1Fields(TrackBase(track) + ".mp3");
        EXPECT_TRUE(tags.contains(QStringLiteral("TIT2=Track %1").arg(track))) << tags.join(u',').toStdString();
        // No tag carries the looked-up artist, so the late result changed no confirmed title.
        EXPECT_TRUE(tags.filter(QStringLiteral("The Artist")).isEmpty()) << tags.join(u',').toStdString();
    }
    // The result came for the list the run had already taken.
    EXPECT_TRUE(LogTexts(*window).contains(QStringLiteral("APP_MSG KO: CDDB result not applied: processing in progress")));
    EXPECT_EQ(ListedTitles(*window), ScannedTitles());
}

// Four cases: a disc change or a lookup result, each under the file list and under the replace
// question.
INSTANTIATE_TEST_SUITE_P(
    UnderTheFileListAndTheReplaceQuestion, StartQuestionsTest,
    ::testing::Values(StartQuestionCase{"DiscUnderTheFileList", true, true},
                      StartQuestionCase{"DiscUnderTheReplaceQuestion", false, true},
                      StartQuestionCase{"LookupUnderTheFileList", true, false},
                      StartQuestionCase{"LookupUnderTheReplaceQuestion", false, false}),
    [](const auto& info) { return std::string(info.param.name); });
