/*
 * Tests TPendingFiles, which hands out a hidden temporary path beside each final output and gives
 * it the final name only on Commit. When the object is destroyed, temporaries that were never
 * committed are removed and committed files stay. Further tests cover the rights of new files,
 * error messages that name the final file instead of the temporary one, and the sweep of stale
 * temporaries.
 */
#include "cdengine/PendingFiles.h"

#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList EntriesOf(const QString& folder)
{
    // Lists hidden files as well as plain ones, so the dot-prefixed temporaries show up.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(TPendingFiles, AnOutputTakesItsFinalNameOnlyWhenCommitted)
{
    TempFolder folder;
    const QString done = folder.File(QStringLiteral("1. Done.mp3"));
    const QString cut = folder.File(QStringLiteral("2. Cut short.mp3"));
    folder.Write(QStringLiteral("1. Done.mp3"), "an earlier rip");
    QString doneTemporary;
    {
        TPendingFiles outputs;
        doneTemporary = outputs.Add(done);
        const QString cutTemporary = outputs.Add(cut);
        EXPECT_EQ(QFileInfo(doneTemporary).path(), folder.Path()); // the same file system: a rename
        EXPECT_TRUE(QFileInfo(doneTemporary).isHidden());
        EXPECT_NE(doneTemporary, cutTemporary);
        // Until Commit, the earlier file under the final name is left untouched.
        EXPECT_EQ(ReadFile(done), "an earlier rip");
        folder.Write(QFileInfo(doneTemporary).fileName(), "new audio");
        folder.Write(QFileInfo(cutTemporary).fileName(), "half");
        // Only done is committed; cut's temporary, holding "half", is removed when outputs goes
        // out of scope.
        outputs.Commit(done);
    }
    EXPECT_EQ(ReadFile(done), "new audio");
    EXPECT_EQ(EntriesOf(folder.Path()), QStringList{"1. Done.mp3"});
}

TEST(TPendingFiles, NewFilesGetTheUsualRights)
{
    TempFolder folder;
    // With umask 022 the file is created with 0666 & ~022 = 0644. The previous mask is restored
    // afterwards.
    const mode_t previous = ::umask(022);
    TPendingFiles outputs;
    const QString final = folder.File(QStringLiteral("a.wav"));
    outputs.Add(final);
    outputs.Commit(final);
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(final).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(TPendingFiles, FailuresNameTheFinalFileAndTheReason)
{
    TempFolder folder;
    const QString notAFolder = folder.Write(QStringLiteral("plain"), "x");
    TPendingFiles outputs;
    try {
        outputs.Add(notAFolder + QStringLiteral("/a.wav"));
        ADD_FAILURE() << "no file can be made in a file";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot create file \"%1/a.wav\". Not a directory").arg(notAFolder));
    }

    const QString final = folder.File(QStringLiteral("b.wav"));
    // A folder at the final name lets Add succeed but makes Commit fail to replace it.
    ASSERT_TRUE(QDir().mkpath(final)); // a folder holds the final name
    const QString temporary = outputs.Add(final);
    // InFinalTerms swaps every occurrence of the temporary path for the final one; here there are
    // two.
    EXPECT_EQ(outputs.InFinalTerms(QStringLiteral("Cannot write \"%1\"; \"%1\"").arg(temporary)),
              QStringLiteral("Cannot write \"%1\"; \"%1\"").arg(final));
    try {
        outputs.Commit(final);
        ADD_FAILURE() << "a file cannot replace a folder";
    } catch (const EWriteError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot write file \"%1\". Is a directory").arg(final));
    }
}

TEST(TPendingFiles, OnlyTheProgramsOwnTemporariesLeftForAMinuteAreSwept)
{
    TempFolder folder;
    TPendingFiles outputs;
    const QString ours = QFileInfo(outputs.Add(folder.File(QStringLiteral("a.wav")))).fileName();
    EXPECT_TRUE(ours.startsWith(QStringLiteral(".kestrun-"))) << ours.toStdString();
    EXPECT_TRUE(ours.endsWith(QStringLiteral(".part"))) << ours.toStdString();
    // Writes a file and sets its modification time back by the given number of seconds.
    const auto age = [&folder](const QString& name, int seconds) {
        QFile file(folder.Write(name, "x"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    };
    age(QStringLiteral(".kestrun-killed01.part"), 120);
    age(QStringLiteral(".kestrun-writing1.part"), 5); // another run still writes it
    age(QStringLiteral(".Xa1b2c3d4.part"), 3600);     // not ours
    age(QStringLiteral("kestrun-visible1.part"), 3600);
    age(QStringLiteral(".kestrun-notpart1.tmp"), 3600);
    // Only a hidden file with the program's prefix and the .part suffix, unmodified for more than
    // a minute, is removed. Of the five aged files only the 120-second one goes, and the fresh
    // temporary from Add stays.
    TPendingFiles::RemoveStale(folder.Path());
    QStringList left = EntriesOf(folder.Path());
    QStringList kept = {".Xa1b2c3d4.part", ".kestrun-notpart1.tmp", ".kestrun-writing1.part", ours, "kestrun-visible1.part"};
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
}

} // namespace
