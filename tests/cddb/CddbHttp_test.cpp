/*
 * Runs TCddb's HTTP path against a local CddbTestServer. It covers query then read, inexact
 * matches, empty and refused replies, transport and framing faults, reply caps and timeouts,
 * end-of-request reporting, a second request while one is running, server-type checks, match
 * validation, sites, submissions and proxying. CddbHttpTest plays the host: it sets the server and
 * client identity, records statuses and traffic, and calls http_read when "Query Parsed" is
 * reported, with beforeRead as a hook that lets a test break only the second request. Lookup
 * starts a query and polls until the component leaves the two pending states. CaughtMessages swaps
 * in a Qt message handler so that tests can assert nothing was logged.
 */
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/DiscId.h"
#include "cddb/XmcdEntry.h"
#include "support/WaitFor.h"
#include "support/cddb/CddbTestServer.h"
#include "vcl/core/Exception.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every HTTP failure status starts with this text and continues with the reason, which the tests
// match in the part that follows.
const QString FailurePrefix = QStringLiteral("CDDB Component Internal Error: THttpCli.GetAsync failed because of error");

// Builds a two-track entry with its own category, disc id and artist, so that inexact-match tests
// can offer several discs.
CddbTestServer::Entry OtherDisc(const QString& category, const QString& discId, const QString& artist)
{
    return {category, discId, artist + QStringLiteral(" / Other"), 2,
            {"DISCID=" + discId, "DTITLE=" + artist + " / Other", "TTITLE0=Other one", "TTITLE1=Other two"}};
}

// Collects what goes to the program's messages (standard error) while it lives.
class CaughtMessages {
public:
    // s_caught is a single static, so a second live instance would take over the capture, and
    // either destructor would clear it for both.
    CaughtMessages() : m_previous(qInstallMessageHandler(&Catch)) { s_caught = &m_texts; }
    ~CaughtMessages()
    {
        // The earlier handler is restored before the pointer is cleared, so no message reaches
        // Catch after the list is gone.
        qInstallMessageHandler(m_previous);
        s_caught = nullptr;
    }
    // A copy would restore the previous handler a second time.
    CaughtMessages(const CaughtMessages&) = delete;
    CaughtMessages& operator=(const CaughtMessages&) = delete;
    const QStringList& texts() const { return m_texts; }

private:
    // Qt passes no user data to the handler, so the target list is reached through the static
    // pointer. The message type and context are ignored, and every text is kept.
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (s_caught)
            s_caught->append(text);
    }
    static inline QStringList* s_caught = nullptr;
    QStringList m_texts;
    QtMessageHandler m_previous;
};

// A host as the ripper is one: it reads the match when the query has been parsed.
class CddbHttpTest : public ::testing::Test {
protected:
    // Each test gets a fresh server holding FirstDisc and a component aimed at it over HTTP.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        server.addEntry(FirstDisc());
        cddb.ServerType = TServerType::HTTP;
        cddb.ServerAddr = server.address();
        // These three identity fields make up the hello parameter; one test clears EmailUser to
        // get the anonymous refusal.
        cddb.EmailUser = QStringLiteral("tester@example.org");
        cddb.ClientName = QStringLiteral("Test");
        cddb.ClientVersion = QStringLiteral("1.0");
        cddb.setRequestTimeoutMs(GenerousWaitMs);
        recorder.attach(cddb);
        // The handler appends every status to the recorder's list itself. On "Query Parsed" it
        // runs the test's hook and then starts the read from inside the callback, as a host would.
        cddb.OnStatusMessage = [this](QObject*, const QString& status) {
            recorder.statuses.append(status);
            if (status == QLatin1String("Query Parsed")) {
                beforeRead();
                cddb.http_read();
            }
        };
    }

    // Starts a lookup of the TOC and waits for its end, good or bad.
    void Lookup(const TCdToc& toc = TwoTracks)
    {
        recorder.statuses.clear();
        // A return of 0 means the request started, and the wait covers both the query and any read
        // it triggers.
        ASSERT_EQ(cddb.http_query_gen(CddbQueryText(toc)), 0);
        EXPECT_TRUE(WaitFor([this] { return !InFlight(); }));
    }
    // A lookup counts as pending while the state is 6 or 11; any other value ends Lookup's wait.
    bool InFlight() const { return cddb.State() == 6 || cddb.State() == 11; }
    // Counts requests whose cmd parameter starts with "cddb read", so tests can prove whether a
    // read was sent.
    int ReadRequests() const
    {
        int reads = 0;
        for (const auto& request : server.requests())
            reads += request.query.value("cmd").startsWith("cddb read") ? 1 : 0;
        return reads;
    }

    CddbTestServer server;
    TCddb cddb;
    CddbRecorder recorder;
    // Runs just before the host starts the read; fault tests replace it to break only the second
    // request.
    std::function<void()> beforeRead = [] {};
};

TEST_F(CddbHttpTest, AQueryThenReadFillsTheDisc)
{
    Lookup();
    ASSERT_TRUE(recorder.saw("Read Parsed")) << recorder.statuses.join('|').toStdString();
    EXPECT_EQ(cddb.State(), 12);
    const TCDInfo& info = cddb.GetCDInfo();
    EXPECT_EQ(info.Artist, QStringLiteral("The Long Named Artist"));
    EXPECT_EQ(info.Title, QStringLiteral("First Album"));
    EXPECT_EQ(info.Year, QStringLiteral("1999"));
    EXPECT_EQ(info.Genre, QStringLiteral("Art Rock"));
    EXPECT_EQ(info.ExtD, QStringLiteral("Recorded live\r\nin one take"));
    EXPECT_EQ(info.TTitle[0], QStringLiteral("Opening\tTheme"));
    EXPECT_EQ(info.TTitle[1], QStringLiteral("A very long title that continues at Caf\u00e9"));
    EXPECT_EQ(info.ExtT[1], QStringLiteral("Bonus"));
    EXPECT_EQ(info.Category, QStringLiteral("rock"));
    EXPECT_EQ(info.Revision, 3);

    // The road the ripper sees, in order.
    QStringList road;
    // Repeats and the per-line "ReadLine Parsed" are dropped, so the list shows each stage once,
    // in order of first appearance.
    for (const QString& status : recorder.statuses) {
        if (status != QLatin1String("ReadLine Parsed") && !road.contains(status))
            road.append(status);
    }
    EXPECT_EQ(road, (QStringList{"Querying CD", "Found exact match", "QueryLine Parsed", "Query Parsed",
                                 "Reading CD info", "OK, CDDB database entry follows", "Entry read",
                                 "No CD-ROM interface detected!", "Read Parsed"}));

    // The e-mail is split at '@' into user and host, giving four hello fields joined by '+', with
    // '.' percent-encoded; proto=5 asks for protocol level 5.
    const QString hello = QStringLiteral("&hello=tester+example%2Eorg+Test+1%2E0&proto=5\r\n");
    // The query's last number, 421, is the disc length in seconds: lead-out frame 31580 divided by
    // 75 frames a second, rounded down.
    EXPECT_EQ(recorder.traffic.first(), "http://" + server.address()
                                            + "/~cddb/cddb.cgi?cmd=cddb+query+0c01a302+2+150+14270+421" + hello);
    // One text for each request and one for each reply, however many lines it has.
    ASSERT_EQ(recorder.traffic.size(), 4);
    EXPECT_EQ(recorder.traffic[1], QStringLiteral("200 rock 0c01a302 The Long Named Artist / First Album\r\n"));
    EXPECT_EQ(recorder.traffic[2], "http://" + server.address() + "/~cddb/cddb.cgi?cmd=cddb+read+rock+0c01a302" + hello);
    // The title arrives split over two DTITLE lines, and the parsed Artist and Title above show
    // that they were joined.
    EXPECT_TRUE(recorder.traffic[3].contains(QStringLiteral("\r\nDTITLE=ist / First Album\r\n")));
    // Exactly two requests reach the server, the query and the read.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].query.value("hello"), QStringLiteral("tester example.org Test 1.0"));
    EXPECT_EQ(server.requests()[0].query.value("proto"), QStringLiteral("5"));
    // The submission headers belong to submissions only.
    EXPECT_FALSE(server.requests()[0].headers.contains("discid"));
}

TEST_F(CddbHttpTest, InexactMatchesLetTheHostChoose)
{
    server.addEntry(OtherDisc("jazz", "10000002", "Second"));
    server.addEntry(OtherDisc("blues", "20000002", "Third"));
    QStringList offered;
    // Collects the non-empty offers and picks index 2, the third match, which the lastCommand
    // check shows to be the blues disc.
    cddb.OnMatch = [&](QObject*, const TMatchArray& matches, int& rightOne) {
        for (const QString& match : matches) {
            if (!match.isEmpty())
                offered.append(match);
        }
        rightOne = 2;
    };
    // This TOC has no exact entry, so the server answers with inexact matches.
    Lookup(MakeToc({{150, 20000}, 40000}));
    ASSERT_TRUE(recorder.saw("Read Parsed"));
    EXPECT_TRUE(recorder.saw("Found inexact matches"));
    EXPECT_EQ(offered, (QStringList{"rock 0c01a302 The Long Named Artist / First Album", "jazz 10000002 Second / Other",
                                    "blues 20000002 Third / Other"}));
    EXPECT_EQ(server.lastCommand(), QStringLiteral("cddb read blues 20000002"));
    EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("Third"));
    EXPECT_EQ(cddb.GetCDInfo().TTitle[1], QStringLiteral("Other two"));
}

TEST_F(CddbHttpTest, NoChoiceEndsTheLookupWithoutARead)
{
    server.addEntry(OtherDisc("jazz", "10000002", "Second"));
    // A choice of -1 declines every offer.
    cddb.OnMatch = [](QObject*, const TMatchArray&, int& rightOne) { rightOne = -1; };
    Lookup(MakeToc({{150, 20000}, 40000}));
    // The lookup stops at state 5, and the host's read call is refused with the READ-without-QUERY
    // text.
    EXPECT_EQ(cddb.State(), 5);
    EXPECT_TRUE(recorder.saw("Query Parsed"));
    EXPECT_EQ(recorder.statuses.last(), QStringLiteral("Can't perform a CDDB READ without a successful CDDB QUERY!"));
    EXPECT_EQ(ReadRequests(), 0);
}

TEST_F(CddbHttpTest, QueryRepliesThatFindNothing)
{
    // Each forced query reply must leave the component at state 5, with its text reported and no
    // read.
    for (const auto& [code, text] : {std::pair{0, "No match found"}, std::pair{403, "Database entry is corrupt"},
                                     std::pair{409, "No handshake"}}) {
        server.setQueryCode(code);
        // A one-track TOC that no entry on the server has.
        Lookup(MakeToc({{150}, 2400}));
        EXPECT_EQ(cddb.State(), 5);
        EXPECT_TRUE(recorder.saw(text)) << text;
        EXPECT_FALSE(recorder.saw("Read Parsed"));
    }
    // An anonymous hello is refused by the server.
    server.setQueryCode(0);
    // Without an e-mail the hello is anonymous, and the server answers with "No handshake".
    cddb.EmailUser.clear();
    Lookup();
    EXPECT_TRUE(recorder.saw("No handshake"));
    EXPECT_EQ(ReadRequests(), 0);
}

TEST_F(CddbHttpTest, AFailedReadLeavesTheEarlierDiscAlone)
{
    // A successful first lookup fills CDInfo, so each failed read below can be checked against it.
    Lookup();
    ASSERT_TRUE(recorder.saw("Read Parsed"));
    for (const auto& [code, text] : {std::pair{401, "Specified CDDB entry not found"}, std::pair{402, "Server error"},
                                     std::pair{403, "Database entry is corrupt"}, std::pair{409, "No handshake"}}) {
        SCOPED_TRACE(code);
        server.setReadCode(code);
        Lookup();
        // Refused reads end at state 13, unlike the transport faults below, which end at 16.
        EXPECT_EQ(cddb.State(), 13);
        EXPECT_TRUE(recorder.saw(text));
        EXPECT_FALSE(recorder.saw("Read Parsed"));
        EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("The Long Named Artist"));
        EXPECT_EQ(cddb.GetCDInfo().TTitle[0], QStringLiteral("Opening\tTheme"));
        // The entry of the earlier disc is gone, so nothing can parse it as this answer.
        EXPECT_EQ(cddb.GetEntryLine(0), QString());
    }
}

// A transport or framing fault, whether it strikes the query or the read, and a piece of the
// failure text it must produce.
struct FaultCase {
    const char* name;
    CddbTestServer::Fault fault;
    bool duringRead;
    const char* reason; // part of the failure text
};

class CddbFaultTest : public CddbHttpTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CddbFaultTest, AFaultEndsTheRequestAsAFailure)
{
    const FaultCase& c = GetParam();
    // The time limit is chosen from the expected reason.
    cddb.setRequestTimeoutMs(RequestLimitFor(c.reason));
    TCDInfo earlier;
    earlier.Artist = QStringLiteral("Earlier");
    cddb.SetCDInfo(earlier);
    // A read fault is set from the beforeRead hook, after the query reply is parsed, so the query
    // itself succeeds.
    if (c.duringRead)
        beforeRead = [&] { server.setFault(c.fault); };
    else
        server.setFault(c.fault);

    // Created before the lookup so that any message logged during the request is caught.
    const CaughtMessages messages;
    Lookup();
    EXPECT_EQ(cddb.State(), 16);
    const QString failure = recorder.first(FailurePrefix);
    EXPECT_TRUE(failure.contains(QString::fromLatin1(c.reason))) << recorder.statuses.join('|').toStdString();
    EXPECT_FALSE(recorder.saw("Read Parsed"));
    // "Query Parsed" is seen exactly when the fault waits for the read.
    EXPECT_EQ(recorder.saw("Query Parsed"), c.duringRead);
    // The CDInfo set before the lookup must survive the failure.
    EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("Earlier"));
    // The failed request's connection is closed, whichever side saw the fault, and nothing of
    // it reaches standard error.
    EXPECT_TRUE(WaitFor([this] { return server.openConnections() == 0; }));
    EXPECT_EQ(messages.texts(), QStringList());

    // The component is ready for the next lookup.
    server.setFault(CddbTestServer::Fault::None);
    beforeRead = [] {};
    Lookup();
    EXPECT_TRUE(recorder.saw("Read Parsed"));
}

using Fault = CddbTestServer::Fault;
// The Reset cases expect only a quote mark, since their reason is whatever the socket reports.
// HtmlRead fails where a number is expected in the page.
const FaultCase FaultCases[] = {
    {"HtmlQuery", Fault::HtmlPage, false, "Incomplete or unexpected CDDB reply"},
    {"HtmlRead", Fault::HtmlPage, true, "is not a valid integer value"},
    {"TruncatedQuery", Fault::TruncatedReply, false, "Incomplete"},
    {"TruncatedRead", Fault::TruncatedReply, true, "Incomplete"},
    {"NotFound", Fault::Http404, false, "\"Not Found\""},
    {"ServerErrorOnRead", Fault::Http500, true, "\"Internal Server Error\""},
    {"Reset", Fault::ResetConnection, false, "\""},
    {"ResetOnRead", Fault::ResetConnection, true, "\""},
    {"NeverReplies", Fault::NeverReply, false, "\"Request timed out\""},
    {"NeverRepliesToRead", Fault::NeverReply, true, "\"Request timed out\""},
    // The status line's "OK" does not make a reply that ends there a good one.
    {"CutAfterStatusLine", Fault::CutAfterStatusLine, false, "\"The remote host closed the connection\""},
    {"CutAfterStatusLineOnRead", Fault::CutAfterStatusLine, true, "\"The remote host closed the connection\""},
    {"UnreadableTransferCoding", Fault::UnreadableTransferCoding, false, "transfer coding \"gzip, chunked\" cannot be read"},
};
// Each instance is named after its name field, so a failure shows which fault broke.
INSTANTIATE_TEST_SUITE_P(Faults, CddbFaultTest, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply head that never ends, the time limit to use, and the exact reason expected.
struct EndlessHeadCase {
    const char* name;
    Fault fault;
    int limitMs;
    const char* reason;
};

class EndlessHeaderTest : public CddbHttpTest, public ::testing::WithParamInterface<EndlessHeadCase> {};

// A reply head that never ends is cut at the reply's cap, or at the time limit when it comes
// slowly; either way its connection is closed at once, and the same server, once it behaves,
// answers the next lookup.
TEST_P(EndlessHeaderTest, EndsTheRequestClosesTheConnectionAndTheNextLookupWorks)
{
    const EndlessHeadCase& c = GetParam();
    cddb.setRequestTimeoutMs(c.limitMs);
    server.setFault(c.fault);
    const CaughtMessages messages;
    Lookup();
    EXPECT_EQ(cddb.State(), 16);
    // Unlike the fault tests, this compares the whole failure text, so the reason must match
    // exactly.
    EXPECT_EQ(recorder.first(FailurePrefix), FailurePrefix + QStringLiteral(" \"%1\"").arg(QLatin1String(c.reason)));
    EXPECT_TRUE(WaitFor([this] { return server.openConnections() == 0; })) << "the connection stays open";

    server.setFault(Fault::None);
    cddb.setRequestTimeoutMs(GenerousWaitMs);
    Lookup();
    EXPECT_TRUE(recorder.saw("Read Parsed")) << recorder.statuses.join('|').toStdString();
    EXPECT_EQ(cddb.GetCDInfo().Title, QStringLiteral("First Album"));
    EXPECT_EQ(messages.texts(), QStringList());
}

// Three heads grow past the 1048576-byte reply cap under a generous limit. The slow one is stopped
// by a 400 ms limit instead, so its reason is the timeout.
const EndlessHeadCase EndlessHeadCases[] = {
    {"HeaderLines", Fault::EndlessHeaderLines, GenerousWaitMs, "Reply longer than 1048576 bytes"},
    {"OneHeaderLine", Fault::EndlessHeaderLine, GenerousWaitMs, "Reply longer than 1048576 bytes"},
    {"StatusLine", Fault::EndlessStatusLine, GenerousWaitMs, "Reply longer than 1048576 bytes"},
    {"SlowHeaderLines", Fault::HeaderDrip, 400, "Request timed out"},
};
INSTANTIATE_TEST_SUITE_P(EndlessHeader, EndlessHeaderTest, ::testing::ValuesIn(EndlessHeadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply after an interim "100 Continue", and one sent in chunks, are read as any other.
TEST_F(CddbHttpTest, InterimAndChunkedRepliesAreRead)
{
    // SetCDInfo clears the disc on each pass, so the title check cannot pass on the previous
    // pass's result.
    for (const Fault framing : {Fault::InterimContinue, Fault::Chunked}) {
        SCOPED_TRACE(int(framing));
        cddb.SetCDInfo(TCDInfo());
        server.setFault(framing);
        Lookup();
        EXPECT_TRUE(recorder.saw("Read Parsed")) << recorder.statuses.join('|').toStdString();
        EXPECT_EQ(cddb.State(), 12);
        EXPECT_EQ(cddb.GetCDInfo().Title, QStringLiteral("First Album"));
        EXPECT_EQ(cddb.GetCDInfo().TTitle[1], QStringLiteral("A very long title that continues at Caf\u00e9"));
    }
}

TEST_F(CddbHttpTest, AReplyOverTheCapFailsWithoutBeingHeld)
{
    server.setFault(Fault::HugeReply);
    // The oversized reply fails before any query line is parsed, and the traffic log holds only
    // the request, so none of the body was recorded.
    Lookup();
    EXPECT_EQ(cddb.State(), 16);
    EXPECT_EQ(recorder.first(FailurePrefix), FailurePrefix + QStringLiteral(" \"Reply longer than 1048576 bytes\""));
    EXPECT_FALSE(recorder.saw("QueryLine Parsed"));
    EXPECT_EQ(recorder.traffic.size(), 1); // the request alone

    // A bare client shows how much it held: more than the cap but at most one read chunk beyond
    // it, so reading stops within one chunk of passing the cap.
    CddbHttpClient client;
    std::optional<CddbHttpClient::Result> result;
    client.setDoneHandler([&](const CddbHttpClient::Result& done) { result = done; });
    ASSERT_TRUE(client.get(QUrl("http://" + server.address() + "/~cddb/cddb.cgi?cmd=sites")));
    ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(result->body.isEmpty());
    EXPECT_GT(client.largestHeldBytes(), CddbHttpClient::MaxReplyBytes);
    EXPECT_LE(client.largestHeldBytes(), CddbHttpClient::MaxReplyBytes + CddbHttpClient::ReadChunkBytes);
}

// A host handler's exception is the host's: it is neither caught nor reported as a CDDB failure,
// while a line the parser cannot read is.
TEST_F(CddbHttpTest, OnlyTheParsersOwnFaultsFailTheRequest)
{
    // Each case feeds a body straight to HttpOnRequestDone. The first two make the host's status
    // handler throw at a named stage; the last has a status code the parser cannot read, with the
    // empty text as the host's trigger.
    const struct {
        const char* body;
        const char* hostThrowsOn;
        const char* failure;
    } cases[] = {
        {"200 rock 0c01a302 Artist / Title\r\n", "Found exact match", nullptr},
        {"200 rock 0c01a302 Artist / Title\r\n", "Query Parsed", nullptr},
        {"2x0 odd\r\n", "", " \"'2x0' is not a valid integer value\""},
    };
    // The server never answers, so the only reply the component handles is the one passed in by
    // hand.
    server.setFault(Fault::NeverReply);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        TCddb component;
        component.ServerType = TServerType::HTTP;
        component.ServerAddr = server.address();
        QStringList statuses;
        component.OnStatusMessage = [&](QObject*, const QString& status) {
            statuses.append(status);
            if (status == QLatin1String(c.hostThrowsOn))
                throw Exception(QStringLiteral("'44.1' is not a valid integer value"));
        };
        ASSERT_EQ(component.http_query_gen(CddbQueryText(TwoTracks)), 0);
        // ok is true and the body is set, so the outcome rests only on parsing and on the host's
        // handler.
        const CddbHttpClient::Result reply{true, QByteArray(c.body), QStringLiteral("OK")};
        if (c.failure) {
            component.HttpOnRequestDone(reply);
            EXPECT_EQ(component.State(), 16);
            EXPECT_EQ(statuses.last(), FailurePrefix + QLatin1String(c.failure));
        } else {
            // The host's exception passes through unchanged, and the last status is the one that
            // threw, not a failure report.
            EXPECT_THROW(component.HttpOnRequestDone(reply), Exception);
            EXPECT_FALSE(statuses.last().startsWith(FailurePrefix));
        }
    }
}

TEST_F(CddbHttpTest, ARepliesLastLineNeedsNoLineBreak)
{
    // The reply's final line has no CRLF and must still be parsed as a complete line.
    server.setFault(Fault::NoFinalLineBreak);
    Lookup();
    EXPECT_TRUE(recorder.saw("Read Parsed"));
    EXPECT_EQ(cddb.GetCDInfo().Title, QStringLiteral("First Album"));
}

TEST_F(CddbHttpTest, EveryRequestTellsOnceThatItHasEnded)
{
    QList<int> statesAtEnd;
    // Records the state each time the component reports that a request has ended.
    cddb.OnRequestDone = [&] { statesAtEnd.append(cddb.State()); };
    Lookup();
    // The query ends after its reply has started the read.
    EXPECT_EQ(statesAtEnd, (QList<int>{11, 12}));

    // A 404 and an unreadable page each end the request exactly once, at state 16.
    for (const Fault fault : {Fault::Http404, Fault::HtmlPage}) {
        statesAtEnd.clear();
        server.setFault(fault);
        Lookup();
        EXPECT_EQ(statesAtEnd, QList<int>{16}) << int(fault);
    }
}

TEST_F(CddbHttpTest, ASecondRequestWaitsItsTurn)
{
    // The query keeps running while a second request is tried. The second is refused with a
    // failure status, but the state stays 6 and the query still completes.
    ASSERT_EQ(cddb.http_query_gen(CddbQueryText(TwoTracks)), 0);
    EXPECT_EQ(cddb.http_sites(), -1);
    EXPECT_TRUE(recorder.statuses.last().startsWith(FailurePrefix));
    EXPECT_EQ(cddb.State(), 6);
    EXPECT_TRUE(WaitFor([this] { return recorder.saw("Read Parsed"); }));
}

TEST_F(CddbHttpTest, OnlyAnHttpServerIsAsked)
{
    // With a CDDBP server all three HTTP calls refuse with the same text before any request is
    // made, and the state is -1.
    cddb.ServerType = TServerType::CDDBP;
    EXPECT_EQ(cddb.http_query_gen(QStringLiteral("cddb query 0c01a302 2 150 14270 421")), -1);
    EXPECT_EQ(cddb.http_sites(), -1);
    EXPECT_EQ(cddb.http_submit(), -1);
    EXPECT_EQ(recorder.statuses, QStringList(3, QStringLiteral("Selected server not an HTTP server")));
    EXPECT_EQ(cddb.State(), -1);

    cddb.ServerType = TServerType::HTTP;
    // With HTTP but no address, the sites request fails at once with state 16, and even after
    // events are processed the server has seen nothing.
    cddb.ServerAddr.clear();
    EXPECT_EQ(cddb.http_sites(), -1);
    EXPECT_EQ(cddb.State(), 16);
    EXPECT_TRUE(recorder.statuses.last().startsWith(FailurePrefix));
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CddbHttpTest, AMatchThatCannotBeAUrlPartIsNotRead)
{
    // An injected parameter, a disc id with a non-hex letter, and a match with no id. Each parses
    // to state 3, but the read refuses to build a URL from it.
    for (const char* match : {"200 rock&cmd=sites 30000001 Odd / Disc", "200 jazz 3000000z Odd / Disc", "200 rock"}) {
        cddb.ParseQuery(QString::fromLatin1(match));
        ASSERT_EQ(cddb.State(), 3) << match;
        EXPECT_EQ(cddb.http_read(), -1);
        EXPECT_EQ(recorder.statuses.last(),
                  QStringLiteral("CDDB Component Internal Error: the match holds no valid category and disc id"));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CddbHttpTest, SitesFillTheServerList)
{
    // Each site line gives address, protocol, port, path, latitude, longitude and a description;
    // the fields of the second site are checked at index 1.
    server.addSite(QStringLiteral("cddb.example.org http 80 /~cddb/cddb.cgi N037.23 W122.01 Random site"));
    server.addSite(QStringLiteral("other.example.org http 8080 /cgi/cddb N001.00 E002.00 Other site"));
    ASSERT_EQ(cddb.http_sites(), 0);
    // The sites request is asynchronous, so the test polls until the state moves off 7 and then
    // expects 8.
    ASSERT_TRUE(WaitFor([this] { return cddb.State() != 7; }));
    EXPECT_EQ(cddb.State(), 8);
    EXPECT_EQ(recorder.statuses.first(), QStringLiteral("Getting sites"));
    EXPECT_EQ(server.lastCommand(), QStringLiteral("sites"));
    EXPECT_EQ(cddb.GetServerByIndex(1).Addr, QStringLiteral("other.example.org"));
    EXPECT_EQ(cddb.GetServerByIndex(1).Port, 8080);
    EXPECT_EQ(cddb.GetServerByIndex(1).AdditionalAddr, QStringLiteral("/cgi/cddb"));
    EXPECT_EQ(cddb.GetServerByIndex(1).Location.Description, QStringLiteral("Other site"));
}

TEST_F(CddbHttpTest, ASubmissionCarriesTheEntryAndItsHeaders)
{
    // Runs once in test mode and once for real; only the start text and the submit-mode header
    // differ.
    for (const auto mode : {TSubmissionType::TEST, TSubmissionType::SUBMIT}) {
        TCDInfo disc;
        disc.TOC = TwoTracks;
        disc.DiscId = CddbDiscIdText(TwoTracks);
        // The padded category and the CRLF in the title and note check that headers are trimmed
        // and kept on one line. The note's break becomes a space, and no injected header reaches
        // the server.
        disc.Category = QStringLiteral(" rock ");
        disc.Artist = QStringLiteral("Artist");
        disc.Title = QStringLiteral("Title\r\nX-Injected: 1");
        disc.TTitle[0] = QStringLiteral("One");
        cddb.SetCDInfo(disc);
        cddb.SubmissionType = mode;
        cddb.SetNoteToUser(QStringLiteral("Note\r\nX-Evil: yes"));
        ASSERT_TRUE(cddb.FormCurrentEntry());
        recorder.statuses.clear();
        ASSERT_EQ(cddb.http_submit(), 0);
        EXPECT_EQ(cddb.State(), 14);
        ASSERT_TRUE(WaitFor([this] { return recorder.saw("OK, submission has been sent."); }));

        const bool test = mode == TSubmissionType::TEST;
        EXPECT_EQ(recorder.statuses.first(), test ? QStringLiteral("Test-submitting CD info") : QStringLiteral("Submitting CD info"));
        const CddbTestServer::Request& request = server.requests().last();
        EXPECT_EQ(request.method, QByteArray("POST"));
        EXPECT_EQ(request.path, QByteArray("/~cddb/submit.cgi"));
        EXPECT_EQ(request.headers.value("category"), QByteArray("rock"));
        // The discid header is sent in upper case, although the entry holds the id in lower case.
        EXPECT_EQ(request.headers.value("discid"), QByteArray("0C01A302"));
        EXPECT_EQ(request.headers.value("user-email"), QByteArray("tester@example.org"));
        EXPECT_EQ(request.headers.value("submit-mode"), test ? QByteArray("test") : QByteArray("submit"));
        EXPECT_EQ(request.headers.value("x-cddbd-note"), QByteArray("Note X-Evil: yes"));
        EXPECT_FALSE(request.headers.contains("x-evil"));

        // The body's lines are separated by CRLF and it ends with a line break, hence the empty
        // last element.
        QStringList body = QString::fromLatin1(request.body).split(QStringLiteral("\r\n"));
        EXPECT_EQ(body.takeLast(), QString());
        EXPECT_EQ(body.size(), 15 + 3 * 2);
        TCDInfo back;
        // Parsing the sent body back must restore the title with its line break, so the title
        // reached the server intact.
        ParseXmcdEntry(std::vector<QString>(body.begin(), body.end()), back);
        EXPECT_EQ(back.Title, disc.Title);
        EXPECT_EQ(back.TTitle[0], QStringLiteral("One"));
    }
}

TEST_F(CddbHttpTest, ASubmissionStopsAtTheFirstBlankLine)
{
    // The entry at index 2 holds only blanks, so it counts as blank and ends the body; the DTITLE
    // after it is never sent.
    cddb.SetEntryLine(0, QStringLiteral("# xmcd"));
    cddb.SetEntryLine(1, QStringLiteral("DISCID=0c01a302"));
    cddb.SetEntryLine(2, QStringLiteral("  "));
    cddb.SetEntryLine(3, QStringLiteral("DTITLE=Hidden / Line"));
    ASSERT_EQ(cddb.http_submit(), 0);
    // The reply's text follows the start text.
    ASSERT_TRUE(WaitFor([this] { return recorder.statuses.size() > 1; }));
    EXPECT_EQ(server.requests().last().body, QByteArray("# xmcd\r\nDISCID=0c01a302\r\n"));
}

TEST_F(CddbHttpTest, AProxyCarriesTheRequest)
{
    // cddb.invalid cannot resolve, so a successful lookup shows that the request went through the
    // proxy, here the test server; the Host header still names cddb.invalid.
    cddb.ServerAddr = QStringLiteral("cddb.invalid");
    cddb.SetProxyAddress(QStringLiteral("127.0.0.1"));
    cddb.SetProxyPort(QString::number(server.port()));
    Lookup();
    EXPECT_TRUE(recorder.saw("Read Parsed"));
    EXPECT_EQ(server.requests().first().host, QByteArray("cddb.invalid"));
}

} // namespace
