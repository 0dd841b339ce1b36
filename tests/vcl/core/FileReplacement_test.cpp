#include "vcl/core/FileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user's file, in a folder of its own so that a temporary left behind shows.
class FileReplacementTest : public ::testing::Test {
protected:
    TempFolder folder;
    const QByteArray original = QByteArray(70000, 'o');
    const QString path = folder.Write(QStringLiteral("list.csv"), original);

    QStringList Entries() const { return QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden); }

    void Age(const QString& name, int seconds) const
    {
        QFile file(folder.File(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    }

    // What a save killed before its rename leaves beside the file: the temporary's name.
    QString KilledSavesTemporary(const QString& target) const
    {
        const QStringList before = Entries();
        const pid_t child = ::fork();
        if (child == 0) {
            TFileReplacement file(target);
            file.Write("half of the new content");
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QStringList left = Entries();
        for (const QString& name : before)
            left.removeOne(name);
        EXPECT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        return left.value(0);
    }
};

// Names a user gives copies of the file, and other programs' temporaries: none is the sweep's.
TEST_F(FileReplacementTest, SweepKeepsTheUsersFilesAndRemovesOnlyAKilledSavesOldTemporary)
{
    const QStringList users = {"list.csv.backup", "list.csv.ABC123", "list.csv.a1B2c3d4", ".list.csv.ABC123",
                               ".list.csv.a1B2c3d4.part", "list.csv.a1B2c3d4.replacing", ".other.csv.a1B2c3d4.replacing",
                               ".list.csv.a1B2c3.replacing"};
    for (const QString& name : users) {
        folder.Write(name, "the user's own");
        Age(name, 3600);
    }
    const QString temporary = KilledSavesTemporary(path);
    EXPECT_TRUE(temporary.startsWith(QStringLiteral(".list.csv.")) && temporary.endsWith(QStringLiteral(".replacing")))
        << temporary.toStdString();
    EXPECT_EQ(ReadFile(path), original);

    RemoveStaleTemporaries(path);
    EXPECT_TRUE(QFile::exists(folder.File(temporary))) << "a save this young may still be running";

    Age(temporary, 120);
    RemoveStaleTemporaries(path);
    QStringList expected = users + QStringList{QStringLiteral("list.csv")};
    expected.sort();
    QStringList left = Entries();
    left.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), expected.join(u' ').toStdString());
    for (const QString& name : users)
        EXPECT_EQ(ReadFile(folder.File(name)), "the user's own") << name.toStdString();
}

// A replacement sweeps beside its file what a killed one left a minute ago; a younger
// temporary, and one this process is still writing however old, stay.
TEST_F(FileReplacementTest, StaleTemporariesGoAtTheNextReplacement)
{
    TFileReplacement slowWriter(path);
    ASSERT_TRUE(slowWriter.Write("a long recording"));
    const QStringList held = Entries().filter(QStringLiteral(".replacing"));
    ASSERT_EQ(held.size(), 1);
    const QString killed = KilledSavesTemporary(path);
    const QString young = KilledSavesTemporary(path);
    Age(killed, 120);
    Age(held[0], 3600);

    ASSERT_TRUE(ReplaceFileContent(path, "new"));
    EXPECT_FALSE(QFile::exists(folder.File(killed)));
    EXPECT_TRUE(QFile::exists(folder.File(young))) << "a save this young may still be running";
    EXPECT_TRUE(QFile::exists(folder.File(held[0]))) << "this process is writing it";
    ASSERT_TRUE(slowWriter.Commit()) << slowWriter.ErrorString().toStdString();
    EXPECT_EQ(ReadFile(path), "a long recording");

    // The younger one goes once it is a minute old.
    Age(young, 120);
    ASSERT_TRUE(ReplaceFileContent(path, "newer"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list.csv")});
}

// A name as long as a folder entry's may be still gets a temporary, and the sweep finds it.
TEST_F(FileReplacementTest, AFileWithTheLongestNameIsReplacedAndItsKilledSaveSwept)
{
    const QString name = u'x' + QString(125, QChar(0xE9)) + QStringLiteral(".csv");
    ASSERT_EQ(QFile::encodeName(name).size(), 255);
    const QString longPath = folder.Write(name, "old");
    ASSERT_TRUE(ReplaceFileContent(longPath, "new"));
    EXPECT_EQ(ReadFile(longPath), "new");
    const QString temporary = KilledSavesTemporary(longPath);
    ASSERT_FALSE(temporary.isEmpty());
    Age(temporary, 120);
    RemoveStaleTemporaries(longPath);
    EXPECT_FALSE(QFile::exists(folder.File(temporary)));
    EXPECT_EQ(ReadFile(longPath), "new");
}

// A link to the file stays a link; the file it leads to takes the content and keeps its rights.
TEST_F(FileReplacementTest, AFileReachedThroughALinkIsReplacedWhereTheLinkLeads)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = folder.File(QStringLiteral("link.csv"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(ReplaceFileContent(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFile(path), "through the link");
    EXPECT_EQ(UnixMode(path), 0600);
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("link.csv"), QStringLiteral("list.csv")}));
}

// 70,000 bytes in pieces of 1000, as a writer that ignores its writes' results hands them over;
// the disk fills at 68,000, inside what a buffered save would still hold at its commit.
TEST_F(FileReplacementTest, ADiskThatFillsNearTheEndKeepsTheFileAndSaysWhy)
{
    TFileReplacement file(path);
    bool committed = true;
    {
        const FileSizeLimit fullDisk(68000);
        const QByteArray piece(1000, 'n');
        for (int i = 0; i < 70; ++i)
            file.Device().write(piece);
        EXPECT_FALSE(file.IsGood());
        committed = file.Commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_TRUE(file.ErrorString().contains(QStringLiteral("too large"))) << file.ErrorString().toStdString();
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list.csv")}) << "no temporary left";
}

// One write whose first part the disk takes: a short write is a failure, not a success.
TEST_F(FileReplacementTest, AWriteTheDiskTakesOnlyPartOfFails)
{
    QString reason;
    bool replaced = true;
    {
        const FileSizeLimit fullDisk(68000);
        replaced = ReplaceFileContent(path, QByteArray(70000, 'n'), &reason);
    }
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(reason.contains(QStringLiteral("too large"))) << reason.toStdString();
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list.csv")});
}

TEST_F(FileReplacementTest, AWholeWriteReplacesTheFileAndKeepsItsPermissions)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    TFileReplacement file(path);
    EXPECT_EQ(file.FileName(), path);
    ASSERT_TRUE(file.Write("new "));
    ASSERT_EQ(file.Device().write("content"), 7);
    EXPECT_EQ(ReadFile(path), original) << "nothing replaced before the commit";
    ASSERT_TRUE(file.Commit()) << file.ErrorString().toStdString();
    EXPECT_EQ(ReadFile(path), "new content");
    EXPECT_EQ(UnixMode(path), 0600);
    EXPECT_TRUE(ReplaceFileContent(path, QByteArray()));
    EXPECT_EQ(ReadFile(path), QByteArray());
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list.csv")});
}

// A file where the folder should be, a folder or a device where the file should be: nothing is
// written, and every step says so from the start.
TEST_F(FileReplacementTest, AFileThatCannotBeCreatedFailsAtEveryStep)
{
    ASSERT_TRUE(QDir().mkpath(folder.File(QStringLiteral("a folder.csv"))));
    const std::pair<QString, const char*> cases[] = {{path + QStringLiteral("/inner.csv"), "Not a directory"},
                                                     {folder.File(QStringLiteral("a folder.csv")), "Is a directory"},
                                                     {QStringLiteral("/dev/null"), "Not a regular file"}};
    for (const auto& [target, reason] : cases) {
        TFileReplacement file(target);
        EXPECT_FALSE(file.IsGood());
        EXPECT_TRUE(file.ErrorString().contains(QLatin1String(reason))) << file.ErrorString().toStdString();
        EXPECT_FALSE(file.Write("x"));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list.csv")});
    EXPECT_TRUE(QFileInfo(folder.File(QStringLiteral("a folder.csv"))).isDir());
    struct stat device {};
    EXPECT_TRUE(::stat("/dev/null", &device) == 0 && S_ISCHR(device.st_mode)) << "the device stays";
}

// An unfinished replacement, given up, leaves the file and no temporary.
TEST_F(FileReplacementTest, AReplacementNotCommittedLeavesNothing)
{
    {
        TFileReplacement file(path);
        ASSERT_TRUE(file.Write("half"));
    }
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("list.csv")});
}

} // namespace
