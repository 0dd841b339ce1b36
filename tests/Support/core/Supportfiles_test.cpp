/*
 * Tests the small file and process helpers: names without extension, removing characters file
 * names may not hold, date texts for file names and file times, and listing files by mask. It also
 * covers freeing string lists that own their objects, starting a program with its failure shown in
 * a message box, and waiting while events are processed. The message boxes and, in one test, the
 * process launcher are replaced by scoped fakes that record what they receive.
 */
#include "Support/core/Supportfiles.h"
#include "vcl/core/StringList.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakeProcessLauncher.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(FileNames, WithoutExtension)
{
    // Only the last extension is removed, and dots in folder names are ignored. A name that starts
    // with its only dot counts as all extension and gives an empty text.
    EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/Music/Song.Title.mp3")), QStringLiteral("Song.Title"));
    EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/Music/README")), QStringLiteral("README"));
    EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/usr/bin/Kestrun")), QStringLiteral("Kestrun"));
    EXPECT_EQ(FileNameWithoutExt(QStringLiteral("/a.b/.hidden")), QString());
}

struct CleanCase {
    const char* name;
    const char* clean;
};

class Clean : public ::testing::TestWithParam<CleanCase> {};

TEST_P(Clean, RemovesWhatFileNamesMayNotHold)
{
    EXPECT_EQ(CleanFileName(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().clean));
}

// Slashes, colons, question marks, angle brackets, quotes, stars, backslashes and control
// characters are removed, while blanks and non-ASCII letters stay. A name made only of dots and
// slashes becomes empty, but "..a" is kept.
INSTANTIATE_TEST_SUITE_P(Cases, Clean,
                         ::testing::Values(CleanCase{"AC/DC: Live?", "ACDC Live"}, CleanCase{"a:b:c", "abc"},
                                           CleanCase{"x>y<z", "xyz"}, CleanCase{"\"q\"*\\", "q"},
                                           CleanCase{"tab\there\nnl\x7f", "tabherenl"},
                                           CleanCase{".", ""}, CleanCase{"..", ""}, CleanCase{"./.", ""},
                                           CleanCase{"...", ""}, CleanCase{"..a", "..a"},
                                           CleanCase{"Città è", "Città è"}));

TEST(DateToFileText, NoLeadingZeros)
{
    // true puts the year first and false the day first; neither pads with zeros.
    EXPECT_EQ(DateToFileText(QDate(2012, 1, 3), true), QStringLiteral("2012_1_3"));
    EXPECT_EQ(DateToFileText(QDate(2011, 6, 7), false), QStringLiteral("7_6_2011"));
    EXPECT_EQ(DateToFileText(QDate(2011, 12, 25), true), QStringLiteral("2011_12_25"));
}

TEST(GetFileDateTimeText, LocaleDateWithFourDigitYearAndSeconds)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("f.bin"), "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2011, 6, 7), QTime(9, 5, 3)), QFileDevice::FileModificationTime));
    file.close();
    // Keeps the current default locale so it can be restored after the checks.
    const QLocale previous;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(GetFileDateTimeText(path), QStringLiteral("07.06.2011 09:05:03"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The expected English text has its narrow no-break space before AM turned into a plain blank.
    EXPECT_EQ(GetFileDateTimeText(path), QStringLiteral("6/7/2011 9:05:03\u202fAM").replace(u'\u202f', u' '))
        << GetFileDateTimeText(path).toStdString();
    QLocale::setDefault(previous);
    // A missing file gives an empty text.
    EXPECT_EQ(GetFileDateTimeText(folder.File(QStringLiteral("missing"))), QString());
}

class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Five files, one hidden and one with an upper-case extension, plus two folders, one of
        // them named like the mask.
        for (const char* name : {"Rock.cmb", "jazz.cmb", "Blues.CMB", "notes.txt", ".hidden.cmb"})
            folder.Write(QString::fromLatin1(name), "x");
        QDir(folder.Path()).mkdir(QStringLiteral("Sub"));
        QDir(folder.Path()).mkdir(QStringLiteral("archive.cmb"));
        mask = folder.Path() + QStringLiteral("/*.cmb");
    }
    TempFolder folder;
    QString mask;
};

TEST_F(Listing, MatchesWithoutRegardToCaseAndSortsByName)
{
    // Matching ignores case, hidden entries and folders are included, and names sort without
    // regard to case, so ".hidden.cmb" comes first.
    EXPECT_EQ(ListFilesEx(mask, false, false)->ToStringList(),
              (QStringList{".hidden.cmb", "archive.cmb", "Blues.CMB", "jazz.cmb", "Rock.cmb"}));
    // ListFiles gives full paths rather than bare names.
    EXPECT_EQ(ListFiles(folder.Path() + QStringLiteral("/*.txt"))->ToStringList(),
              QStringList{folder.Path() + QStringLiteral("/notes.txt")});
    EXPECT_EQ(ListFilesEx(folder.Path() + QStringLiteral("/*.*"), false, false)->Count(), 7);
    EXPECT_EQ(ListFilesEx(folder.Path() + QStringLiteral("/*.none"), false, true)->Count(), 0);
}

TEST_F(Listing, FoldersOnlyIncludesTheDotEntries)
{
    // Folders only, with "." and ".." listed first.
    EXPECT_EQ(ListFilesEx(folder.Path() + QStringLiteral("/*"), true, false)->ToStringList(),
              (QStringList{".", "..", "archive.cmb", "Sub"}));
}

TEST_F(Listing, NamesWithoutExtensionAreAppendedAndTheCurrentFolderStays)
{
    const QString before = QDir::currentPath();
    TStringList list;
    list.Add(QStringLiteral("kept"));
    ListFileNamesWithoutExt(list, mask);
    // New names are appended after what the list already holds, in the same order as the listing.
    EXPECT_EQ(list.ToStringList(), (QStringList{"kept", ".hidden", "archive", "Blues", "jazz", "Rock"}));
    EXPECT_EQ(QDir::currentPath(), before);

    TStringList none;
    ListFileNamesWithoutExt(none, QStringLiteral("*.cmb"));
    // A relative mask and a missing folder add nothing and raise nothing.
    ListFileNamesWithoutExt(none, folder.Path() + QStringLiteral("/missing/*.cmb"));
    EXPECT_EQ(none.Count(), 0);
}

TEST(MemoryHelpers, FreeStringListFreesObjectsThenTheList)
{
    int alive = 0;
    // Counts living instances, so the test can see when the list deletes them.
    struct Counted : TObject {
        explicit Counted(int& n) : n(n) { ++n; }
        ~Counted() override { --n; }
        int& n;
    };
    auto list = std::make_unique<TStringList>();
    for (int i = 0; i < 3; ++i)
        list->AddObject(QString::number(i), std::make_unique<Counted>(alive));
    EXPECT_EQ(alive, 3);
    FreeStringList(list);
    EXPECT_EQ(alive, 0);
    // FreeStringList deletes the list's objects and the list, and leaves the pointer null.
    EXPECT_EQ(list, nullptr);
    FreeStringList(list); // null is fine
    std::unique_ptr<TStringList> nothing;
    SafeDelete(nothing);
}

TEST(RunCommand, StartsWithoutAShellAndReportsFailureInTheSystemBox)
{
    ScopedFakeMessageBoxes boxes;
    ScopedFakeProcessLauncher launcher;

    // The fake launcher returns this pair: the first value is what RunCommand returns, and the
    // second is the error code it reports.
    launcher->result = {4242, 0};
    EXPECT_EQ(RunCommand(QStringLiteral("Help/Quenby"), {QStringLiteral("a b"), QStringLiteral("$(x)")}), 4242);
    // The program and each argument are recorded apart, with "a b" and "$(x)" unchanged, so no
    // shell splits or expands them.
    EXPECT_EQ(launcher->started, QStringList{QStringLiteral("Help/Quenby|a b|$(x)")});
    EXPECT_TRUE(boxes->boxes.isEmpty());

    launcher->result = {0, ENOENT};
    // On a launch error RunCommand returns 0 and shows one box whose text starts with the program
    // and its arguments in quotes.
    EXPECT_EQ(RunCommand(QStringLiteral("/no/such/program"), {QStringLiteral("-x")}), 0);
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith(QStringLiteral("Trying to open \"/no/such/program -x\"\n")));
    EXPECT_TRUE(boxes->boxes[0].text.contains(QStringLiteral("No such file or directory")));
    EXPECT_EQ(boxes->boxes[0].caption, QStringLiteral("Error executing command"));
    EXPECT_EQ(boxes->boxes[0].flags, 0x30u);
}

TEST(RunCommand, RealLauncherFailureShowsTheSystemReason)
{
    ScopedFakeMessageBoxes boxes;
    EXPECT_EQ(RunCommand(QStringLiteral("/no/such/program"), {}), 0);
    ASSERT_EQ(boxes->boxes.size(), 1);
    // With the real launcher, the text is exactly the quoted command, a newline and the system's
    // reason.
    EXPECT_EQ(boxes->boxes[0].text,
              QStringLiteral("Trying to open \"/no/such/program\"\n") + qt_error_string(ENOENT));
}

TEST(WaitProcessingMessages, ProcessesPendingEventsAndWaits)
{
    bool fired = false;
    // A zero-delay timer fires only if pending events are processed, so even a wait of 0 processes
    // them.
    QTimer::singleShot(0, [&] { fired = true; });
    WaitProcessingMessages(0);
    EXPECT_TRUE(fired);

    QElapsedTimer timer;
    timer.start();
    WaitProcessingMessages(30);
    // The wait lasts at least as many milliseconds as asked.
    EXPECT_GE(timer.elapsed(), 30);
}

} // namespace
