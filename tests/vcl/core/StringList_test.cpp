/*
 * Tests TStringList on comma text, name=value entries, change notices, owned objects, lookup and
 * bounds, and loading and saving files. Tables of texts check how comma text is split. Two
 * subclasses count which Changed overload the list calls for each edit. The file tests read the
 * bytes on disk back, and the failed save caps file size with FileSizeLimit so that the save fails
 * part way.
 */
#include "vcl/core/Exception.h"
#include "vcl/core/StringList.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct CommaReadCase {
    const char* text;
    std::vector<QString> items;
};

class CommaTextRead : public ::testing::TestWithParam<CommaReadCase> {};

TEST_P(CommaTextRead, SplitsLikeTheComponentLibrary)
{
    TStringList list;
    list.SetCommaText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(list.ToStringList(), QStringList(GetParam().items.begin(), GetParam().items.end()));
}

// Blanks and commas both end an item. A comma followed only by blanks adds no empty item, while
// one at the very end does. A quoted item ends at its closing quote, so a quoted a followed by b
// gives two items, and an unterminated quote runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaTextRead,
    ::testing::Values(CommaReadCase{"", {}}, CommaReadCase{"a,b,c", {"a", "b", "c"}},
                      CommaReadCase{"a b\tc", {"a", "b", "c"}},            // blanks separate too
                      CommaReadCase{"  a , b  ", {"a", "b"}},               // blanks around are dropped
                      CommaReadCase{"\"a b\",\"c,d\"", {"a b", "c,d"}},     // quotes hold either
                      CommaReadCase{"\"say \"\"hi\"\"\"", {"say \"hi\""}},  // "" inside is one quote
                      CommaReadCase{"a,", {"a", ""}},                       // trailing comma: empty item
                      CommaReadCase{"a, ", {"a"}},                          // ... unless blanks follow
                      CommaReadCase{",a", {"", "a"}}, CommaReadCase{"a,,b", {"a", "", "b"}},
                      CommaReadCase{"\"\"", {""}}, CommaReadCase{"\"unterminated", {"unterminated"}},
                      CommaReadCase{"\"a\"b", {"a", "b"}}, CommaReadCase{"è,§", {"è", "§"}}));

TEST(CommaTextWrite, QuotesOnlyWhatNeedsIt)
{
    TStringList list;
    list.AddStrings(QStringList{"plain", "two words", "a,b", "say \"hi\"", "", "x"});
    // Blanks, commas and quotes force quoting, with inner quotes doubled; the empty item between
    // two commas needs none.
    EXPECT_EQ(list.CommaText(), QStringLiteral("plain,\"two words\",\"a,b\",\"say \"\"hi\"\"\",,x"));

    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(back.ToStringList(), list.ToStringList());
}

TEST(CommaTextWrite, SingleEmptyItemRoundTrips)
{
    TStringList list;
    list.Add(QString());
    // An empty text reads back as no items at all, so a single empty item is written as two quotes
    // in order to come back as one.
    EXPECT_EQ(list.CommaText(), QStringLiteral("\"\""));
    TStringList back;
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(back.Count(), 1);
}

TEST(NameValue, NamesAreMatchedWithoutRegardToCaseUpToTheFirstEquals)
{
    TStringList list;
    // Two entries share one name in different case, and the first entry's value holds an equals
    // sign of its own.
    list.AddStrings(QStringList{"TRACKTITLE=One=Two", "no equals here", "CdArtist=Band", "cdartist=Other"});
    EXPECT_EQ(list.IndexOfName(QStringLiteral("TrackTitle")), 0);
    // The value is everything after the first equals sign.
    EXPECT_EQ(list.Values(QStringLiteral("tracktitle")), QStringLiteral("One=Two"));
    EXPECT_EQ(list.Values(QStringLiteral("CDARTIST")), QStringLiteral("Band")); // first wins
    EXPECT_EQ(list.Values(QStringLiteral("missing")), QString());
    // An entry with no equals sign has an empty name, so at 672 even its whole text is not found
    // as a name.
    EXPECT_EQ(list.Names(1), QString());
    EXPECT_EQ(list.IndexOfName(QStringLiteral("no equals here")), -1);
    EXPECT_EQ(list.Names(0), QStringLiteral("TRACKTITLE"));
    EXPECT_EQ(list.ValueFromIndex(2), QStringLiteral("Band"));
}

TEST(NameValue, SettingValuesReplacesAddsAndDeletes)
{
    TStringList list;
    list.SetValues(QStringLiteral("CDYEAR"), QStringLiteral("1999"));
    list.SetValues(QStringLiteral("COMMENT"), QStringLiteral("x"));
    // Setting an existing name rewrites its entry in place with the caller's spelling, cdyear. An
    // empty value deletes the entry, and for an absent name it adds nothing.
    list.SetValues(QStringLiteral("cdyear"), QStringLiteral("2001"));
    EXPECT_EQ(list.ToStringList(), (QStringList{"cdyear=2001", "COMMENT=x"}));
    list.SetValues(QStringLiteral("CDYEAR"), QString());
    EXPECT_EQ(list.ToStringList(), QStringList{"COMMENT=x"});
    list.SetValues(QStringLiteral("absent"), QString());
    EXPECT_EQ(list.Count(), 1);
}

// Records what a list reports after its changes.
class WatchedList : public TStringList {
public:
    int whole = 0;
    std::vector<int> rows;

protected:
    // Overrides only the whole-list notice; whole counts its calls.
    void Changed() override { ++whole; }
};

class RowWatchedList : public WatchedList {
protected:
    // With this override, edits of one entry land in rows and no longer raise whole, so 717 counts
    // only AddStrings and Add.
    void Changed(int index) override { rows.push_back(index); }
};

TEST(Changes, ANewTextForOneEntryIsReportedAsAChangeOfThatEntry)
{
    WatchedList list;
    // AddStrings of two items counts once, so the 2 at 710 is this call plus SetStrings.
    list.AddStrings(QStringList{"a", "b"});
    list.SetStrings(1, QStringLiteral("B"));
    EXPECT_EQ(list.whole, 2); // by default a change of one entry is a change of the list
    RowWatchedList rowList;
    rowList.AddStrings(QStringList{"a", "b", "name=x"});
    rowList.SetStrings(1, QStringLiteral("B"));
    rowList.SetValues(QStringLiteral("NAME"), QStringLiteral("y"));
    rowList.Add(QStringLiteral("c"));
    EXPECT_EQ(rowList.rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(rowList.whole, 2);
    EXPECT_EQ(rowList.ToStringList(), (QStringList{"a", "B", "NAME=y", "c"}));
}

TEST(Objects, AreFreedWithTheirEntryLastFirst)
{
    std::vector<int> freed;
    // Each Probe records its id in freed when destroyed, which shows when, and in what order, the
    // list frees what it owns.
    struct Probe : TObject {
        Probe(std::vector<int>& log, int id) : log(log), id(id) {}
        ~Probe() override { log.push_back(id); }
        std::vector<int>& log;
        int id;
    };
    {
        TStringList list;
        list.AddObject(QStringLiteral("a"), std::make_unique<Probe>(freed, 1));
        list.Add(QStringLiteral("no object"));
        list.AddObject(QStringLiteral("b"), std::make_unique<Probe>(freed, 2));
        list.AddObject(QStringLiteral("c"), std::make_unique<Probe>(freed, 3));
        list.Delete(2);
        // Delete freed the object of entry 2 at once.
        EXPECT_EQ(freed, std::vector<int>{2});
        EXPECT_EQ(list.Objects(1), nullptr);
    }
    // The list's end frees the rest from the last entry to the first: 3, then 1.
    EXPECT_EQ(freed, (std::vector<int>{2, 3, 1}));
}

TEST(Objects, SortKeepsObjectsWithTheirEntries)
{
    struct Tag : TObject {
        explicit Tag(int v) : value(v) {}
        int value;
    };
    TStringList list;
    list.AddObject(QStringLiteral("beta"), std::make_unique<Tag>(2));
    list.AddObject(QStringLiteral("Alpha"), std::make_unique<Tag>(1));
    list.AddObject(QStringLiteral("gamma"), std::make_unique<Tag>(3));
    // Sorting moves each object with its string: Alpha, added second, comes first and still holds
    // Tag 1.
    list.Sort();
    EXPECT_EQ(list.ToStringList(), (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(static_cast<Tag*>(list.Objects(0))->value, 1);
    EXPECT_EQ(static_cast<Tag*>(list.Objects(2))->value, 3);
}

TEST(Lists, IndexOfIgnoresCaseAndBoundsAreChecked)
{
    TStringList list;
    list.AddStrings(QStringList{"English", "Italiano"});
    EXPECT_EQ(list.IndexOf(QStringLiteral("italiano")), 1);
    // Setting CaseSensitive makes the same lookup fail.
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf(QStringLiteral("italiano")), -1);
    // Index 2 is one past the end of a two-entry list, and both bad indexes throw rather than
    // being clamped.
    EXPECT_THROW(list.Strings(2), Exception);
    EXPECT_THROW(list.Delete(-1), Exception);
}

TEST(Files, LoadAndSaveFollowTheTextRules)
{
    TempFolder folder;
    const QString crlf = folder.Write(QStringLiteral("crlf.txt"), "a\r\nb\rc\nd");
    TStringList list;
    list.LoadFromFile(crlf);
    // CR LF, a lone CR and a lone LF each end a line, and the last line counts without a break.
    EXPECT_EQ(list.ToStringList(), (QStringList{"a", "b", "c", "d"}));

    list.SetStrings(0, QStringLiteral("è§"));
    const QString saved = folder.File(QStringLiteral("saved.txt"));
    list.LineBreak = QStringLiteral("\r\n");
    list.SaveToFile(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every line, the last one included, ends with the chosen LineBreak, and the new first entry
    // is written as these four bytes.
    EXPECT_EQ(file.readAll(), QByteArray("\xC3\xA8\xC2\xA7\r\nb\r\nc\r\nd\r\n"));

    // A missing file throws.
    EXPECT_THROW(list.LoadFromFile(folder.File(QStringLiteral("missing.txt"))), Exception);
}

// A save that fails says which file and the system's reason, and leaves the file as it was.
TEST(Files, AFailedSaveSaysWhyAndKeepsTheFile)
{
    TempFolder folder;
    const QByteArray before(100, 'o');
    const QString file = folder.Write(QStringLiteral("kept.txt"), before);
    TStringList list;
    // 50 lines of 28 characters are well over 1400 bytes, while the file's current 100 bytes are
    // under the 200-byte cap set at 810.
    list.AddStrings(QStringList(50, QStringLiteral("a line longer than the limit")));
    const auto failureOf = [&list](const QString& path) {
        try {
            // Only EFCreateError is caught and its message returned; a save that does not throw
            // gives "<saved>".
            list.SaveToFile(path);
        } catch (const EFCreateError& error) {
            return error.Message();
        }
        return QStringLiteral("<saved>");
    };
    // A path under a regular file can never be created.
    const QString underAFile = failureOf(file + QStringLiteral("/under-a-file.txt"));
    EXPECT_TRUE(underAFile.contains(file) && underAFile.contains(QStringLiteral("Not a directory")))
        << underAFile.toStdString();
    QString fullDisk;
    {
        const FileSizeLimit limit(200);
        fullDisk = failureOf(file);
    }
    EXPECT_TRUE(fullDisk.contains(file) && fullDisk.contains(QStringLiteral("File too large"))) << fullDisk.toStdString();
    // The cap stops the save part way, yet the file still holds its old 100 bytes.
    EXPECT_EQ(ReadFile(file), before);
}

} // namespace
