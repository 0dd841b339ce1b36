// The ZIP writer, judged by Python's zipfile.

#include "platform/zip/Zip.h"
#include "support/ExternalTools.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own folder and a writer aimed at out/Excp.exc there; the out folder exists
// before any test runs Compress.
class ZipTest : public ::testing::Test {
protected:
    TempFolder temp;
    TZip zip;

    ZipTest()
    {
        zip.ArcName = temp.File("out/Excp.exc");
        QDir().mkpath(temp.File("out"));
    }
    // One line in the form ZipEntries is compared against: the base name, a space and the file's
    // SHA-256, so a wrong name or a changed byte both fail the match.
    QString Entry(const QString& path) const { return ExtractName(path) + u' ' + FileSha256(path); }
    // With no slash lastIndexOf gives -1, so mid(0) returns the whole path.
    static QString ExtractName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }
};

TEST_F(ZipTest, StoresEachFileByItsNameAloneWithItsBytes)
{
    // Bytes follow i * 7 % 251, e.g. 0, 7, 14, and i = 36 gives 1, so the content is not uniform
    // and the hash catches a shifted or dropped byte.
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7 % 251);
    const QString image = temp.Write("deep/folder/ExcpScreen.png", picture);
    // CRLF endings and a non-ASCII letter must come back byte for byte.
    const QString text = temp.Write("ExcpText.txt", "Errore livello 0\r\nriga è\r\n");
    zip.Files = {image, text};
    zip.Overwrite = true;
    ASSERT_TRUE(zip.Compress()) << zip.ErrorText().toStdString();
    EXPECT_EQ(ZipEntries(zip.ArcName), (QStringList{Entry(image), Entry(text)}));
    // Nothing but the archive is left beside it.
    EXPECT_EQ(QDir(temp.File("out")).entryList(QDir::Files), QStringList{"Excp.exc"});
}

// Without Overwrite an existing archive is kept and an error is set; the same writer then succeeds
// once Overwrite is turned on.
TEST_F(ZipTest, ReplacesAnArchiveOnlyWithOverwrite)
{
    const QString text = temp.Write("ExcpText.txt", "new report");
    temp.Write("out/Excp.exc", "earlier archive");
    zip.Files = {text};
    EXPECT_FALSE(zip.Compress());
    EXPECT_FALSE(zip.ErrorText().isEmpty());
    EXPECT_EQ(ReadFile(zip.ArcName), QByteArray("earlier archive"));

    zip.Overwrite = true;
    ASSERT_TRUE(zip.Compress()) << zip.ErrorText().toStdString();
    EXPECT_EQ(ZipEntries(zip.ArcName), QStringList{Entry(text)});
}

struct FailureCase {
    const char* name;
    std::function<void(TZip&, TempFolder&)> arrange;
};

class ZipFailure : public ZipTest, public ::testing::WithParamInterface<FailureCase> {};

// Overwrite is on, so a kept archive shows that the failure left it alone, not that the overwrite
// rule refused.
TEST_P(ZipFailure, SaysWhyAndKeepsTheEarlierArchive)
{
    temp.Write("out/Excp.exc", "earlier archive");
    zip.Overwrite = true;
    GetParam().arrange(zip, temp);
    EXPECT_FALSE(zip.Compress());
    EXPECT_FALSE(zip.ErrorText().isEmpty());
    EXPECT_EQ(ReadFile(temp.File("out/Excp.exc")), QByteArray("earlier archive"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipFailure,
    ::testing::Values(
        FailureCase{"MissingFile",
                    [](TZip& zip, TempFolder& temp) {
                        zip.Files = {temp.Write("a.txt", "a"), temp.File("missing.png")};
                    }},
        FailureCase{"TwoFilesOfOneName",
                    [](TZip& zip, TempFolder& temp) {
                        // Both reduce to a.txt once their folders are dropped.
                        zip.Files = {temp.Write("one/a.txt", "1"), temp.Write("two/a.txt", "2")};
                    }},
        FailureCase{"NothingToArchive", [](TZip& zip, TempFolder&) { zip.Files.clear(); }},
        FailureCase{"FolderIsAFile",
                    [](TZip& zip, TempFolder& temp) {
                        // The archive's parent is a plain file, so its folder cannot exist.
                        zip.ArcName = temp.Write("file", "x") + QStringLiteral("/Excp.exc");
                        zip.Files = {temp.Write("a.txt", "a")};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
