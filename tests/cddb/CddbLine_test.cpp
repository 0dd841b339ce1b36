/*
 * Runs TCddb's CDDBP line protocol against CddbTestServer in line mode. CddbLineTest connects over
 * TCP and greets and logs in by waiting for the state each step leaves. A full conversation is
 * compared command by command with a libcddb lookup against the same server. Parameterized tables
 * then check misuse and edge replies, faults that close the connection, replies that never end
 * within the time limit or size cap, and an unreachable server.
 */
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/DiscIdOracle.h"
#include "support/WaitFor.h"
#include "support/cddb/CddbTestServer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every socket-level failure starts with this text, and its reason follows in quotes.
const QString SocketFailure = QStringLiteral("CDDB Component Internal Error: TICSSocket failed because of error");
const QString ReadWithoutQuery = QStringLiteral("Can't perform a CDDB READ without a successful CDDB QUERY!");

// A host that drives the conversation step by step, waiting for each reply's state.
class CddbLineTest : public ::testing::Test {
public:
    void SetUp() override
    {
        server.setLineProtocol(true);
        ASSERT_TRUE(server.start());
        server.addEntry(FirstDisc());
        cddb.ServerType = TServerType::CDDBP;
        cddb.ServerAddr = QStringLiteral("127.0.0.1");
        cddb.ServerPort = QString::number(server.port());
        cddb.EmailUser = QStringLiteral("tester@example.org");
        cddb.ClientName = QStringLiteral("Test");
        cddb.ClientVersion = QStringLiteral("1.0");
        cddb.setRequestTimeoutMs(GenerousWaitMs);
        // The query is built from this TOC, the two-track disc the server holds.
        cddb.GetCDInfo().TOC = TwoTracks;
        recorder.attach(cddb);
    }

    // Polls until the component reaches the given state or WaitFor gives up.
    bool WaitForState(int state) { return WaitFor([&] { return cddb.State() == state; }); }
    void Greet()
    {
        // Connect returns before the banner arrives, so Greet waits for state 18, the state the
        // read/write banner leaves.
        cddb.Connect();
        ASSERT_TRUE(WaitForState(18)) << cddb.State();
    }
    void Login()
    {
        Greet();
        // A positive return means the hello was sent; the login is complete when state 2 arrives.
        ASSERT_GT(cddb.SendHello(), 0);
        ASSERT_TRUE(WaitForState(2)) << recorder.statuses.join('|').toStdString();
    }

    CddbTestServer server;
    TCddb cddb;
    CddbRecorder recorder;
    int result = 0;
};

TEST_F(CddbLineTest, AConversationReadsTheDiscAsLibcddbDoes)
{
    Login();
    EXPECT_TRUE(cddb.LoggedIn());
    // Each command is followed by a wait for the state its reply leaves: 10 after proto, 3 after
    // the query, 12 after the read and -1 after quit.
    ASSERT_GT(cddb.Proto(), 0);
    ASSERT_TRUE(WaitForState(10));
    ASSERT_GT(cddb.Query(), 0);
    ASSERT_TRUE(WaitForState(3));
    ASSERT_GT(cddb.Read(), 0);
    ASSERT_TRUE(WaitForState(12));
    // The read reply is kept as entry lines, and parsing them fills CDInfo for the comparison with
    // libcddb.
    cddb.ParseCurrentEntry();
    ASSERT_GT(cddb.Quit(), 0);
    ASSERT_TRUE(WaitForState(-1));
    EXPECT_TRUE(recorder.saw("Connection closed"));
    const QStringList ours = server.lineCommands();
    EXPECT_EQ(ours, (QStringList{"cddb hello tester example.org Test 1.0", "proto 5",
                                 "cddb query 0c01a302 2 150 14270 421", "cddb read rock 0c01a302", "quit"}));
    // Traffic: each command, and each reply once, whatever its lines.
    EXPECT_TRUE(recorder.traffic.contains(QStringLiteral("cddb read rock 0c01a302\r\n")));
    // The title's two DTITLE lines appear in exactly one traffic text, the whole read reply.
    EXPECT_EQ(recorder.traffic.filter(QStringLiteral("DTITLE=The Long Named Art\r\nDTITLE=ist / First Album\r\n")).size(), 1);

    // libcddb asks the same server, and its commands are appended to lineCommands after this
    // component's own, hence the mid below.
    const std::optional<TCDInfo> oracle = LibCddbLineLookup({{150, 14270}, 31580}, server);
    ASSERT_TRUE(oracle.has_value());
    // The same commands, but for libcddb's blanks.
    QStringList theirs;
    for (const QString& command : server.lineCommands().mid(ours.size()))
        theirs.append(command.simplified());
    EXPECT_TRUE(theirs.contains(ours[2])) << theirs.join('|').toStdString();
    EXPECT_TRUE(theirs.contains(ours[3])) << theirs.join('|').toStdString();

    // libcddb keeps the escapes that the record holds as line breaks and tabs.
    ExpectSameDisc(cddb.GetCDInfo(), *oracle);
    EXPECT_EQ(cddb.GetCDInfo().TTitle[1], QStringLiteral("A very long title that continues at Caf\u00e9"));
}

// One misuse or edge reply: the steps to run, what the last call should return (1 stands for a
// positive result), the state it should end in, and the last status text.
struct EdgeCase {
    const char* name;
    std::function<void(CddbLineTest&)> steps; // ends with the call under test
    int result;
    int state;
    const char* lastText;
};

class CddbLineEdgeTest : public CddbLineTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(CddbLineEdgeTest, EndsInTheStateAndTextOfThePart)
{
    const EdgeCase& c = GetParam();
    c.steps(*this);
    // A fatal assertion inside the steps has already failed the test, so the checks below are
    // skipped.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(result, c.result);
    const QString text = QString::fromLatin1(c.lastText);
    // statuses.value gives an empty text on an empty list, so the wait never indexes past the end.
    EXPECT_TRUE(WaitFor([&] { return recorder.statuses.value(recorder.statuses.size() - 1) == text; }))
        << recorder.statuses.join('|').toStdString();
    EXPECT_TRUE(WaitForState(c.state)) << cddb.State();
}

const EdgeCase EdgeCases[] = {
    {"QueryRightAfterConstruction", [](auto& t) { t.result = t.cddb.Query(); }, -1, -1, "Not connected"},
    {"QueryBeforeHello", [](auto& t) { t.Greet(); t.result = t.cddb.Query(); }, -1, 18, "Not logged in"},
    {"ReadAfterNoMatch",
     [](auto& t) {
         t.Login();
         // A one-track TOC the server has no entry for, so the query ends at state 5.
         t.cddb.GetCDInfo().TOC = MakeToc({{150}, 2400});
         t.cddb.Query();
         ASSERT_TRUE(t.WaitForState(5));
         t.result = t.cddb.Read();
     },
     -1, 5, "Can't perform a CDDB READ without a successful CDDB QUERY!"},
    {"ReadBeforeAnyQuery", [](auto& t) { t.Login(); t.result = t.cddb.Read(); }, -1, 2,
     "Can't perform a CDDB READ without a successful CDDB QUERY!"},
    {"ReadOfAMatchThatCannotBeACommand",
     [](auto& t) {
         t.Login();
         // ParseQuery accepts the match, but its disc id holds a letter outside hex, so Read
         // refuses to send it.
         t.cddb.ParseQuery(QStringLiteral("200 rock 0c01a30z Odd / Disc"));
         t.result = t.cddb.Read();
     },
     -1, 3, "CDDB Component Internal Error: the match holds no valid category and disc id"},
    {"ConnectOverHttpDoesNothing",
     [](auto& t) {
         t.cddb.ServerType = TServerType::HTTP;
         t.cddb.Connect();
         // Gives a connection time to happen; none does, since the server type is HTTP.
         QTest::qWait(100);
         t.result = t.cddb.Query();
     },
     -1, -1, "Not connected"},
    {"QuitThenConnectionClosed", [](auto& t) { t.Login(); t.result = t.cddb.Quit() > 0; }, 1, -1, "Connection closed"},
    {"QuitAnsweredByClosing",
     [](auto& t) {
         // The server closes the connection instead of answering quit, and this must still end as
         // "Connection closed" with no socket failure.
         t.server.setQuitReplied(false);
         t.Login();
         t.result = t.cddb.Quit() > 0;
         ASSERT_TRUE(t.WaitForState(-1));
         EXPECT_EQ(t.recorder.first(SocketFailure), QString()) << t.recorder.statuses.join('|').toStdString();
     },
     1, -1, "Connection closed"},
    {"Hello431",
     [](auto& t) {
         // A 431 reply makes the component close the connection; the 402 case below leaves it
         // logged in at state 2.
         t.server.setHelloCode(431);
         t.Greet();
         t.result = t.cddb.SendHello() > 0;
         ASSERT_TRUE(t.WaitForState(-1));
         EXPECT_FALSE(t.cddb.LoggedIn());
     },
     1, -1, "Handshake not successful, closing connection"},
    {"Hello402", [](auto& t) { t.server.setHelloCode(402); t.Greet(); t.result = t.cddb.SendHello() > 0; }, 1, 2,
     "Already shook hands"},
    {"ReadOnlyBanner", [](auto& t) { t.server.setBannerCode(201); t.cddb.Connect(); }, 0, 17, "OK, read only"},
    {"RefusedBanner", [](auto& t) { t.server.setBannerCode(432); t.cddb.Connect(); }, 0, -1,
     "No connections allowed: permission denied"},
    {"HelloBeforeTheConnectionIsOpen", [](auto& t) { t.result = t.cddb.SendHello(); }, -1, 18, "OK, read/write allowed"},
    {"ProtoTwice",
     [](auto& t) {
         // The second proto call finds the level already set and reports that, staying at state
         // 10.
         t.Login();
         t.cddb.Proto();
         ASSERT_TRUE(t.WaitForState(10));
         t.result = t.cddb.Proto() > 0;
     },
     1, 10, "Protocol level already 5"},
    {"SitesWithoutInformation", [](auto& t) { t.Greet(); t.result = t.cddb.GetSites() > 0; }, 1, 19,
     "No site information available"},
    {"SitesFillTheList",
     [](auto& t) {
         // A cddbp site line has no path field, unlike the HTTP one.
         t.server.addSite(QStringLiteral("cddb.example.org cddbp 8880 N037.23 W122.01 Random site"));
         t.Greet();
         t.result = t.cddb.GetSites() > 0;
     },
     1, 8, "Got sites"},
};
INSTANTIATE_TEST_SUITE_P(Edges, CddbLineEdgeTest, ::testing::ValuesIn(EdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CddbLineTest, NothingIsSentWithoutAConnection)
{
    // Without a connection SendHello fails at once with a SendStr failure. State 18 still follows,
    // and nothing reaches the server.
    EXPECT_EQ(cddb.SendHello(), -1);
    EXPECT_EQ(recorder.first(QStringLiteral("CDDB Component Internal Error:")),
              QStringLiteral("CDDB Component Internal Error: TICSSocket.SendStr failed"));
    ASSERT_TRUE(WaitForState(18));
    EXPECT_TRUE(server.lineCommands().isEmpty());
    // Disconnect returns to -1 at once and reports closing, then closed; GetSites afterwards
    // returns -1 and leaves state 19.
    cddb.Disconnect();
    EXPECT_EQ(cddb.State(), -1);
    EXPECT_EQ(recorder.statuses.mid(recorder.statuses.size() - 2), (QStringList{"Closing connection", "Connection closed"}));
    EXPECT_EQ(cddb.GetSites(), -1);
    EXPECT_EQ(cddb.State(), 19);
}

// A fault the server applies to the query reply, and a piece of the socket failure text it must
// cause.
struct FaultCase {
    const char* name;
    CddbTestServer::Fault fault;
    const char* reason;
};

class CddbLineFaultTest : public CddbLineTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CddbLineFaultTest, AFaultClosesTheConnectionWithAFailure)
{
    const FaultCase& c = GetParam();
    cddb.setRequestTimeoutMs(RequestLimitFor(c.reason));
    Login();
    // The fault is set after login, so the handshake succeeds and only the query's reply is
    // broken.
    server.setFault(c.fault);
    ASSERT_GT(cddb.Query(), 0);
    ASSERT_TRUE(WaitForState(-1));
    EXPECT_FALSE(cddb.LoggedIn());
    const QString failure = recorder.first(SocketFailure);
    EXPECT_TRUE(failure.contains(QString::fromLatin1(c.reason))) << recorder.statuses.join('|').toStdString();
    EXPECT_FALSE(recorder.saw("Received matches"));
    // The component is ready for the next conversation.
    server.setFault(CddbTestServer::Fault::None);
    Login();
}

using Fault = CddbTestServer::Fault;
// Replies that never finish end by timeout; the huge reply hits the 1048576-byte reply cap and the
// long line the 65536-byte line cap.
const FaultCase FaultCases[] = {
    {"NeverReplies", Fault::NeverReply, "\"Request timed out\""},
    {"ListNeverEnds", Fault::TruncatedReply, "\"Request timed out\""},
    {"LineNeverEnds", Fault::NoFinalLineBreak, "\"Request timed out\""},
    {"Reset", Fault::ResetConnection, "\""},
    {"HugeReply", Fault::HugeReply, "\"Reply longer than 1048576 bytes\""},
    {"LongLine", Fault::LongLine, "\"Line longer than 65536 bytes\""},
};
INSTANTIATE_TEST_SUITE_P(Faults, CddbLineFaultTest, ::testing::ValuesIn(FaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The time limit and the size cap run from the command (or the connection) to the line that
// ends its reply: lines that leave the conversation where it was do not restart them.
struct UnendingCase {
    const char* name;
    // Only with 200 does the test send a hello; with any other banner code the component is left
    // waiting on its greeting.
    int bannerCode;
    CddbTestServer::Fault helloFault;
    const char* reason;
};

class CddbLineUnendingTest : public CddbLineTest, public ::testing::WithParamInterface<UnendingCase> {};

TEST_P(CddbLineUnendingTest, AReplyThatNeverEndsFailsAtTheLimit)
{
    const UnendingCase& c = GetParam();
    cddb.setRequestTimeoutMs(RequestLimitFor(c.reason));
    server.setBannerCode(c.bannerCode);
    server.setFault(c.helloFault);
    cddb.Connect();
    if (c.bannerCode == 200) {
        ASSERT_TRUE(WaitForState(18));
        ASSERT_GT(cddb.SendHello(), 0);
    }
    // Waits for the socket failure itself; only the first 20 statuses are printed, so a dripping
    // reply does not flood the output.
    ASSERT_TRUE(WaitFor([&] { return !recorder.first(SocketFailure).isEmpty(); }))
        << recorder.statuses.mid(0, 20).join('|').toStdString();
    EXPECT_EQ(cddb.State(), -1);
    EXPECT_FALSE(cddb.LoggedIn());
    const QString failure = recorder.first(SocketFailure);
    EXPECT_TRUE(failure.contains(QString::fromLatin1(c.reason))) << failure.toStdString();
}

const UnendingCase UnendingCases[] = {
    {"GreetingNoServerSends", 999, Fault::None, "\"Request timed out\""},
    {"HelloRepliesDrip", 200, Fault::Drip, "\"Request timed out\""},
    {"HelloRepliesWithoutEnd", 200, Fault::EndlessReply, "\"Reply longer than 1048576 bytes\""},
};
INSTANTIATE_TEST_SUITE_P(Unending, CddbLineUnendingTest, ::testing::ValuesIn(UnendingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CddbLineTest, AnUnreachableServerIsAFailure)
{
    // A non-numeric port fails before any connection attempt, and the rejected port is quoted in
    // the reason.
    cddb.ServerPort = QStringLiteral("abc");
    cddb.Connect();
    EXPECT_EQ(recorder.statuses.last(), SocketFailure + QStringLiteral(" \"Invalid port \"abc\"\""));
    // Listening and then closing leaves a local port with nothing behind it, so the connection is
    // refused, and the failure is awaited because it arrives later.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    cddb.ServerPort = QString::number(closed.serverPort());
    closed.close();
    cddb.Connect();
    EXPECT_TRUE(WaitFor([&] { return recorder.statuses.last().startsWith(SocketFailure); }));
    EXPECT_EQ(cddb.State(), -1);
}

} // namespace
