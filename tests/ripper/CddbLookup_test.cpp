/*
 * Tests TCddbLookup, which sends a disc's query text to a CDDB server over HTTP, reads the match
 * it settles on and writes titles and CD values into the host window's track list. A
 * CddbTestServer plays the server and records every request, while FakeWindow implements
 * TCddbLookupHost and records statuses, log lines, chooser calls, shown results and continued
 * silent rips. Each test arranges server entries, faults or settings, calls QueryCddb and waits
 * until IsLookingUp turns false, then checks the requests, the track list and the statuses.
 * Parameterised suites cover choosing among inexact matches, failures, and lookups asked for while
 * one is under way; SetTrackValue and CleanCddbText are tested on their own at the end.
 */
#include "ripper/CddbLookup.h"

#include "Support/core/LanguageTestFixture.h"
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "ripper/ConfermaLista.h"
#include "ripper/Settings.h"
#include "ripper/TrackList.h"
#include "support/WaitFor.h"
#include "support/cddb/CddbTestServer.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The identifier text of a scanned two-track disc, whose freedb id is 0c01a302.
const QString DiscQueryText = QStringLiteral("0C01A302 2 150 14270 421");
// Status shown at level 1 while a request is working.
const QString Inquiry = QStringLiteral("Interrogazione CDDB in corso");
// Status shown at level 0 when a result was applied.
const QString LookupDone = QStringLiteral("Interrogazione CDDB terminata con  successo");
// Prefix of every failure status, shown at level 2 and followed by ": " and the reason.
const QString LookupFailed = QStringLiteral("Errore nell'interrogazione CDDB");

// The scanned disc's exact match. Its DTITLE is split over two lines that must be joined ("The
// Art" + "ist / First Album") before being split at " / " into artist and album. The titles carry
// escaped tab and newline sequences and a raw control character, which the lookup turns into
// "Opening Theme" and "Two lines of title".
CddbTestServer::Entry ScannedDisc()
{
    return {QStringLiteral("rock"), QStringLiteral("0c01a302"), QStringLiteral("The Artist / First Album"), 2,
            {"DISCID=0c01a302", "DTITLE=The Art", "DTITLE=ist / First Album", "DYEAR=1999", "DGENRE=Art Rock",
             "TTITLE0=Opening\\tTheme", "TTITLE1=Two lines\\nof\x07 title", "EXTD=", "PLAYORDER="}};
}

// Another disc of two tracks: it matches the scanned one inexactly.
CddbTestServer::Entry SimilarDisc(const QString& discId, const QString& name)
{
    // Three of these with different ids make the query answer list inexact matches, so a choice is
    // needed; track titles come out as "<name> one" and "<name> two".
    return {QStringLiteral("misc"), discId, name + QStringLiteral(" / ") + name, 2,
            {"DISCID=" + discId, "DTITLE=" + name + " / " + name, "DYEAR=2001", "DGENRE=Pop",
             "TTITLE0=" + name + " one", "TTITLE1=" + name + " two"}};
}

// The main window as the lookup sees it: a scanned track list, a status line and a log.
class FakeWindow : public TCddbLookupHost {
public:
    // Replaces the list with trackCount tracks titled "Traccia k", each with a number, title and
    // length line; for k = 2 the length line is "TRACKLENGTH=03:02", which later tests expect to
    // survive a lookup.
    void Scan(int trackCount)
    {
        tracks.Clear();
        for (int k = 1; k <= trackCount; ++k) {
            tracks.AddTrack(QStringLiteral("Traccia %1").arg(k),
                            {QStringLiteral("TRACKNUMBER=%1").arg(k), QStringLiteral("TRACKTITLE=Traccia %1").arg(k),
                             QStringLiteral("TRACKLENGTH=03:0%1").arg(k)});
        }
    }
    // Titles and value lines of every track, to compare before and after.
    QStringList Snapshot() const
    {
        // Flattens each track as its title followed by its value lines, so one comparison covers
        // both.
        QStringList lines;
        for (int i = 0; i < tracks.Count(); ++i)
            lines << tracks[i] << Values(i);
        return lines;
    }
    QStringList Values(int index) const { return tracks.ValueLines(index); }

    TTrackList& LookupTracks() override { return tracks; }
    // Every status is kept in order as a (level, text) pair; LastStatus reads the final one.
    void SetStatus(int level, const QString& text) override { statuses.append({level, text}); }
    // onLog lets an overlap test act from inside the lookup, at the moment a given log line
    // arrives.
    void AddLogLine(const QString& text) override
    {
        log.append(text);
        if (onLog)
            onLog(text);
    }
    // The lookup checks these three before applying a result: the tests show a result is dropped
    // while processing or when the listed disc differs from the one asked about, and held while
    // holding.
    bool IsProcessing() const override { return processing; }
    bool HoldsTrackList() const override { return holding; }
    QString ListedDiscQuery() const override { return listedDisc; }
    // Records the caption, the entries, the list as it stood and the results shown so far at the
    // moment of choosing, so tests can prove nothing was applied before the choice; a null return
    // means the user cancelled.
    std::unique_ptr<TStringList> ChooseMatches(const QString& caption, const TStrings& entries) override
    {
        chooserCaption = caption;
        chooserEntries = entries.ToStringList();
        tracksWhenChoosing = Snapshot();
        resultsShownWhenChoosing = resultsShown;
        ++choosersShown;
        return chooser(entries);
    }
    // The titles are copied at each shown result, so overlap tests can tell which disc each result
    // went to.
    void ShowCddbResult() override
    {
        ++resultsShown;
        shownTitles.append(tracks.ToStringList());
    }
    void ContinueSilentRip() override { ++silentRipsContinued; }

    TTrackList tracks;
    QList<std::pair<int, QString>> statuses;
    QStringList log;
    bool processing = false;
    bool holding = false;
    QString listedDisc = DiscQueryText;
    // By default the chooser cancels.
    std::function<std::unique_ptr<TStringList>(const TStrings&)> chooser = [](const TStrings&) { return nullptr; };
    int choosersShown = 0;
    QString chooserCaption;
    QStringList chooserEntries;
    QStringList tracksWhenChoosing;
    // Stays -1 unless a chooser was shown.
    int resultsShownWhenChoosing = -1;
    int resultsShown = 0;
    QList<QStringList> shownTitles; // the list's titles at each result shown
    int silentRipsContinued = 0;
    std::function<void(const QString&)> onLog;
};

// Each test gets a fresh server, settings pointing at it and a two-track list scanned for
// DiscQueryText.
class CddbLookupTest : public LanguageTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        settings.ServerAddr = server.address();
        // A long timeout keeps slow replies from failing; only the timeout failure case lowers it.
        cddb.setRequestTimeoutMs(GenerousWaitMs);
        window.Scan(2);
    }

    // Starts a lookup and waits until it has ended, good or bad.
    void Lookup(bool silent = false)
    {
        // QueryCddb returns at once; the lookup runs on the event loop, which WaitFor keeps
        // turning until the condition holds.
        lookup.QueryCddb(DiscQueryText, settings, silent);
        EXPECT_TRUE(WaitFor([this] { return !lookup.IsLookingUp(); }));
    }
    void AddThreeSimilarDiscs()
    {
        server.addEntry(SimilarDisc(QStringLiteral("aaaa0001"), QStringLiteral("First")));
        server.addEntry(SimilarDisc(QStringLiteral("aaaa0002"), QStringLiteral("Second")));
        server.addEntry(SimilarDisc(QStringLiteral("aaaa0003"), QStringLiteral("Third")));
    }
    // Returns the last "cddb read" command sent, or an empty string if no read was asked.
    QString ReadCommand() const
    {
        QString read;
        for (const auto& request : server.requests()) {
            if (request.query.value("cmd").startsWith("cddb read"))
                read = request.query.value("cmd");
        }
        return read;
    }
    // With no statuses, value() at index -1 gives a default pair of level 0 and empty text, which
    // never equals LookupDone.
    std::pair<int, QString> LastStatus() const { return window.statuses.value(window.statuses.size() - 1); }
    // As the window does when the disc leaves with "clear tracks on removal" on.
    void DiscLeft()
    {
        window.tracks.Clear();
        window.listedDisc.clear();
        lookup.EndOneClickRip();
    }

    CddbTestServer server;
    TCddb cddb;
    FakeWindow window;
    // Declared after cddb and window because it is built from them and members are initialised in
    // declaration order.
    TCddbLookup lookup{cddb, window};
    TRipperSettings settings;
};

TEST_F(CddbLookupTest, AnExactMatchFillsTheTrackListAndTheValueLists)
{
    server.addEntry(ScannedDisc());
    // A value line the lookup does not set must stay where it is.
    window.tracks.ValueList(0)->Add(QStringLiteral("COMMENT=mine"));
    Lookup();

    ASSERT_GE(server.requests().size(), 2);
    // With default settings the query goes to this script path; the second request onward are
    // reads.
    EXPECT_EQ(server.requests()[0].path, QByteArray("/~cddb/cddb.cgi"));
    EXPECT_EQ(server.requests()[0].query.value("cmd"), QStringLiteral("cddb query ") + DiscQueryText);
    EXPECT_EQ(ReadCommand(), QStringLiteral("cddb read rock 0c01a302"));

    EXPECT_EQ(window.tracks.ToStringList(), (QStringList{"Opening Theme", "Two lines of title"}));
    // Each value the lookup sets drops its old line and is appended, in the order number, artist,
    // album, genre, year, title; so only TRACKLENGTH and COMMENT keep their places at the front.
    EXPECT_EQ(window.Values(0), (QStringList{"TRACKLENGTH=03:01", "COMMENT=mine", "TRACKNUMBER=1",
                                             "CDARTIST=The Artist", "CDTITLE=First Album", "CDGENRE=Art Rock",
                                             "CDYEAR=1999", "TRACKTITLE=Opening Theme"}));
    EXPECT_EQ(window.Values(1), (QStringList{"TRACKLENGTH=03:02", "TRACKNUMBER=2", "CDARTIST=The Artist",
                                             "CDTITLE=First Album", "CDGENRE=Art Rock", "CDYEAR=1999",
                                             "TRACKTITLE=Two lines of title"}));
    EXPECT_EQ(window.resultsShown, 1);
    EXPECT_EQ(window.silentRipsContinued, 0);
    EXPECT_EQ(window.choosersShown, 0);
    EXPECT_TRUE(window.statuses.contains(std::pair{1, Inquiry}));
    EXPECT_EQ(LastStatus(), std::pair(0, LookupDone));
    // Every text of the component is logged as it came, the marks of each server line too;
    // the traffic says "working" once per request.
    for (const char* text : {"QueryLine Parsed", "Found exact match", "Query Parsed", "ReadLine Parsed"})
        EXPECT_TRUE(window.log.contains(QString::fromLatin1(text))) << text;
    EXPECT_EQ(window.log.last(), QStringLiteral("Read Parsed"));
    EXPECT_EQ(window.statuses.count(std::pair{1, Inquiry}), 4);
}

// A scanned track with no title in the entry gets an empty title, yet still gets every value line.
TEST_F(CddbLookupTest, TracksBeyondTheEntryGetEmptyTitles)
{
    server.addEntry(ScannedDisc());
    window.Scan(3);
    Lookup();
    EXPECT_EQ(window.tracks[2], QString());
    EXPECT_EQ(window.Values(2).last(), QStringLiteral("TRACKTITLE="));
    // With the old title line removed, the re-added number lands second, after TRACKLENGTH.
    EXPECT_EQ(window.Values(2).at(1), QStringLiteral("TRACKNUMBER=3"));
}

TEST_F(CddbLookupTest, TheSettingsAreCopiedAtEachLookup)
{
    server.addEntry(ScannedDisc());
    Lookup();
    ASSERT_EQ(LastStatus(), std::pair(0, LookupDone));
    // Another server that has no CDDB script at the path asked for.
    CddbTestServer other;
    ASSERT_TRUE(other.start());
    settings.ServerAddr = other.address();
    settings.ServerAdditionalAddr = QStringLiteral("/cgi-bin/cddb.cgi");
    settings.ServerPort = QStringLiteral("8080");
    settings.EmailUser = QStringLiteral("ripper@example.net");
    Lookup();
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_EQ(other.requests()[0].path, QByteArray("/cgi-bin/cddb.cgi"));
    // The email user's "@" becomes a space between the user and host parts of the hello field.
    EXPECT_TRUE(other.requests()[0].query.value(QStringLiteral("hello")).startsWith(QStringLiteral("ripper example.net ")))
        << other.requests()[0].query.value(QStringLiteral("hello")).toStdString();
    // The port from the settings is copied into the TCddb used for the lookup.
    EXPECT_EQ(cddb.ServerPort, QStringLiteral("8080"));
    EXPECT_EQ(LastStatus().first, 2);
    EXPECT_EQ(window.tracks[0], QStringLiteral("Opening Theme"));
}

// One way of answering the chooser, with the read command and first track title it must lead to.
struct ChoiceCase {
    const char* name;
    std::function<std::unique_ptr<TStringList>(const TStrings&)> choose;
    const char* readCommand;
    const char* firstTitle;
};

// Builds the list a chooser hands back.
std::unique_ptr<TStringList> Entries(const QStringList& texts)
{
    auto list = std::make_unique<TStringList>();
    list->AddStrings(texts);
    return list;
}

class ChoosingAMatch : public CddbLookupTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChoosingAMatch, ReadsTheChosenOrTheFirstMatch)
{
    AddThreeSimilarDiscs();
    window.chooser = GetParam().choose;
    Lookup();

    // The caption is fixed, and each entry reads "genre id title" as the query answer gave it.
    EXPECT_EQ(window.choosersShown, 1);
    EXPECT_EQ(window.chooserCaption, QStringLiteral("Corrispondenze multiple"));
    EXPECT_EQ(window.chooserEntries, (QStringList{"misc aaaa0001 First / First", "misc aaaa0002 Second / Second",
                                                  "misc aaaa0003 Third / Third"}));
    // "Found inexact matches" has come by then, and nothing was applied on it.
    EXPECT_TRUE(window.log.contains(QStringLiteral("Found inexact matches")));
    // The list is still exactly what Scan(2) made when the chooser is shown.
    EXPECT_EQ(window.tracksWhenChoosing, (QStringList{"Traccia 1", "TRACKNUMBER=1", "TRACKTITLE=Traccia 1",
                                                      "TRACKLENGTH=03:01", "Traccia 2", "TRACKNUMBER=2",
                                                      "TRACKTITLE=Traccia 2", "TRACKLENGTH=03:02"}));
    EXPECT_EQ(window.resultsShownWhenChoosing, 0);

    EXPECT_EQ(ReadCommand(), QString::fromLatin1(GetParam().readCommand));
    EXPECT_EQ(window.tracks[0], QString::fromLatin1(GetParam().firstTitle));
    EXPECT_EQ(window.resultsShown, 1);
    EXPECT_EQ(LastStatus(), std::pair(0, LookupDone));
}

// Picking two matches reads the first of them; a null answer (cancel) and an empty answer both
// fall back to the first match on the server.
INSTANTIATE_TEST_SUITE_P(
    Chooser, ChoosingAMatch,
    ::testing::Values(
        ChoiceCase{"Third", [](const TStrings& entries) { return Entries({entries[2]}); },
                   "cddb read misc aaaa0003", "Third one"},
        ChoiceCase{"Second", [](const TStrings& entries) { return Entries({entries[1], entries[2]}); },
                   "cddb read misc aaaa0002", "Second one"},
        ChoiceCase{"Cancelled", [](const TStrings&) { return nullptr; }, "cddb read misc aaaa0001", "First one"},
        ChoiceCase{"NothingChosen", [](const TStrings&) { return Entries({}); }, "cddb read misc aaaa0001",
                   "First one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CddbLookupTest, TheRealChooserPicksTheThirdMatch)
{
    WriteLanguage(QStringLiteral("English.lng"), QByteArray("FormConfermaLista.BtnConferma.Caption=Confirm\r\n"));
    AddThreeSimilarDiscs();
    // The real chooser with radio buttons; its Execute does not return until the user acts, so the
    // timer below, firing from within it, plays the user.
    window.chooser = [](const TStrings& entries) { return ExecuteConfermaLista(QStringLiteral("Choose"), entries, true); };
    // The user: waits for the chooser, marks the third match and confirms.
    bool radio = false;
    QTimer user;
    // Polls every 10 ms until the chooser is on screen, because it appears only after the query
    // answer arrives.
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!FormConfermaLista || !FormConfermaLista->isVisible())
            return;
        // Stopped first so the user acts once.
        user.stop();
        radio = FormConfermaLista->CheckLista->CheckKind() == ckRadioButtons;
        FormConfermaLista->CheckLista->SetChecked(2, true);
        FormConfermaLista->BtnConferma->click();
    });
    user.start(10);
    Lookup();
    EXPECT_TRUE(radio);
    EXPECT_EQ(ReadCommand(), QStringLiteral("cddb read misc aaaa0003"));
    EXPECT_EQ(window.tracks.ToStringList(), (QStringList{"Third one", "Third two"}));
}

TEST_F(CddbLookupTest, ASilentLookupShowsNoChooserReadsTheFirstAndGoesOnWithTheRip)
{
    AddThreeSimilarDiscs();
    lookup.QueryCddb(DiscQueryText, settings, true);
    // The silent flag is set as soon as the lookup starts and cleared once it ends.
    EXPECT_TRUE(lookup.IsSilentQuery());
    EXPECT_TRUE(WaitFor([this] { return !lookup.IsLookingUp(); }));

    EXPECT_EQ(window.choosersShown, 0);
    EXPECT_EQ(ReadCommand(), QStringLiteral("cddb read misc aaaa0001"));
    EXPECT_EQ(window.tracks.ToStringList(), (QStringList{"First one", "First two"}));
    EXPECT_EQ(window.resultsShown, 1);
    EXPECT_EQ(window.silentRipsContinued, 1);
    EXPECT_FALSE(lookup.IsSilentQuery());
}

// One way a lookup can fail, with text its failure status must contain.
struct FailureCase {
    const char* name;
    bool discOnServer;
    std::function<void(CddbTestServer&, TCddb&, TRipperSettings&)> arrange;
    const char* reason;
};

class AFailedLookup : public CddbLookupTest, public ::testing::WithParamInterface<FailureCase> {};

// Each failure is tried in a one-click rip, which must stop there.
TEST_P(AFailedLookup, EndsWithItsReasonAndChangesNothing)
{
    // Failures after the query need the disc on the server; others need it absent.
    if (GetParam().discOnServer)
        server.addEntry(ScannedDisc());
    GetParam().arrange(server, cddb, settings);
    const QStringList before = window.Snapshot();
    // A silent lookup, so that a success would have continued the rip.
    Lookup(true);

    EXPECT_EQ(LastStatus().first, 2);
    EXPECT_TRUE(LastStatus().second.startsWith(LookupFailed + QStringLiteral(": ")));
    EXPECT_TRUE(LastStatus().second.contains(QString::fromLatin1(GetParam().reason))) << LastStatus().second.toStdString();
    EXPECT_EQ(window.Snapshot(), before);
    EXPECT_EQ(window.resultsShown, 0);
    EXPECT_EQ(window.silentRipsContinued, 0);
    EXPECT_FALSE(lookup.IsSilentQuery());
    // Nothing comes after the failure.
    const int statuses = window.statuses.size();
    // Waiting shows no late status arrives once the failure has been reported.
    QTest::qWait(100);
    EXPECT_EQ(window.statuses.size(), statuses);
}

// Both an HTTP 500 and an address with no listening server end in the same GetAsync failure; the
// timeout case lowers the request timeout to 300 ms so a server that never replies fails quickly.
INSTANTIATE_TEST_SUITE_P(
    Failures, AFailedLookup,
    ::testing::Values(
        FailureCase{"NoMatch", false, [](CddbTestServer&, TCddb&, TRipperSettings&) {},
                    "No match found"},
        FailureCase{"CorruptQueryAnswer", true, [](CddbTestServer& server, TCddb&, TRipperSettings&) { server.setQueryCode(403); },
                    "Database entry is corrupt"},
        FailureCase{"ReadRefused", true, [](CddbTestServer& server, TCddb&, TRipperSettings&) { server.setReadCode(401); },
                    "Specified CDDB entry not found"},
        FailureCase{"HttpError", true, [](CddbTestServer& server, TCddb&, TRipperSettings&) {
                        server.setFault(CddbTestServer::Fault::Http500);
                    },
                    "THttpCli.GetAsync failed"},
        FailureCase{"NoAnswerInTime", true, [](CddbTestServer& server, TCddb& cddb, TRipperSettings&) {
                        server.setFault(CddbTestServer::Fault::NeverReply);
                        cddb.setRequestTimeoutMs(300);
                    },
                    "Request timed out"},
        FailureCase{"NotAnHttpServer", true, [](CddbTestServer&, TCddb&, TRipperSettings& settings) {
                        settings.ServerTypeHttp = false;
                    },
                    "Selected server not an HTTP server"},
        FailureCase{"NoServer", true, [](CddbTestServer&, TCddb&, TRipperSettings& settings) {
                        settings.ServerAddr = QStringLiteral("127.0.0.1:1");
                    },
                    "THttpCli.GetAsync failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CddbLookupTest, DuringARunOrForAnotherDiscAResultChangesNothing)
{
    // Each case makes the window refuse the result: a run is reading the list, or a query text
    // other than DiscQueryText is listed.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a run reads the list", [this] { window.processing = true; }},
        {"another disc was scanned", [this] { window.listedDisc = QStringLiteral("0A01A302 2 150 14270 421"); }},
    };
    server.addEntry(ScannedDisc());
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        // The window is shared by both cases, so its state is reset first; the counters stay zero
        // across both.
        window.processing = false;
        window.listedDisc = DiscQueryText;
        arrange();
        const QStringList before = window.Snapshot();
        Lookup(true);
        EXPECT_EQ(window.Snapshot(), before);
        EXPECT_EQ(window.resultsShown, 0);
        EXPECT_EQ(window.silentRipsContinued, 0);
        // Dropping a result is reported at level 2.
        EXPECT_EQ(LastStatus().first, 2);
        EXPECT_FALSE(lookup.IsSilentQuery());
    }
}

// While a run's start asks its questions the result waits, whole, until the window lets it
// go; a lookup started before that replaces it.
TEST_F(CddbLookupTest, AResultHeldForTheStartChangesNothingUntilReleased)
{
    server.addEntry(ScannedDisc());
    const QStringList before = window.Snapshot();
    window.holding = true;
    Lookup(true);
    EXPECT_EQ(window.Snapshot(), before);
    EXPECT_EQ(window.resultsShown, 0);
    EXPECT_EQ(window.silentRipsContinued, 0);
    // A held result reports no success yet.
    EXPECT_NE(LastStatus().first, 0);

    window.holding = false;
    // Releasing applies the held result once and goes on with the rip, as its lookup was silent.
    lookup.ReleaseHeldResult();
    EXPECT_NE(window.Snapshot(), before);
    EXPECT_EQ(window.resultsShown, 1);
    EXPECT_EQ(window.silentRipsContinued, 1);
    EXPECT_EQ(LastStatus().first, 0);
    lookup.ReleaseHeldResult();
    EXPECT_EQ(window.resultsShown, 1) << "released twice";

    window.holding = true;
    // This held result is replaced by the next lookup's: after that lookup and a release, only one
    // more result has been shown.
    Lookup();
    window.holding = false;
    Lookup();
    EXPECT_EQ(window.resultsShown, 2);
    lookup.ReleaseHeldResult();
    EXPECT_EQ(window.resultsShown, 2) << "a held result outlived the lookup after it";
}

// The disc left during its lookup, which meets several matches: nobody is asked to choose
// for it, and nothing is applied or ripped.
TEST_F(CddbLookupTest, NoChooserForADiscThatLeftDuringItsLookup)
{
    AddThreeSimilarDiscs();
    // Replies are delayed so the disc leaves before the query is answered.
    server.setReplyDelayMs(300);
    window.chooser = [](const TStrings& entries) { return Entries({entries[2]}); };
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "one-click rip" : "plain lookup");
        // DiscLeft emptied the list and the listed disc, so each round scans again.
        window.Scan(2);
        window.listedDisc = DiscQueryText;
        lookup.QueryCddb(DiscQueryText, settings, silent);
        DiscLeft();
        ASSERT_TRUE(WaitFor([this] { return !lookup.IsLookingUp(); }));

        EXPECT_EQ(window.choosersShown, 0);
        EXPECT_EQ(window.resultsShown, 0);
        EXPECT_EQ(window.silentRipsContinued, 0);
        // The same level 2 status is shown whether the lookup was plain or silent.
        EXPECT_EQ(LastStatus(), std::pair(2, QStringLiteral("Risultato CDDB non applicato: il CD è cambiato")));
    }
}

// Discs of the overlap tests: each matches only itself on the server.
struct OverlapDisc {
    QString queryText;
    QStringList titles;
};

const OverlapDisc Alpha{QStringLiteral("AAAA0003 3 150 10000 20000 600"), {"Alpha One", "Alpha Two", "Alpha Three"}};
const OverlapDisc Beta{QStringLiteral("BBBB0002 2 150 14270 421"), {"Beta One", "Beta Two"}};
const OverlapDisc Gamma{QStringLiteral("CCCC0002 2 150 14000 400"), {"Gamma One", "Gamma Two"}};

// Builds the server entry from the query text's id in lower case and the first word of the first
// title, for example "Alpha Artist / Alpha Album" with one TTITLE line per title.
CddbTestServer::Entry EntryOf(const OverlapDisc& disc)
{
    const QString discId = disc.queryText.section(u' ', 0, 0).toLower();
    const QString name = disc.titles.first().section(u' ', 0, 0);
    QStringList lines = {"DISCID=" + discId, "DTITLE=" + name + " Artist / " + name + " Album"};
    for (int i = 0; i < disc.titles.size(); ++i)
        lines << QStringLiteral("TTITLE%1=%2").arg(i).arg(disc.titles[i]);
    return {QStringLiteral("rock"), discId, name + " Artist / " + name + " Album", 0, lines};
}

// One lookup asked for in an overlap case.
struct LookupAsked {
    const OverlapDisc* disc; // scanned first when the list shows another
    bool silent;
    bool afterTheDiscLeft = false; // the listed disc left first, emptying the list
};

struct OverlapCase {
    const char* name;
    std::vector<LookupAsked> asked; // the first starts; the others come while it is under way
    bool duringRead;                // the others come once its read has started, else at once
    QStringList queries;            // the disc ids the server is asked about, in order
    QList<QStringList> shown;       // the list's titles at each result shown
    int ripsStarted;
    bool otherDiscTold; // a result or a one-click rip was dropped for a disc no longer listed
};

// Drives several lookups at once and lists which discs reached the server.
class OverlappingLookups : public CddbLookupTest, public ::testing::WithParamInterface<OverlapCase> {
protected:
    // Asking again for the disc already listed does not rescan, as when a one-click rip is clicked
    // twice; another disc replaces the list first.
    void Ask(const LookupAsked& asked)
    {
        if (asked.afterTheDiscLeft)
            DiscLeft();
        if (window.listedDisc != asked.disc->queryText) {
            window.listedDisc = asked.disc->queryText;
            window.Scan(int(asked.disc->titles.size()));
        }
        lookup.QueryCddb(asked.disc->queryText, settings, asked.silent);
    }
    // Takes the third word of each "cddb query" command, lower-cased, for example "aaaa0003".
    QStringList QueriedDiscs() const
    {
        QStringList discs;
        for (const auto& request : server.requests()) {
            if (request.query.value("cmd").startsWith("cddb query"))
                discs << request.query.value("cmd").section(u' ', 2, 2).toLower();
        }
        return discs;
    }
};

// A slow server; lookups asked for while one is under way (another disc scanned meanwhile, a
// one-click rip clicked again) wait their turn, leave the one under way as it was, and each
// result goes only to the disc it was asked for.
TEST_P(OverlappingLookups, EachResultGoesToItsOwnDiscAndNoOneClickRipIsLost)
{
    const OverlapCase& c = GetParam();
    // A delay on each reply keeps the first lookup under way while the others are asked.
    for (const OverlapDisc* disc : {&Alpha, &Beta, &Gamma})
        server.addEntry(EntryOf(*disc));
    server.setReplyDelayMs(150);
    const auto askTheOthers = [&] {
        for (size_t i = 1; i < c.asked.size(); ++i)
            Ask(c.asked[i]);
    };
    bool askedDuringRead = false;
    if (c.duringRead) {
        // The others are asked from inside the log callback on the first "Reading CD info", i.e.
        // once the read has begun; std::exchange makes it happen once.
        window.onLog = [&](const QString& text) {
            if (text == QLatin1String("Reading CD info") && !std::exchange(askedDuringRead, true))
                askTheOthers();
        };
    }
    Ask(c.asked.front());
    if (!c.duringRead)
        askTheOthers();
    ASSERT_TRUE(WaitFor([this] { return !lookup.IsLookingUp(); }));
    // A short wait shows no late result or status follows.
    QTest::qWait(100); // nothing more comes

    EXPECT_EQ(QueriedDiscs(), c.queries);
    EXPECT_EQ(window.shownTitles, c.shown);
    EXPECT_EQ(window.tracks.ToStringList(), c.shown.last());
    EXPECT_EQ(window.silentRipsContinued, c.ripsStarted);
    EXPECT_EQ(window.statuses.contains({2, QStringLiteral("Risultato CDDB non applicato: il CD è cambiato")}), c.otherDiscTold);
    EXPECT_EQ(LastStatus(), std::pair(0, LookupDone));
    // Queued lookups never run alongside the one under way.
    EXPECT_TRUE(window.log.filter(QStringLiteral("Another request is under way")).isEmpty()) << window.log.join('|').toStdString();
    EXPECT_FALSE(lookup.IsSilentQuery());
}

// For example, in the case "OneClickRipOfADiscThatLeftBeforeItsTurn", Beta's one-click rip is
// queued while Alpha's lookup runs, then Gamma is scanned: Alpha's result is dropped, Beta is
// never queried, only Gamma's titles are shown and no rip starts.
INSTANTIATE_TEST_SUITE_P(
    Overlaps, OverlappingLookups,
    ::testing::Values(
        OverlapCase{"DiscSwappedDuringTheQuery", {{&Alpha, false}, {&Beta, false}}, false, {"aaaa0003", "bbbb0002"},
                    {Beta.titles}, 0, true},
        OverlapCase{"DiscSwappedDuringTheRead", {{&Alpha, false}, {&Beta, false}}, true, {"aaaa0003", "bbbb0002"},
                    {Beta.titles}, 0, true},
        OverlapCase{"OneClickRipClickedTwice", {{&Alpha, true}, {&Alpha, true}}, false, {"aaaa0003"},
                    {Alpha.titles}, 1, false},
        OverlapCase{"OneClickRipDuringALookupOfItsDisc", {{&Alpha, false}, {&Alpha, true}}, true,
                    {"aaaa0003", "aaaa0003"}, {Alpha.titles, Alpha.titles}, 1, false},
        OverlapCase{"LookupDuringAOneClickRip", {{&Alpha, true}, {&Alpha, false}}, false, {"aaaa0003"},
                    {Alpha.titles}, 1, false},
        OverlapCase{"OneClickRipOfADiscThatLeftBeforeItsTurn", {{&Alpha, false}, {&Beta, true}, {&Gamma, false}},
                    false, {"aaaa0003", "cccc0002"}, {Gamma.titles}, 0, true},
        OverlapCase{"DiscSwappedBackDuringTheLookup", {{&Alpha, false}, {&Beta, false}, {&Alpha, false}}, false,
                    {"aaaa0003"}, {Alpha.titles}, 0, false},
        OverlapCase{"DiscPutBackDuringTheLookupOfAOneClickRip", {{&Alpha, true}, {&Alpha, false, true}}, false,
                    {"aaaa0003"}, {Alpha.titles}, 0, false},
        OverlapCase{"DiscPutBackDuringTheLookupWhileAOneClickRipWaits",
                    {{&Beta, false}, {&Alpha, true}, {&Alpha, false, true}}, false, {"bbbb0002", "aaaa0003"},
                    {Alpha.titles}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// CddbValue looks names up case-insensitively; the track number is the index plus one, so index 4
// gives "5".
TEST_F(CddbLookupTest, CddbValuesByName)
{
    TCDInfo info;
    info.Artist = QStringLiteral("Artist");
    info.Title = QStringLiteral("Album");
    info.Year = QStringLiteral("1987");
    info.Genre = QStringLiteral("Jazz");
    info.TTitle[4] = QStringLiteral("Fifth");
    cddb.SetCDInfo(info);
    const std::pair<const char*, const char*> cases[] = {
        {"TRACKNUMBER", "5"}, {"tracktitle", "Fifth"}, {"CdTitle", "Album"}, {"CDARTIST", "Artist"},
        {"CDYEAR", "1987"},   {"CDGENRE", "Jazz"},     {"COMMENT", ">$%$<"}, {"TRACKLENGTH", ">$%$<"},
    };
    for (const auto& [name, value] : cases)
        EXPECT_EQ(lookup.CddbValue(4, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
}

// The existing line is found case-insensitively, removed, and its replacement appended with the
// caller's spelling; a name not found is just appended, and an empty value still leaves "NAME=".
TEST(SetTrackValue, ReplacesTheLineByOneAtTheEnd)
{
    TStringList values;
    values.AddStrings(QStringList{"TRACKNUMBER=1", "TRACKTITLE=Old", "TRACKLENGTH=03:00"});
    SetTrackValue(values, QStringLiteral("TrackTitle"), QStringLiteral("New"));
    SetTrackValue(values, QStringLiteral("CDYEAR"), QString());
    EXPECT_EQ(values.ToStringList(), (QStringList{"TRACKNUMBER=1", "TRACKLENGTH=03:00", "TrackTitle=New", "CDYEAR="}));
}

// Line breaks, tabs and the line separator become single spaces, other control characters vanish,
// ends are trimmed, printable non-ASCII text is kept, and an escape sequence goes together with
// the letters that follow its ESC, as ".hiddenred end" shows.
TEST(CleanCddbText, LeavesOneLineWithoutControlCharactersOrTheirSequences)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Plain title"), QStringLiteral("Plain title")},
        {QStringLiteral("One\r\nTwo\rThree\nFour"), QStringLiteral("One Two Three Four")},
        {QStringLiteral("Tab\there"), QStringLiteral("Tab here")},
        {QStringLiteral("Bell\x07 and\x1b[31m escape\x7f"), QStringLiteral("Bell and escape")},
        {QStringLiteral("C1\u0085 control"), QStringLiteral("C1 control")},
        {QStringLiteral("Line\u2028separator"), QStringLiteral("Line separator")},
        {QStringLiteral("  \r\nPadded\t "), QStringLiteral("Padded")},
        {QStringLiteral("Caf\u00e9 \u00bf"), QStringLiteral("Caf\u00e9 \u00bf")},
        // A sequence's letters belong to the ESC that starts it and go with it.
        {QStringLiteral(".hidden\x1B[31mred\x07 end"), QStringLiteral(".hiddenred end")},
        {QStringLiteral("\x1B[1;31mRed\x1B[0m\tSong"), QStringLiteral("Red Song")},
        {QStringLiteral("Title\x1B]0;window title\x07\r\nNext"), QStringLiteral("Title Next")},
        {QStringLiteral("Title\x1B]2;window title\x1B\\ end"), QStringLiteral("Title end")},
        {QStringLiteral("Charset\x1B(B and\x1B" "7 cursor"), QStringLiteral("Charset and cursor")},
        {QStringLiteral("C1\u009B2J CSI"), QStringLiteral("C1 CSI")},
        {QStringLiteral("Lone escape\x1B"), QStringLiteral("Lone escape")},
    };
    for (const auto& [text, clean] : cases)
        EXPECT_EQ(CleanCddbText(text), clean) << text.toStdString();
}

} // namespace
