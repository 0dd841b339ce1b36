/*
 * Exercises TIniFile and TIniBatch on real files in a TempFolder. Reads follow profile rules:
 * blanks trimmed, names matched without regard to case, the first match wins and one pair of
 * matching quotes is dropped. Each write changes only the lines it concerns and puts a new file at
 * the path, while a batch holds writes back until it commits. Each test writes its own file first
 * and checks the bytes on disk with ReadFile, not only what the object returns. The last tests
 * cover others sharing the file: other TIniFile objects, another program renaming over it, and
 * temporaries left by killed writes.
 */
#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/core/StringList.h"
#include "support/TestSandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Each line feeds one ReadCase below. UserDir has blanks on both sides, and Quoted has blanks only
// inside its quotes. Half opens a quote it never closes, and dup and DUP repeat one key in
// different case. [avvio] repeats [Avvio] in different case, so its Hidden key must never be
// reached. Key=v=w splits at the first equals sign, giving the value v=w.
const QByteArray kSample = "; settings written by hand\n"
                           "[Avvio]\n"
                           "  UserDir =  <APPDIR>  \n"
                           "Quoted=\"  spaced  \"\n"
                           "Single='x'\n"
                           "Half=\"open\n"
                           "dup=first\n"
                           "DUP=second\n"
                           "\n"
                           "[avvio]\n"
                           "Hidden=never read\n"
                           "[Other]\n"
                           "Key=v=w\n";

// One lookup in kSample and the text ReadString must return for it; "<default>" marks a key that
// must be treated as absent.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FollowsTheProfileRules)
{
    // Each case builds a fresh folder and file, so no case can see a value another case wrote.
    TempFolder folder;
    TIniFile ini(folder.Write(QStringLiteral("s.ini"), kSample));
    EXPECT_EQ(ini.ReadString(QString::fromLatin1(GetParam().section), QString::fromLatin1(GetParam().key),
                             QStringLiteral("<default>")),
              QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead,
                         ::testing::Values(ReadCase{"Avvio", "UserDir", "<APPDIR>"},   // trimmed
                                           ReadCase{"AVVIO", "userdir", "<APPDIR>"},   // no case
                                           ReadCase{"Avvio", "Quoted", "  spaced  "},  // quotes dropped
                                           ReadCase{"Avvio", "Single", "x"},
                                           ReadCase{"Avvio", "Half", "\"open"},        // unmatched kept
                                           ReadCase{"Avvio", "Dup", "first"},          // first wins
                                           ReadCase{"Avvio", "Hidden", "<default>"},   // first section wins
                                           ReadCase{"Other", "Key", "v=w"},
                                           ReadCase{"Missing", "Key", "<default>"},
                                           ReadCase{"Other", "Missing", "<default>"}));

TEST(IniFile, StoredReadKeepsTheQuotesAndProtectedTextsReadBackWhole)
{
    TempFolder folder;
    TIniFile ini(folder.Write(QStringLiteral("s.ini"), kSample));
    const QString avvio = QStringLiteral("Avvio");
    // ReadStoredString trims the value but keeps its quotes, so Quoted comes back with them.
    EXPECT_EQ(ini.ReadStoredString(avvio, QStringLiteral("Quoted"), QString()), QStringLiteral("\"  spaced  \""));
    EXPECT_EQ(ini.ReadStoredString(avvio, QStringLiteral("UserDir"), QString()), QStringLiteral("<APPDIR>"));
    EXPECT_EQ(ini.ReadStoredString(avvio, QStringLiteral("Missing"), QStringLiteral("<default>")),
              QStringLiteral("<default>"));
    // Each value goes through IniValueText before the write and must come back unchanged from
    // ReadString. Without it, " blank " would lose its blanks and "a" in quotes would lose its
    // quotes, by the trimming and quote rules the ProfileRead cases show.
    const char* const values[] = {"plain", "\"a\"", "'b'", "\"\"", " blank ", "\"half", "in \"the\" middle", ""};
    for (const char* value : values) {
        const QString text = QString::fromUtf8(value);
        ini.WriteString(avvio, QStringLiteral("Written"), IniValueText(text));
        EXPECT_EQ(ini.ReadString(avvio, QStringLiteral("Written"), QString()), text) << value;
    }
    // A value that needs no protection is stored as it is.
    EXPECT_EQ(IniValueText(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(IniFile, WritesKeepOtherLinesAndPutNewKeysAtTheEndOfTheirSection)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("s.ini"), "; comment\n[A]\nx=1\n\n[B]\ny=2\n");
    TIniFile ini(path);
    // Section "a" finds [A] without regard to case, and the new key goes after x=1, before the
    // blank line that closes the section.
    ini.WriteString(QStringLiteral("a"), QStringLiteral("new"), QStringLiteral("n"));
    // "Y" replaces the line y=2 and takes the writer's spelling.
    ini.WriteString(QStringLiteral("B"), QStringLiteral("Y"), QStringLiteral("3"));
    // A section that does not exist yet is appended after everything else in the file.
    ini.WriteString(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("4"));
    EXPECT_EQ(ReadFile(path), QByteArray("; comment\n[A]\nx=1\nnew=n\n\n[B]\nY=3\n[C]\nz=4\n"));
}

TEST(IniFile, KeepsTheLineEndsOfTheFile)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("s.ini"), "[A]\r\nx=1\r\n");
    // The file uses CR LF, so the added line ends in CR LF too instead of a bare LF; the integer
    // is written in decimal with its sign.
    TIniFile(path).WriteInteger(QStringLiteral("A"), QStringLiteral("y"), -5);
    EXPECT_EQ(ReadFile(path), QByteArray("[A]\r\nx=1\r\ny=-5\r\n"));
}

TEST(IniFile, FirstWriteCreatesTheFile)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("new.ini"));
    TIniFile ini(path);
    // Constructing the object does not create the file, and reading from a missing file returns
    // the default.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    ini.WriteBool(QStringLiteral("S"), QStringLiteral("K"), true);
    // The first write creates both section and key; true is stored as 1 and read back at 329
    // through lower-case names.
    EXPECT_EQ(ReadFile(path), QByteArray("[S]\nK=1\n"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("s"), QStringLiteral("k"), false));
}

TEST(IniFile, RefusesLineBreaksAndReportsWriteFailures)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("s.ini"), "[A]\nx=1\n");
    TIniFile ini(path);
    // A value holding LF or CR would become two lines in the file, so WriteString throws instead
    // and the file keeps its bytes.
    EXPECT_THROW(ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("a\nb")), Exception);
    EXPECT_THROW(ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("a\rb")), Exception);
    EXPECT_EQ(ReadFile(path), QByteArray("[A]\nx=1\n"));

    // The parent of this path is a regular file, so the file can never be created: the write
    // throws, and the read returns the default rather than throwing.
    TIniFile underAFile(path + QStringLiteral("/inner.ini"));
    EXPECT_THROW(underAFile.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")), Exception);
    EXPECT_EQ(underAFile.ReadString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("gone")),
              QStringLiteral("gone"));
}

TEST(IniFile, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("shared.ini"));
    TIniFile first(path);
    // The same file through a path spelled differently. Each object reads right after the other
    // one writes and must return the new value, so neither answers from what it read earlier.
    TIniFile second(folder.Path() + QStringLiteral("/./shared.ini"));
    first.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("one"));
    EXPECT_EQ(second.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("one"));
    second.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("two"));
    EXPECT_EQ(first.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("two"));
}

TEST(IniFile, SeesAFileReplacedByAnotherProgram)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("s.ini"), "[S]\nK=old\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("old"));
    folder.Write(QStringLiteral("other.ini"), "[S]\nK=new\n");
    // rename puts a new file at the path, as another program's save would. The object already read
    // the old file at 364, so 369 passes only if it notices the change.
    ASSERT_EQ(::rename(QFile::encodeName(folder.File(QStringLiteral("other.ini"))).constData(),
                       QFile::encodeName(path).constData()),
              0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("new"));
}

TEST(IniFile, EveryWriteReplacesTheFileAtomically)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("s.ini"), "[S]\nK=1\n");
    struct stat before {};
    // The inode number tells an in-place rewrite, which keeps it, from a new file renamed over the
    // path.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    TIniFile(path).WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // a new file renamed over the old one
}

TEST(IniFile, ListsAndErases)
{
    TempFolder folder;
    // [B] and [b] are one section written in two cases, and B holds z and Z, one key written
    // twice.
    TIniFile ini(folder.Write(QStringLiteral("s.ini"), "[B]\nz=1\ny=\"2\"\nZ=3\n[a]\nk=v\n[b]\nw=0\n"));
    TStringList list;
    // The repeated section is listed once, under the spelling of its first occurrence.
    ini.ReadSections(list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"B", "a"}));
    // The keys of the first B section, found through "b"; Z is dropped as a repeat of z.
    ini.ReadSection(QStringLiteral("b"), list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"z", "y"}));
    // Values come back as ReadString gives them, so y loses its quotes.
    ini.ReadSectionValues(QStringLiteral("B"), list);
    EXPECT_EQ(list.ToStringList(), (QStringList{"z=1", "y=2"}));

    // After deleting "Z", no z of either case is found in B, while y stays.
    ini.DeleteKey(QStringLiteral("b"), QStringLiteral("Z"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("B"), QStringLiteral("z")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("B"), QStringLiteral("y")));
    // EraseSection takes out both B sections, [b] with w=0 included, as the bytes left on disk
    // show.
    ini.EraseSection(QStringLiteral("B"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("b")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("A")));
    EXPECT_EQ(ReadFile(ini.FileName()), QByteArray("[a]\nk=v\n"));
}

TEST(IniFile, IntegersAndBooleansReadLikeTheComponentLibrary)
{
    TempFolder folder;
    // 0x1F reads as 31 and $10 as 16. 12abc is not a whole number, so the default -1 comes back. 0
    // reads as false, and a missing key gives the default true.
    TIniFile ini(folder.Write(QStringLiteral("s.ini"), "[S]\nhex=0x1F\ndollar=$10\nbad=12abc\nno=0\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("hex"), -1), 31);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("dollar"), -1), 16);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("bad"), -1), -1);
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("no"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("missing"), true));
}

// Leftovers of writes killed before their rename: ".<ini>.XXXXXXXX.replacing" of an ini the
// program opens. The user's copies ("<ini>.backup") are no leftovers.
TEST(IniFile, FirstUseRemovesItsOwnStaleTemporaryFiles)
{
    TempFolder folder;
    // Files an hour old; the one written with the current time must stay as a write another
    // process may still be doing.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    const auto writeAged = [&folder](const QString& name, const QDateTime& when) {
        QFile file(folder.Write(name, "[S]\nK=partial\n"));
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    // The brackets in the ini's name must be matched as plain characters for the two temporaries
    // below to be found.
    const QString ini = folder.Write(QStringLiteral("My [1].ini"), "[S]\nK=v\n");
    // The two names the sweep must remove: a dot, the ini's name, a dot, eight letters or digits,
    // then .replacing.
    for (const char* name : {".My [1].ini.a1B2c3d4.replacing", ".My [1].ini.ZZZZZZZZ.replacing"})
        writeAged(QString::fromLatin1(name), old);
    // Another process's write in progress, other files' temporaries, the user's files, a folder.
    writeAged(QStringLiteral(".My [1].ini.Live0123.replacing"), QDateTime::currentDateTime());
    // Each name here breaks one part of that pattern. It names another file, drops the leading
    // dot, has seven characters, puts a hyphen among the eight, changes the first letter, or adds
    // text after .replacing. With the user's copies, they must all survive.
    QStringList kept = {".Other.ini.a1B2c3d4.replacing", "My [1].ini.backup", "My [1].ini.ABC123",
                        ".My [1].ini.a1B2c3d.replacing", ".My [1].ini.a1-2c3d4.replacing", "My [1].ini.a1B2c3d4.replacing",
                        ".Xy [1].ini.a1B2c3d4.replacing", ".My [1].ini.a1B2c3d4.replacing.old"};
    for (const QString& name : kept)
        writeAged(name, old);
    // A matching file one folder down, and at 437 a folder with a matching name: both stay, so the
    // sweep looks only beside the ini and only at files.
    writeAged(QStringLiteral("sub/.My [1].ini.a1B2c3d4.replacing"), old);
    ASSERT_TRUE(QDir().mkpath(folder.File(QStringLiteral(".My [1].ini.Folder12.replacing"))));

    // Opening the ini and reading from it is all that starts the sweep; the read must still see
    // the real file.
    EXPECT_EQ(TIniFile(ini).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("v"));

    // Hidden entries are listed too, since every temporary's name starts with a dot.
    QStringList left = QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    kept << "My [1].ini" << ".My [1].ini.Live0123.replacing" << ".My [1].ini.Folder12.replacing" << "sub";
    kept.sort();
    EXPECT_EQ(left, kept);
    EXPECT_TRUE(QFile::exists(folder.File(QStringLiteral("sub/.My [1].ini.a1B2c3d4.replacing"))));
}

TEST(IniBatch, WritesManyKeysInOneReplace)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("s.ini"), "[S]\n");
    TIniFile ini(path);
    TIniFile reader(path);
    {
        // While the batch is open, writes through ini stay off the disk, yet reader, a second
        // object on the same path, already returns the pending k2.
        TIniBatch batch(ini);
        for (int i = 0; i < 3; ++i)
            ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k%1").arg(i), i);
        EXPECT_EQ(ReadFile(path), QByteArray("[S]\n")); // not yet on disk
        EXPECT_EQ(reader.ReadInteger(QStringLiteral("S"), QStringLiteral("k2"), -1), 2);
        // Commit writes all three keys in one replacement of the file.
        batch.Commit();
        EXPECT_EQ(ReadFile(path), QByteArray("[S]\nk0=0\nk1=1\nk2=2\n"));
    }
    {
        TIniBatch batch(ini);
        // No Commit here: leaving the scope writes k0=9, as 468 shows.
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k0"), 9);
    } // the end of the scope writes too
    EXPECT_EQ(ReadFile(path), QByteArray("[S]\nk0=9\nk1=1\nk2=2\n"));
}

} // namespace
