/*
 * Tests the local CD database path of TCddb, which loads a library named LocalCDDB.so from the
 * program folder and hands it the storing, reading, matching, entry forming and entry parsing.
 * Each test gets its own temporary program folder, which the folder overrides turn into the app
 * dir. The built library is copied into it, and the database is the relative path "db" inside it.
 * Results are checked against libcddb's own cache reader and a line-protocol test server, so files
 * written by either side must read back on the other. The CddbRecorder attached in SetUp collects
 * every status text the component reports.
 */
#include "Support/core/Supportfolders.h"
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/DiscIdOracle.h"
#include "cddb/LibCDInfo.h"
#include "support/cddb/CddbTestServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The libcddb helpers take the disc in this form; the lookup test shows libcddb filing its entry
// for it under disc id 0c01a302, the id DiscToStore uses.
const FrameToc TwoTrackFrames = {{150, 14270}, 31580};

// Each text here has to survive the library and libcddb unchanged: a non-ASCII é in the title, CR
// LF inside the extended disc data, and a tab in track title 0. ExtT is set only for track 1, so
// an empty ExtT[0] must come back empty too. Category is left empty, and storing then files the
// disc under "misc".
TCDInfo DiscToStore()
{
    TCDInfo disc;
    disc.TOC = TwoTracks;
    disc.DiscId = QStringLiteral("0c01a302");
    disc.Artist = QStringLiteral("Some Artist");
    disc.Title = QStringLiteral("Caf\u00e9 Songs");
    disc.Year = QStringLiteral("2001");
    disc.Genre = QStringLiteral("Art Rock");
    disc.ExtD = QStringLiteral("Line one\r\nline two");
    disc.TTitle[0] = QStringLiteral("One\tTab");
    disc.TTitle[1] = QStringLiteral("Two");
    disc.ExtT[1] = QStringLiteral("Bonus");
    return disc;
}

// A program folder of its own holding LocalCDDB.so; the database is "db" inside it.
class CddbLocalTest : public ::testing::Test {
protected:
    // The library has to be in the folder before any call, because the component looks for
    // LocalCDDB.so there. The recorder is attached last, so it hears only what the tests do.
    void SetUp() override
    {
        ASSERT_TRUE(programFolder.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(LOCAL_CDDB_LIBRARY), programFolder.filePath("LocalCDDB.so")));
        cddb.LocalCDDBPath = QStringLiteral("db");
        recorder.attach(cddb);
    }
    QString Database() const { return programFolder.filePath("db"); }
    QString Entry(const QString& category, const QString& discId) const
    {
        return Database() + QLatin1Char('/') + category + QLatin1Char('/') + discId;
    }

    QTemporaryDir programFolder;
    // Declared after programFolder, so the folder exists before its path is taken. Members are
    // destroyed in reverse order, so the override ends before the folder is removed.
    ScopedFolderOverrides overrides{{.appDir = programFolder.path()}};
    TCddb cddb;
    CddbRecorder recorder;
};

// Three bad libraries: an absolute path that does not exist, the test library without the match
// finder, and a relative name that is absent from the program folder. Each of the five calls fails
// and reports the same text once, which makes five statuses per pass.
TEST_F(CddbLocalTest, AMissingOrInvalidLibraryChangesNothing)
{
    for (const char* library : {"/nonexistent/LocalCDDB.so", LOCAL_CDDB_WITHOUT_FIND_MATCHES, "LocalCDDB.so.missing"}) {
        SCOPED_TRACE(library);
        cddb.LocalCDDBDLLPath = QString::fromLatin1(library);
        cddb.SetCDInfo(DiscToStore());
        cddb.GetCDInfo().Revision = 5;
        recorder.statuses.clear();
        EXPECT_EQ(cddb.SaveInfoToLocalCDDB(), -1);
        EXPECT_EQ(cddb.ReadInfoFromLocalCDDB(), -1);
        EXPECT_EQ(cddb.FormEntry(), -1);
        EXPECT_EQ(cddb.ParseEntry(), -1);
        TMatches matches;
        // A stale slot is planted so the test can show it gets emptied even though the library
        // never loaded.
        matches[0] = {"old", "old"};
        EXPECT_EQ(cddb.FindMatchesFromLocalCDDB(matches)[0].Category, QString());
        EXPECT_EQ(recorder.statuses, QStringList(5, QStringLiteral("LocalCDDB.so not found or invalid")));
        // Revision and Category are untouched, so a failed load does not write into the disc info.
        EXPECT_EQ(cddb.GetCDInfo().Revision, 5);
        EXPECT_EQ(cddb.GetCDInfo().Category, QString());
    }
    EXPECT_FALSE(QFileInfo::exists(Database()));
}

TEST_F(CddbLocalTest, AStoredDiscIsWhatLibcddbReadsFromItsCache)
{
    cddb.SetCDInfo(DiscToStore());
    EXPECT_EQ(cddb.SaveInfoToLocalCDDB(), 0);
    // Saving a disc with no category files it under "misc" and sets revision 1 in the component's
    // own info, not only in the file.
    EXPECT_EQ(cddb.GetCDInfo().Category, QStringLiteral("misc"));
    EXPECT_EQ(cddb.GetCDInfo().Revision, 1);
    ASSERT_TRUE(QFileInfo::exists(Entry("misc", "0c01a302")));
    // Relative paths are the program folder's, never the working directory's.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("db")));

    // libcddb looks for the file by category and disc id under Database(), which is the same
    // folder/category/discid layout that Entry() builds.
    const std::optional<TCDInfo> cached = LibCddbCacheRead(TwoTrackFrames, QStringLiteral("misc"), Database());
    ASSERT_TRUE(cached.has_value());
    ExpectSameDisc(cddb.GetCDInfo(), *cached);

    // And ours reads it back whole.
    cddb.SetCDInfo(TCDInfo{});
    cddb.GetCDInfo().DiscId = QStringLiteral("0c01a302");
    cddb.GetCDInfo().TOC = TwoTracks;
    EXPECT_EQ(cddb.ReadInfoFromLocalCDDB(), 0);
    const TCDInfo back = cddb.GetCDInfo();
    const TCDInfo stored = DiscToStore();
    EXPECT_EQ(back.Title, stored.Title);
    EXPECT_EQ(back.ExtD, stored.ExtD);
    EXPECT_EQ(back.TTitle, stored.TTitle);
    EXPECT_EQ(back.ExtT, stored.ExtT);
    EXPECT_EQ(back.Category, QStringLiteral("misc"));
    EXPECT_EQ(back.Revision, 1);
    // Reading also fills the entry lines, starting with the xmcd header.
    EXPECT_EQ(cddb.GetEntryLine(0), QStringLiteral("# xmcd"));
}

TEST_F(CddbLocalTest, ADiscLibcddbCachedIsFoundAndRead)
{
    // The server speaks the line protocol and holds FirstDisc. LibCddbLineLookup lets libcddb
    // fetch that entry and write it into its cache under Database(), in category "rock".
    CddbTestServer server;
    server.setLineProtocol(true);
    ASSERT_TRUE(server.start());
    server.addEntry(FirstDisc());
    const std::optional<TCDInfo> looked = LibCddbLineLookup(TwoTrackFrames, server, Database());
    ASSERT_TRUE(looked.has_value());
    ASSERT_TRUE(QFileInfo::exists(Entry("rock", "0c01a302")));

    cddb.GetCDInfo().DiscId = QStringLiteral("0c01a302");
    TMatches matches;
    // Only DiscId is set before the search. Slots after the last match found are left empty.
    cddb.FindMatchesFromLocalCDDB(matches);
    EXPECT_EQ(matches[0].Category, QStringLiteral("rock"));
    EXPECT_EQ(matches[0].DiscId, QStringLiteral("0c01a302"));
    EXPECT_EQ(matches[1].Category, QString());
    EXPECT_EQ(recorder.statuses.last(), QStringLiteral("Match(es) found from local CD database"));

    EXPECT_EQ(cddb.ReadInfoFromLocalCDDB(), 0);
    ExpectSameDisc(cddb.GetCDInfo(), *looked);
}

// Each case has a category or disc id that would climb out of its folder or nest a new one. Saving
// refuses with -1, and the program folder afterwards holds only the library, so not even "db" was
// created.
TEST_F(CddbLocalTest, NamesThatAreNotPlainPathPartsWriteNothing)
{
    const struct {
        const char* category;
        const char* discId;
    } cases[] = {{"../x", "0c01a302"}, {"rock", "0c01a30/"}, {"rock", ".."}, {"a/b", "0c01a302"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        TCDInfo disc = DiscToStore();
        disc.Category = QString::fromLatin1(c.category);
        disc.DiscId = QString::fromLatin1(c.discId);
        cddb.SetCDInfo(disc);
        EXPECT_EQ(cddb.SaveInfoToLocalCDDB(), -1);
        EXPECT_EQ(recorder.statuses.last(), QStringLiteral("Invalid arguments"));
    }
    EXPECT_EQ(QDir(programFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"LocalCDDB.so"});
    // Reading with an id that climbs out of the category folder is refused as well.
    cddb.GetCDInfo().DiscId = QStringLiteral("../db");
    EXPECT_EQ(cddb.ReadInfoFromLocalCDDB(), -1);
}

TEST_F(CddbLocalTest, StoredDiscsAreMatchesInEveryCategory)
{
    // The same disc is saved under three categories, so each category folder holds one file.
    for (const char* category : {"rock", "jazz", "a-category-name-longer-than-a-match"}) {
        TCDInfo disc = DiscToStore();
        disc.Category = QString::fromLatin1(category);
        cddb.SetCDInfo(disc);
        ASSERT_EQ(cddb.SaveInfoToLocalCDDB(), 0);
    }
    TMatches matches;
    cddb.FindMatchesFromLocalCDDB(matches);
    // In name order; a match holds at most 31 bytes.
    EXPECT_EQ(matches[0].Category, QStringLiteral("a-category-name-longer-than-a-m"));
    EXPECT_EQ(matches[0].DiscId, QString());
    EXPECT_EQ(matches[1].Category + ' ' + matches[1].DiscId, QStringLiteral("jazz 0c01a302"));
    EXPECT_EQ(matches[2].Category + ' ' + matches[2].DiscId, QStringLiteral("rock 0c01a302"));
    EXPECT_EQ(matches[3].Category, QString());

    // An id with no file anywhere empties the first slot and reports that nothing was found.
    cddb.GetCDInfo().DiscId = QStringLiteral("ffffffff");
    cddb.FindMatchesFromLocalCDDB(matches);
    EXPECT_EQ(matches[0].Category, QString());
    EXPECT_EQ(recorder.statuses.last(), QStringLiteral("No match(es) found from local CD database"));
}

TEST_F(CddbLocalTest, ACorruptFileIsReportedAndChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(Database() + "/rock"));
    // Three kinds of content: a TTITLE line without a track number, a few raw bytes, and an empty
    // file. Each must return -4.
    for (const QByteArray& content : {QByteArray("# xmcd\nTTITLE=no number\n"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0", 9),
                                      QByteArray()}) {
        QFile file(Entry("rock", "0c01a302"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        cddb.SetCDInfo(DiscToStore());
        EXPECT_EQ(cddb.ReadInfoFromLocalCDDB(), -4);
        EXPECT_EQ(recorder.statuses.last(), QStringLiteral("The file is corrupt"));
        // Artist still holds the value from DiscToStore, so a corrupt file leaves the disc info as
        // it was.
        EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("Some Artist"));
    }
    cddb.GetCDInfo().DiscId = QStringLiteral("12345678");
    // When no file exists for the id, the result is -2, which is kept apart from -4 for a corrupt
    // file.
    EXPECT_EQ(cddb.ReadInfoFromLocalCDDB(), -2);
    EXPECT_EQ(recorder.statuses.last(), QStringLiteral("Couldn't find the file"));
}

TEST_F(CddbLocalTest, EntriesGoThroughTheLibrary)
{
    // value(i) gives an empty string past the end of FirstDisc's lines, so all 23 slots are
    // overwritten.
    for (int i = 0; i < 23; ++i)
        cddb.SetEntryLine(i, FirstDisc().lines.value(i));
    cddb.GetCDInfo().Category = QStringLiteral("jazz");
    EXPECT_EQ(cddb.ParseEntry(), 0);
    EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("The Long Named Artist"));
    EXPECT_EQ(cddb.GetCDInfo().TTitle[0], QStringLiteral("Opening\tTheme"));
    // ParseEntry keeps the category that was set before the call.
    EXPECT_EQ(cddb.GetCDInfo().Category, QStringLiteral("jazz"));

    cddb.SetEntryLine(3, QStringLiteral("TTITLE=no number"));
    EXPECT_EQ(cddb.ParseEntry(), -4);
    // first() picks the earliest status that begins with "The entry".
    EXPECT_EQ(recorder.first(QStringLiteral("The entry")), QStringLiteral("The entry is corrupt"));

    cddb.SetCDInfo(DiscToStore());
    EXPECT_EQ(cddb.FormEntry(), 0);
    EXPECT_EQ(cddb.GetEntryLine(0), QStringLiteral("# xmcd"));
    EXPECT_TRUE(cddb.GetEntryLine(12).startsWith(QStringLiteral("DTITLE=Some Artist / Caf\u00e9 Songs")));

    // A library whose entry needs 10,000 bytes is offered three buffers.
    cddb.LocalCDDBDLLPath = QStringLiteral(LOCAL_CDDB_NEEDING_10000);
    EXPECT_EQ(cddb.FormEntry(), 0);
    EXPECT_EQ(cddb.GetEntryLine(0), QStringLiteral("4096"));
    EXPECT_EQ(cddb.GetEntryLine(1), QStringLiteral("8192"));
    EXPECT_EQ(cddb.GetEntryLine(2), QStringLiteral("16384"));
    EXPECT_EQ(cddb.GetEntryLine(3), QString());
}

// Each text buffer holds 511 bytes. Title's 511 a's fit exactly, and track 99's 600 b's are cut to
// 511. Artist's 300 é take 600 bytes in UTF-8. The first 511 bytes would end halfway through an é,
// so the cut steps back to 510 bytes, which is 255 characters.
TEST(LibCDInfoTest, TextsAreCutToTheirBuffersAtACharacterBoundary)
{
    TCDInfo disc;
    disc.Artist = QString(300, u'\u00e9'); // 600 bytes
    disc.Title = QString(511, u'a');
    disc.TTitle[99] = QString(600, u'b');
    LibCDInfoRecord record;
    CopyInfoToLib(disc, *record.get());
    const TCDInfo back = CopyInfoFromLib(*record.get());
    EXPECT_EQ(back.Artist, QString(255, u'\u00e9'));
    EXPECT_EQ(back.Title, disc.Title);
    EXPECT_EQ(back.TTitle[99], QString(511, u'b'));
    // After Reset the record holds empty texts again.
    record.Reset();
    EXPECT_EQ(CopyInfoFromLib(*record.get()).Artist, QString());
}

} // namespace
