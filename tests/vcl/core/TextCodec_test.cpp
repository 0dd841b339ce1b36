/*
 * Checks the text codec: raw bytes decode as UTF-8, with or without a byte-order mark, and
 * otherwise as Windows-1252. Line ends are split and rewritten as CRLF. Files read and write back
 * unchanged, failures report their reason, and a failed write leaves the old file whole.
 */
#include "vcl/core/TextCodec.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    QByteArray bytes;
    QString text;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ChoosesUtf8OrWindows1252)
{
    EXPECT_EQ(TextCodec::Decode(GetParam().bytes), GetParam().text);
}

// Each case pairs raw bytes with the expected text. A byte-order mark followed by bytes that are
// not valid UTF-8 still falls back to Windows-1252 and drops the mark, and empty bytes decode to a
// null QString.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    ::testing::Values(
        DecodeCase{QByteArray("caff\xE8 \xA7 1", 9), QString::fromUtf8("caffè § 1")},          // 1252
        DecodeCase{QByteArray("\xEF\xBB\xBF" "caff\xC3\xA8 \xC2\xA7"), QString::fromUtf8("caffè §")}, // UTF-8 + BOM
        DecodeCase{QByteArray("\x80\x99\x9F\x81"), QString::fromUtf8("€™Ÿ\u0081")},            // 0x80-0x9F table
        DecodeCase{QByteArray("\xEF\xBB\xBF" "\xE8"), QString::fromUtf8("è")},                  // BOM, then 1252
        DecodeCase{QByteArray("plain"), QStringLiteral("plain")}, DecodeCase{QByteArray(), QString()}));

// A trailing line end adds no empty last line, but a lone CRLF yields one empty line and an empty
// string yields no lines.
TEST(SplitLines, AcceptsEveryLineEnd)
{
    EXPECT_EQ(TextCodec::SplitLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(TextCodec::SplitLines(QStringLiteral("a\n\nb\n")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(TextCodec::SplitLines(QStringLiteral("\r\n")), QStringList{""});
    EXPECT_TRUE(TextCodec::SplitLines(QString()).isEmpty());
}

TEST(WithCrLf, MakesEveryLineEndCrLf)
{
    EXPECT_EQ(TextCodec::WithCrLf(QStringLiteral("a\r\nb\nc\rd\n\n")), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n"));
    EXPECT_EQ(TextCodec::WithCrLf(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(TextFiles, Windows1252FileReadsBackAsUtf8AfterWriting)
{
    TempFolder folder;
    // The literal is split before "due" because a hex escape would otherwise swallow the following
    // hex digit d.
    const QString path = folder.Write(QStringLiteral("lang.lng"), QByteArray("LBL_X=Citt\xE0\xA7" "due\r\n"));
    QString text;
    ASSERT_TRUE(TextCodec::ReadTextFile(path, text));
    EXPECT_EQ(text, QString::fromUtf8("LBL_X=Città§due\r\n"));
    ASSERT_TRUE(TextCodec::WriteTextFile(path, text));
    QString again;
    ASSERT_TRUE(TextCodec::ReadTextFile(path, again));
    EXPECT_EQ(again, text);
    EXPECT_FALSE(TextCodec::ReadTextFile(folder.File(QStringLiteral("none")), text));
    QString error;
    // Writing beneath a regular file fails, and the error text carries the system's reason.
    EXPECT_FALSE(TextCodec::WriteTextFile(path + QStringLiteral("/x"), text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Not a directory"))) << error.toStdString();
}

TEST(TextFiles, AWriteCutShortLeavesThePreviousFileWholeAndSaysWhy)
{
    TempFolder folder;
    const QByteArray previous("Face=255\r\n");
    const QString path = folder.Write(QStringLiteral("Settings.ini"), previous);
    QString error;
    bool written = true;
    {
        // The limit holds only inside this block, so the later reads of the file run without it;
        // the 200-character text goes past the limit of 100.
        const FileSizeLimit fullDisk(100);
        written = TextCodec::WriteTextFile(path, QString(200, QLatin1Char('x')), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous);
    // Hidden entries are counted too, so a single entry means no temporary file survived the
    // failed write.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
}

} // namespace
