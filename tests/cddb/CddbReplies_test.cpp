/*
 * Tests how TCddb parses CDDB server replies, feeding one line at a time the way a server delivers
 * them. Each parser returns a set of TParseResult flags, reports a status text to the recorder,
 * and updates State() and LoggedIn(). Multi-line replies, such as match lists, database entries
 * and site lists, are fed line by line up to the closing ".". A line with no leading reply code
 * makes the parser throw Exception. Most cases come from tables that give the line, the expected
 * status text and the expected state.
 */
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "vcl/core/Exception.h"

#include <gtest/gtest.h>

namespace {

using enum TParseResult;

class CddbRepliesTest : public ::testing::Test {
protected:
    void SetUp() override { recorder.attach(cddb); }
    TCddb cddb;
    CddbRecorder recorder;
};

struct GenericCase {
    const char* line;
    const char* text;
    TParseResults results;
    int state; // after starting from 2
};

TEST_F(CddbRepliesTest, GenericReplies)
{
    // 530 and 230 both log out, which sets state -1. An unknown 6xx code gives only the suffix of
    // the status, with an empty description before the comma.
    const GenericCase cases[] = {
        {"402 oops", "Server error", {CantPerform, Ready}, 2},
        {"408 x", "CGI environment error", {CantPerform, Ready}, 2},
        {"500 bad", "Command syntax error, command unknown, command unimplemented", {SyntaxError, Ready}, 2},
        {"530 bye", "Server error, server timeout", {SyntaxError, Ready}, -1},
        {"230 bye", "Command OK, connection will close", {OK, ConnectionCloses}, -1},
        {"210 list", "Command OK, more server-to-client output follows", {OK, MoreInputStoC}, 2},
        {"211 list", "Command OK", {OK}, 2},
        {"320 more", "Command OK so far, more client-to-server input follows", {OKSoFar, MoreInputCtoS}, 2},
        {"100 info", "Informative message, ready for further commands", {InformativeMessage, Ready}, 2},
        {"600 odd", ", ready for further commands", {Ready}, 2},
    };
    for (const GenericCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Resets the component to state 2 and logged in before each case, so no case depends on
        // the one before it.
        cddb.ParseHello(QStringLiteral("200 hi")); // state 2, logged in
        recorder.statuses.clear();
        EXPECT_EQ(cddb.Parse(QString::fromLatin1(c.line)), c.results);
        EXPECT_EQ(recorder.statuses, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(cddb.State(), c.state);
        EXPECT_EQ(cddb.LoggedIn(), c.state != -1);
    }
}

TEST_F(CddbRepliesTest, ALineWithoutANumberRaises)
{
    // The lines tried are empty, too short, markup, and a code with a letter inside it.
    for (const char* line : {"", "ab", "<html>", "2x0 what"})
        EXPECT_THROW(cddb.Parse(QString::fromLatin1(line)), Exception) << line;
}

struct HandshakeCase {
    // A member-function pointer lets one table cover the banner, hello and proto parsers.
    TParseResults (TCddb::*parser)(const QString&);
    const char* line;
    const char* text;
    int state;
    bool loggedIn;
};

TEST_F(CddbRepliesTest, BannerHelloAndProtoReplies)
{
    // Banner replies 200 and 201 set states 18 and 17 without logging in. Proto 501 sets state 0,
    // and 502 reports the level as already set.
    const HandshakeCase cases[] = {
        {&TCddb::ParseSignOnBanner, "200 ok", "OK, read/write allowed", 18, false},
        {&TCddb::ParseSignOnBanner, "201 ok", "OK, read only", 17, false},
        {&TCddb::ParseSignOnBanner, "433 full", "No connections allowed: X users allowed, Y currently active", -1, false},
        {&TCddb::ParseHello, "200 hi", "Handshake successful", 2, true},
        {&TCddb::ParseHello, "402 again", "Already shook hands", 2, true},
        {&TCddb::ParseHello, "431 no", "Handshake not successful, closing connection", -1, false},
        {&TCddb::ParseProto, "201 ok", "OK, protocol level now: 5", 10, false},
        {&TCddb::ParseProto, "501 no", "Illegal protocol level", 0, false},
        {&TCddb::ParseProto, "502 same", "Protocol level already 5", 10, false},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.line);
        recorder.statuses.clear();
        (cddb.*c.parser)(QString::fromLatin1(c.line));
        EXPECT_EQ(recorder.statuses, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(cddb.State(), c.state);
        EXPECT_EQ(cddb.LoggedIn(), c.loggedIn);
    }
}

TEST_F(CddbRepliesTest, ExactMatchIsAppliedFromTheFirstEntry)
{
    int calls = 0;
    // Setting rightOne to 5 has no effect. An exact match always uses entry 0, even though OnMatch
    // is still called once.
    cddb.OnMatch = [&](QObject*, const TMatchArray&, int& rightOne) { ++calls; rightOne = 5; };
    EXPECT_EQ(cddb.ParseQuery(QStringLiteral("200 rock 0c01a302 Artist / Title")), (TParseResults{OK, Ready}));
    EXPECT_EQ(calls, 1);
    // The stored match drops the 200 code and keeps the rest of the line.
    EXPECT_EQ(cddb.Matches()[0], QStringLiteral("rock 0c01a302 Artist / Title"));
    EXPECT_EQ(cddb.GetCDInfo().Category, QStringLiteral("rock"));
    EXPECT_EQ(cddb.GetCDInfo().DiscId, QStringLiteral("0c01a302"));
    EXPECT_EQ(cddb.State(), 3);
    EXPECT_EQ(recorder.statuses, (QStringList{"Found exact match", "QueryLine Parsed"}));
}

TEST_F(CddbRepliesTest, MatchListAsksTheHost)
{
    // 1 picks the second listed disc. -1 picks nothing, 150 is out of range, and 2 points at an
    // empty slot because only two discs are listed.
    for (const int choice : {1, -1, 150, 2}) {
        SCOPED_TRACE(choice);
        int calls = 0;
        // Cleared on each pass so the failure cases can show Category was not set.
        cddb.GetCDInfo() = TCDInfo{};
        cddb.OnMatch = [&](QObject* sender, const TMatchArray& matches, int& rightOne) {
            ++calls;
            EXPECT_EQ(sender, &cddb);
            // OnMatch starts with rightOne at 0, and the list ends with an empty slot.
            EXPECT_EQ(rightOne, 0);
            EXPECT_EQ(matches[1], QStringLiteral("jazz 0000abcd Second / Disc"));
            EXPECT_EQ(matches[2], QString());
            rightOne = choice;
        };
        cddb.ParseQuery(QStringLiteral("211 close matches, list follows"));
        cddb.ParseQuery(QStringLiteral("rock 12345678 First / Disc"));
        // Leading spaces and the trailing CR are trimmed before the match is stored.
        cddb.ParseQuery(QStringLiteral("  jazz 0000abcd Second / Disc \r"));
        // OnMatch waits for the closing "." rather than being called for each line.
        EXPECT_EQ(calls, 0);
        cddb.ParseQuery(QStringLiteral("."));
        EXPECT_EQ(calls, 1);
        if (choice == 1) {
            EXPECT_EQ(cddb.State(), 3);
            EXPECT_EQ(cddb.GetCDInfo().Category, QStringLiteral("jazz"));
            EXPECT_EQ(cddb.GetCDInfo().DiscId, QStringLiteral("0000abcd"));
        } else {
            // No choice, or an entry that is not there: the query failed.
            EXPECT_EQ(cddb.State(), 5);
            EXPECT_EQ(cddb.GetCDInfo().Category, QString());
        }
    }
    EXPECT_TRUE(recorder.saw(QStringLiteral("Found inexact matches")));
    EXPECT_TRUE(recorder.saw(QStringLiteral("Received matches")));
}

TEST_F(CddbRepliesTest, QueryFailuresAndAReadAfterThem)
{
    cddb.ServerType = TServerType::HTTP;
    cddb.ParseHello(QStringLiteral("200 hi"));
    // 202 leaves state 5, and a read over HTTP from that state is refused with -1.
    cddb.ParseQuery(QStringLiteral("202 No match for disc ID 0c01a302."));
    EXPECT_EQ(cddb.State(), 5);
    EXPECT_TRUE(recorder.saw(QStringLiteral("No match found")));
    EXPECT_EQ(cddb.http_read(), -1);
    EXPECT_EQ(recorder.statuses.last(), QStringLiteral("Can't perform a CDDB READ without a successful CDDB QUERY!"));

    // 409 logs the component out.
    cddb.ParseQuery(QStringLiteral("409 No handshake"));
    EXPECT_FALSE(cddb.LoggedIn());
    cddb.ParseQuery(QStringLiteral("403 corrupt"));
    EXPECT_TRUE(recorder.saw(QStringLiteral("Database entry is corrupt")));
}

TEST_F(CddbRepliesTest, ReadStoresEntryLinesAndEndsOnOthers)
{
    cddb.ParseRead(QStringLiteral("210 rock 0c01a302 CD database entry follows"));
    // Trailing space and tab are trimmed, and lines are stored in arrival order starting at slot
    // 0.
    cddb.ParseRead(QStringLiteral("DTITLE=A / B \t"));
    cddb.ParseRead(QStringLiteral("# xmcd"));
    EXPECT_EQ(cddb.GetEntryLine(0), QStringLiteral("DTITLE=A / B"));
    EXPECT_EQ(cddb.GetEntryLine(1), QStringLiteral("# xmcd"));
    cddb.ParseRead(QStringLiteral("."));
    EXPECT_EQ(cddb.State(), 12);
    EXPECT_TRUE(recorder.saw(QStringLiteral("Entry read")));

    // Any other line ends the read, and one without a code cannot be understood.
    EXPECT_THROW(cddb.ParseRead(QStringLiteral("Xtra=1")), Exception);
    EXPECT_EQ(cddb.State(), 13);

    for (const auto& [line, text] : {std::pair{"401 none", "Specified CDDB entry not found"},
                                     std::pair{"402 down", "Server error"},
                                     std::pair{"403 bad", "Database entry is corrupt"},
                                     std::pair{"409 who", "No handshake"}}) {
        // Each error code comes after a fresh 210, sets state 13, and reports its text just before
        // "ReadLine Parsed".
        cddb.ParseRead(QStringLiteral("210 again"));
        cddb.ParseRead(QString::fromLatin1(line));
        EXPECT_EQ(cddb.State(), 13);
        EXPECT_EQ(recorder.statuses.at(recorder.statuses.size() - 2), QString::fromLatin1(text));
    }
    EXPECT_EQ(recorder.statuses.last(), QStringLiteral("ReadLine Parsed"));
}

TEST_F(CddbRepliesTest, SitesFillTheServerList)
{
    cddb.ServerType = TServerType::HTTP;
    // The fields of a site line depend on ServerType at the time the line is parsed. An HTTP line
    // has a path after the port, and a CDDBP line does not, so its AdditionalAddr is "-".
    cddb.ParseSites(QStringLiteral("210 OK, site information follows"));
    cddb.ParseSites(QStringLiteral("cddb.example.org http 80 /~cddb/cddb.cgi N037.23 W122.01 Random site, CA"));
    cddb.ServerType = TServerType::CDDBP;
    cddb.ParseSites(QStringLiteral("line.example.org cddbp 8880 N000.00 W000.00 Line server"));
    cddb.ParseSites(QStringLiteral("."));
    EXPECT_EQ(cddb.State(), 8);
    EXPECT_TRUE(recorder.saw(QStringLiteral("Got sites")));

    const TServer& web = cddb.GetServerByIndex(0);
    EXPECT_EQ(web.Addr, QStringLiteral("cddb.example.org"));
    EXPECT_EQ(web.Type, TServerType::HTTP);
    EXPECT_EQ(web.Port, 80);
    EXPECT_EQ(web.AdditionalAddr, QStringLiteral("/~cddb/cddb.cgi"));
    EXPECT_EQ(web.Location.Latitude, QStringLiteral("N037.23"));
    EXPECT_EQ(web.Location.Longitude, QStringLiteral("W122.01"));
    // The description is the rest of the line, spaces and commas included.
    EXPECT_EQ(web.Location.Description, QStringLiteral("Random site, CA"));
    const TServer& line = cddb.GetServerByIndex(1);
    EXPECT_EQ(line.Type, TServerType::CDDBP);
    EXPECT_EQ(line.Port, 8880);
    EXPECT_EQ(line.AdditionalAddr, QStringLiteral("-"));
    EXPECT_EQ(line.Location.Description, QStringLiteral("Line server"));
    EXPECT_TRUE(cddb.GetServerByIndex(2).Addr.isEmpty());

    // A port that is not a number throws and adds no server.
    EXPECT_THROW(cddb.ParseSites(QStringLiteral("bad.example.org http eighty")), Exception);
    EXPECT_TRUE(cddb.GetServerByIndex(2).Addr.isEmpty());
    // 401 sets state 19.
    cddb.ParseSites(QStringLiteral("401 No site information available."));
    EXPECT_EQ(cddb.State(), 19);
}

} // namespace
