/*
 * Unit tests for the playlist file helpers, with no window. They cover how a save name gets its
 * extension, how both kinds of list are written and read back, and which M3U lines become entries.
 * They also check why a file is refused, how a failed or oversized write leaves the old file as it
 * was, how deleting rows moves the current index, and how the recent-lists manager orders and
 * stores names. Each test builds its files in its own TempFolder, so no state passes between
 * cases. The reader gives an empty optional for a refused file, and an optional TFileRefusal
 * receives the reason.
 */
#include "player/MRUManager.h"
#include "player/PlaylistEdits.h"
#include "player/PlaylistFile.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfolders.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"
#include "vcl/core/StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives the whole file as bytes. A file that cannot be opened gives an empty array, which the
// tests compare like any other content.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PlaylistSaveName, AddsTheFilterKindOnlyWhenTheNameHasNoPlaylistExtension)
{
    const struct {
        const char* chosen;
        int filterIndex;
        const char* saved;
    } cases[] = {
        {"/t/mylist", 1, "/t/mylist.PVL"},    {"/t/mylist.m3u", 1, "/t/mylist.m3u"},
        {"/t/MYLIST.PVL", 2, "/t/MYLIST.PVL"}, {"/t/abc", 2, "/t/abc.M3U"},
        {"/t/my.list", 1, "/t/my.list.PVL"},  {"/t/apvl", 2, "/t/apvl.M3U"},
    };
    // Filter index 1 adds .PVL and index 2 adds .M3U, but only when the name has no playlist
    // extension in either case. "/t/my.list" still gets .PVL because .list is not a playlist kind,
    // and "/t/apvl" gets .M3U because pvl without a dot is not an extension.
    for (const auto& c : cases)
        EXPECT_EQ(PlaylistSaveName(c.chosen, c.filterIndex), c.saved) << c.chosen << " " << c.filterIndex;
}

TEST(PlaylistFile, EveryLineEndsInCrLfAndBothKindsAreTheSameBytes)
{
    TempFolder temp;
    // A space, an accented letter and an ampersand show that entries are written as UTF-8 text
    // with no escaping.
    const QStringList entries{"/music/a b.mp3", QString::fromUtf8("/music/caf\u00e9 & co.ogg"), "/music/last.wma"};
    ASSERT_TRUE(WritePlaylistFile(temp.File("list.pvl"), entries));
    ASSERT_TRUE(WritePlaylistFile(temp.File("list.m3u"), entries));
    const QByteArray pvl = Bytes(temp.File("list.pvl"));
    // The é goes out as its two UTF-8 bytes and every line ends in CR LF. The M3U is then expected
    // to be the same bytes, with no header line.
    EXPECT_EQ(pvl, QByteArray("/music/a b.mp3\r\n/music/caf\xc3\xa9 & co.ogg\r\n/music/last.wma\r\n"));
    EXPECT_EQ(Bytes(temp.File("list.m3u")), pvl);
    EXPECT_EQ(ReadPlaylistFile(temp.File("list.m3u")), entries);
    EXPECT_EQ(ReadPlaylistFile(temp.File("list.pvl")), entries);
}

TEST(PlaylistFile, AForeignM3uGivesItsEntriesResolvedAgainstItsFolder)
{
    TempFolder temp;
    // Header lines, EXTINF lines, an empty line and a line of spaces give no entries. Relative
    // lines are joined to the list's folder. The last line holds a byte that is not valid UTF-8,
    // and the expected entry shows it read as é.
    const QString list = temp.Write("lists/foreign.m3u",
                                    "#EXTM3U\n#EXTINF:123,Someone - Something\nsub/one.mp3\n\n../two.ogg\n"
                                    "/abs/three.mp3\n  \n#EXTINF:1,x\nCaf\xe9.mp3\n");
    const QString folder = temp.File("lists");
    const auto entries = ReadPlaylistFile(list);
    ASSERT_TRUE(entries);
    // "../two.ogg" resolves one level above lists, to the temp root itself.
    EXPECT_EQ(*entries, QStringList({folder + "/sub/one.mp3", temp.File("two.ogg"), "/abs/three.mp3",
                                     folder + QString::fromUtf8("/Caf\u00e9.mp3")}));
}

TEST(PlaylistFile, AnM3uLineIsAPathAFileAddressOrNothing)
{
    TempFolder temp;
    const QString folder = temp.File("lists");
    const struct {
        const char* line;
        QString entry; // empty: no entry
    } cases[] = {
        {"file:///music/a%20b.mp3", "/music/a b.mp3"},
        {"file:///music/caf%C3%A9%23.mp3", QString::fromUtf8("/music/caf\u00e9#.mp3")},
        {"file://localhost/music/x.mp3", "/music/x.mp3"},
        {"FILE:///music/Upper.MP3", "/music/Upper.MP3"},
        {"file:/music/one%20slash.mp3", "/music/one slash.mp3"},
        {"file://server/share/x.mp3", ""},
        {"file:///music/a%0Ab.mp3", ""},
        {"file:///music/a%0D.mp3", ""},
        {"file:///music/a%00.mp3", ""},
        {"http://radio.example.com:8000/stream", ""},
        {"https://example.com/a.mp3", ""},
        {"rtsp://example.com/live", ""},
        {"#EXTINF:12,Someone - Something", ""},
        {"#file:///music/x.mp3", ""},
        {"sub/one.mp3", folder + "/sub/one.mp3"},
        {"../two.ogg", temp.File("two.ogg")},
        {"/abs/three.mp3", "/abs/three.mp3"},
        {"odd:name.mp3", folder + "/odd:name.mp3"},
        {"a%20b.mp3", folder + "/a%20b.mp3"},
    };
    // Each case rewrites the same case.m3u, so a run sees only its one line. file: addresses are
    // percent-decoded and kept only for the local host. A decoded line break, carriage return or
    // NUL drops the line, and other schemes are skipped. A plain line keeps its % and colon as
    // written.
    for (const auto& c : cases) {
        const QString list = temp.Write("lists/case.m3u", QByteArray("#EXTM3U\r\n") + c.line + "\r\n");
        const auto entries = ReadPlaylistFile(list);
        ASSERT_TRUE(entries) << c.line;
        // A refused file would fail the ASSERT. A line that gives nothing still yields a list,
        // only an empty one.
        EXPECT_EQ(*entries, c.entry.isEmpty() ? QStringList() : QStringList{c.entry}) << c.line;
    }
}

TEST(PlaylistFile, AFileHoldingNulBytesIsNoPlaylist)
{
    TempFolder temp;
    static const char tagged[] = "ID3\x03\0\0\0\0\x0f\x76\r\nsong.mp3\r\n";
    static const char wide[] = "\xff\xfe/\0a\0.\0m\0p\0" "3\0\r\0\n\0";
    // sizeof minus 1 drops only the literal's terminator, so the NUL bytes inside both strings
    // reach the file. Any NUL makes the whole file no list at all, rather than a list of partial
    // entries.
    EXPECT_FALSE(ReadPlaylistFile(temp.Write("song.m3u", QByteArray(tagged, sizeof tagged - 1))));
    EXPECT_FALSE(ReadPlaylistFile(temp.Write("wide.pvl", QByteArray(wide, sizeof wide - 1))));
    EXPECT_EQ(ReadPlaylistFile(temp.Write("plain.pvl", "/a.mp3\r\n")), QStringList{"/a.mp3"});
}

TEST(PlaylistFile, HashLinesOfAPvlAreEntries)
{
    TempFolder temp;
    // A PVL has no comment lines, unlike an M3U. "#odd.mp3" is a relative entry resolved against
    // the list's folder, and the # inside the first path is kept.
    const QString list = temp.Write("a.pvl", "/x/#1.mp3\r\n#odd.mp3\r\n");
    EXPECT_EQ(ReadPlaylistFile(list), QStringList({"/x/#1.mp3", temp.File("#odd.mp3")}));
}

TEST(PlaylistFile, UnreadableFilesGiveNothingAndSayWhy)
{
    using Reason = TFileRefusal::Reason;
    TempFolder temp;
    QDir().mkpath(temp.File("folder.pvl"));
    // A FIFO named as a list is one of the things the reader must refuse before it reads.
    ASSERT_EQ(mkfifo(QFile::encodeName(temp.File("fifo.pvl")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", temp.File("zero.m3u")));
    temp.Write("file", "a file where a folder is expected");
    // The length 17 counts "/a.mp3\r\n" (8), the NUL (1) and "/b.mp3\r\n" (8). Without the length,
    // the constructor would stop at the NUL.
    temp.Write("nul.pvl", QByteArray("/a.mp3\r\n\0/b.mp3\r\n", 17));
    const struct {
        const char* name;
        Reason why;
        const char* systemReason;
    } cases[] = {
        {"missing.pvl", Reason::Missing, "No such file or directory"},
        {"folder.pvl", Reason::NotRegular, ""},
        {"fifo.pvl", Reason::NotRegular, ""},
        {"zero.m3u", Reason::NotRegular, ""},
        {"file/list.pvl", Reason::System, "Not a directory"},
        {"nul.pvl", Reason::NotText, ""},
    };
    // SystemReason carries the operating system's text only for Missing and System. The other
    // reasons leave it empty.
    for (const auto& c : cases) {
        TFileRefusal refusal;
        EXPECT_FALSE(ReadPlaylistFile(temp.File(c.name), &refusal)) << c.name;
        EXPECT_EQ(refusal.Why, c.why) << c.name;
        EXPECT_EQ(refusal.SystemReason, c.systemReason) << c.name;
    }
}

TEST(PlaylistFile, AFailedWriteIsReportedAndLeavesThePreviousFileWhole)
{
    TempFolder temp;
    const QString path = temp.File("Playlist.pvl");
    ASSERT_TRUE(WritePlaylistFile(path, {"/old/one.mp3"}));
    const QByteArray before = Bytes(path);
    QStringList many;
    // 2000 lines of about 53 bytes each make roughly 100 KB. That is far over the 4096-byte limit
    // set below, so the write must fail partway through.
    for (int i = 0; i < 2000; ++i)
        many.append(QStringLiteral("/a/rather/long/folder/name/for/the/song/number/%1.mp3").arg(i));
    TFileRefusal refusal;
    {
        // The braces end the limit's scope before the file is read back and compared.
        FileSizeLimit full(4096);
        EXPECT_FALSE(WritePlaylistFile(path, many, &refusal));
    }
    EXPECT_EQ(refusal.Why, TFileRefusal::Reason::System);
    EXPECT_FALSE(refusal.SystemReason.isEmpty());
    // The bytes match those from before the failed save, so the earlier list was not replaced.
    EXPECT_EQ(Bytes(path), before);
}

// A list is written only as long as the reader takes it back: at the bound it is, a byte over
// it the file stays as it was.
TEST(PlaylistFile, TheWriterKeepsToTheReadersBound)
{
    TempFolder temp;
    const QString path = temp.File("Playlist.pvl");
    ASSERT_TRUE(WritePlaylistFile(path, {"/old/one.mp3"}));
    const QByteArray before = Bytes(path);
    // Lines of 1 KiB with their CR LF, as many as the bound holds.
    const QString entry = "/" + QString(1021, u'a');
    QStringList entries;
    // Each entry is 1022 characters plus CR LF, which is 1024 bytes. The loop appends entries
    // until the running total reaches kMaxPlaylistBytes, which the later size check expects to be
    // met exactly.
    for (qint64 size = 0; size < kMaxPlaylistBytes; size += entry.size() + 2)
        entries.append(entry);
    // Replacing the final a with é keeps the character count but adds one byte. That puts the file
    // exactly one byte over the bound.
    entries.last() = "/" + QString(1020, u'a') + QString::fromUtf8("é");

    TFileRefusal refusal;
    EXPECT_FALSE(WritePlaylistFile(path, entries, &refusal)) << "é is two bytes in UTF-8";
    EXPECT_EQ(refusal.Why, TFileRefusal::Reason::TooLarge);
    EXPECT_EQ(refusal.MaxBytes, kMaxPlaylistBytes);
    EXPECT_EQ(Bytes(path), before);

    entries.last() = entry;
    ASSERT_TRUE(WritePlaylistFile(path, entries));
    // At exactly the bound, the write succeeds and the reader takes back every line.
    EXPECT_EQ(QFileInfo(path).size(), kMaxPlaylistBytes);
    const std::optional<QStringList> read = ReadPlaylistFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), entries.size());
}

TEST(PlaylistFile, PathsWithLineBreaksCannotBeStored)
{
    EXPECT_TRUE(IsStorablePath("/a/b c.mp3"));
    EXPECT_FALSE(IsStorablePath("/a/b\nc.mp3"));
    EXPECT_FALSE(IsStorablePath("/a/b\rc.mp3"));
    EXPECT_TRUE(IsPlaylistFileName("/x/LIST.PVL"));
    EXPECT_TRUE(IsPlaylistFileName("/x/list.m3u"));
    EXPECT_FALSE(IsPlaylistFileName("/x/list.mp3"));
}

TEST(DeleteEntries, KeepsTheCurrentEntryWhereItCan)
{
    const struct {
        QList<int> rows;
        int current;
        QStringList left;
        int currentAfter;
    } cases[] = {
        {{1, 3}, 4, {"0", "2", "4"}, 2},  // moved down by the two before it
        {{3, 1}, 2, {"0", "2", "4"}, 1},  // any order
        {{1, 3}, 0, {"0", "2", "4"}, 0},  // nothing before it
        {{2}, 2, {"0", "1", "3", "4"}, 2}, // gone: the next one takes its place
        {{4}, 4, {"0", "1", "2", "3"}, 0}, // gone at the end: wraps to 0
        {{0, 1, 2, 3, 4}, 3, {}, 0},
        {{}, 3, {"0", "1", "2", "3", "4"}, 3},
    };
    // Rows may come in any order. The current index moves down by the number of deleted rows
    // before it. It stays put when its own row goes and the next row slides in. It wraps to 0 when
    // the last row goes or nothing is left. For example, rows {1, 3} with current 4 give 4 - 2 =
    // 2.
    for (const auto& c : cases) {
        TStringList playlist;
        playlist.AddStrings(QStringList{"0", "1", "2", "3", "4"});
        int current = c.current;
        // current is passed by reference and rewritten in place.
        DeleteEntries(playlist, c.rows, current);
        EXPECT_EQ(playlist.ToStringList(), c.left);
        EXPECT_EQ(current, c.currentAfter) << "current " << c.current;
    }
}

TEST(MRUManager, KeepsTenNamesLatestFirstInItsSection)
{
    TempFolder temp;
    // The folder overrides put the program folder and shared data root inside the temp folder
    // while the store below is used.
    ScopedFolderOverrides overrides{{.appDir = temp.File("Pollwick"),
                                     .programName = QStringLiteral("Pollwick"),
                                     .commonAppDataRoot = temp.File("varlib")}};
    QDir().mkpath(temp.File("Pollwick"));
    TConfigurazione store(temp.File("store/"), QStringLiteral("Grelvant\\Pollwick"), 1);
    TMRUManager recent;
    recent.SetStore(&store, QStringLiteral("FormPollwick"));
    // Twelve names go over the capacity, so the oldest, 0 and 1, drop out. Adding 5 again moves it
    // to the front without a second copy, which leaves 5, 11, 10, ..., 6, 4, 3, 2.
    for (int i = 0; i < 12; ++i)
        recent.Add(QStringLiteral("/lists/%1.pvl").arg(i));
    recent.Add(QStringLiteral("/lists/5.pvl"));
    ASSERT_EQ(recent.Strings().size(), TMRUManager::Capacity);
    EXPECT_EQ(recent.Strings().first(), "/lists/5.pvl");
    EXPECT_EQ(recent.Strings().value(1), "/lists/11.pvl");
    EXPECT_EQ(recent.Strings().count("/lists/5.pvl"), 1);
    EXPECT_FALSE(recent.Strings().contains("/lists/1.pvl"));

    // A second manager on the same store and section reads back the same order. This shows the
    // names reached the store through Add alone.
    TMRUManager reread;
    reread.SetStore(&store, QStringLiteral("FormPollwick"));
    reread.Load();
    EXPECT_EQ(reread.Strings(), recent.Strings());
}

} // namespace
