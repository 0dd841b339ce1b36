#include "vcl/core/FileReplacement.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <gtest/gtest.h>

namespace {

// The user's file, in a folder of its own so that a temporary left behind shows.
class FileReplacementTest : public ::testing::Test {
protected:
    TempFolder folder;
    const QByteArray original = QByteArray(70000, 'o');
    const QString path = folder.Write(QStringLiteral("list.csv"), original);

    QStringList Entries() const { return QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden); }
};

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

// A file where the folder should be: nothing can be created, and every step says so.
TEST_F(FileReplacementTest, AFileThatCannotBeCreatedFailsAtEveryStep)
{
    TFileReplacement file(path + QStringLiteral("/inner.csv"));
    EXPECT_FALSE(file.IsGood());
    EXPECT_TRUE(file.ErrorString().contains(QStringLiteral("Not a directory"))) << file.ErrorString().toStdString();
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadFile(path), original);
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
