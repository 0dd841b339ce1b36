// The player bar, discs arriving and leaving, and the one-click rip, as a user meets them: a
// fake drive, the scripted audio output, and a loopback CDDB server.

#include "RipperTest.h"

#include "Support/core/Configurazione.h"
#include "cdengine/CDEvents.h"
#include "cdengine/Mcicdplayer.h"
#include "ripper/DiscScan.h"
#include "support/FakeWaveOut.h"
#include "support/cddb/CddbTestServer.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QDir>
#include <QTest>

namespace {

constexpr int TrackSectors = 750; // ten seconds
const QString Drive = QStringLiteral("/dev/sr0");

// Five tracks of ten seconds.
FakeDisc FiveTracks()
{
    return FakeDisc{1, {0, 750, 1500, 2250, 3000}, {}, 3750};
}

class VantrelPlayerTest : public RipperTest {
public:
    VantrelPlayerTest()
    {
        drive = cd->AddDrive(Drive, FiveTracks());
        wave.State().paced = true;
        EXPECT_TRUE(server.start());
        GetUserConfig()->WriteString(QStringLiteral("CDDB"), QStringLiteral("ServerAddr"), server.address());
    }

    std::unique_ptr<TFormVantrel> ScannedWindow()
    {
        auto window = ShowWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->BtnScanCD->click();
        EXPECT_EQ(window->CheckListTracce->topLevelItemCount(), 5);
        return window;
    }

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
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::lock_guard guard(wave.State().lock);
            return wave.State().Queued() * 1000 / 44100 >= ms;
        }, 10000));
        wave.State().Advance(ms);
    }
    void HearTheTrack() { Hear(TrackSectors * 1000 / 75); }

    // The identifier text of the disc in the drive, as a scan computes it.
    QString QueryTextOfDrive() const
    {
        TCdReader reader;
        EXPECT_TRUE(reader.Open(Drive));
        return DiscQueryText(reader);
    }

    void ServeDiscInDrive(const QStringList& titles)
    {
        const QString discId = QueryTextOfDrive().section(u' ', 0, 0).toLower();
        QStringList lines{"DISCID=" + discId, "DTITLE=The Artist / The Album", "DYEAR=2001", "DGENRE=Rock"};
        for (int i = 0; i < titles.size(); ++i)
            lines << QStringLiteral("TTITLE%1=%2").arg(i).arg(titles[i]);
        lines << QStringLiteral("EXTD=") << QStringLiteral("PLAYORDER=");
        server.addEntry({QStringLiteral("rock"), discId, QStringLiteral("The Artist / The Album"), int(titles.size()), lines});
    }

    static QStringList ListedTitles(const TFormVantrel& window)
    {
        QStringList titles;
        for (int i = 0; i < window.CheckListTracce->topLevelItemCount(); ++i)
            titles << window.CheckListTracce->topLevelItem(i)->text(1);
        return titles;
    }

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

struct PlayerCase {
    const char* name;
    std::function<void(VantrelPlayerTest&, TFormVantrel&)> act;
    int playingTrack;
    bool paused;
    bool playing;
    QString status;
};

class PlayerBar : public VantrelPlayerTest, public ::testing::WithParamInterface<PlayerCase> {};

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
         t.DoubleClick(w, 3);
         t.HearTheTrack();
         EXPECT_TRUE(QTest::qWaitFor([&] { return !w.PlayerTimer->Enabled(); }, 5000));
         QTest::qWait(100);
     },
     4, false, false, "Playback stopped"},
};

} // namespace

TEST_P(PlayerBar, DoesWhatTheUserAskedAndShowsIt)
{
    const PlayerCase& c = GetParam();
    const auto window = ScannedWindow();
    c.act(*this, *window);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->PlayingTrackNumber(), c.playingTrack);
    EXPECT_EQ(window->Paused(), c.paused);
    EXPECT_EQ(window->Player().IsPlaying(true), c.playing);
    EXPECT_EQ(window->SelectedTrackIndex(), c.playingTrack - 1);
    EXPECT_EQ(window->TagTitolo->text(), QStringLiteral("Track %1").arg(c.playingTrack));
    EXPECT_EQ(PlayerStatus(*window), std::make_pair(c.status, c.playing || c.paused));
    EXPECT_EQ(window->PlayerTimer->Enabled(), c.playing);
    EXPECT_EQ(window->PopPausaRiproduzione->isEnabled(), c.playing);
    EXPECT_EQ(window->PopRiproduciTraccia->isEnabled(), !c.playing);
    EXPECT_EQ(window->PopTrayPlayback->Items(1)->isEnabled(), c.playing) << "the tray's copy follows";
    EXPECT_TRUE(window->Trackbar->isEnabled());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerBar, ::testing::ValuesIn(PlayerCases),
                         [](const auto& info) { return std::string(info.param.name); });
