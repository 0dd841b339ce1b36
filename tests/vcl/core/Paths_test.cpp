/*
 * Checks the path helpers on plain strings, with no file touched. The last test checks that
 * FittedName cuts a name so that its UTF-8 bytes, extension included, stay within MaxNameBytes
 * without splitting a character.
 */
#include "vcl/core/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, JoinPutsExactlyOneSeparator)
{
    EXPECT_EQ(PathJoin(QStringLiteral("/data"), QStringLiteral("Config")), QStringLiteral("/data/Config"));
    // Slashes on both sides of the join collapse into one. An empty folder gives the name alone,
    // and the root keeps its single slash.
    EXPECT_EQ(PathJoin(QStringLiteral("/data/"), QStringLiteral("/Config")), QStringLiteral("/data/Config"));
    EXPECT_EQ(PathJoin(QString(), QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(PathJoin(QStringLiteral("/"), QStringLiteral("etc")), QStringLiteral("/etc"));
}

TEST(Paths, PartsOfAPath)
{
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/m/Langs/English.lng")), QStringLiteral("/m/Langs/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("English.lng")), QString());
    EXPECT_EQ(ExtractFileName(QStringLiteral("/m/Song.Title.mp3")), QStringLiteral("Song.Title.mp3"));
    // Only the last dot of the name counts, and a dot in a folder's name is no extension.
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/m.d/Song.Title.mp3")), QStringLiteral(".mp3"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/m.d/README")), QString());
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a//")), QStringLiteral("/a"));
    // The root is not stripped down to an empty path.
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(PathFromBackslashes(QStringLiteral("Grelvant\\Sorvell")), QStringLiteral("Grelvant/Sorvell"));
}

namespace {

struct FitCase {
    const char* what;
    QString name;
    QString extension;
    QString expected;
};

} // namespace

TEST(Paths, NamesLongerThanTheFileSystemTakesAreCutAtACharacter)
{
    // 100 characters of 3 bytes make 300 bytes. With ".WAV", 251 bytes remain, and 251 / 3 gives
    // 83 characters; with no extension, 255 / 3 gives 85.
    const QString cjk = QString(100, QChar(0x97F3));              // 3 bytes each
    // 253 + 1 + 2 + 1 = 257 bytes. Cutting at 255 would keep the e without its accent, so the e
    // goes too, leaving the 253 a's.
    const QString accented = QString(253, u'a') + QStringLiteral("e\u0301x"); // "é" as two code points
    // 248 + 4 + 4 = 256 bytes. One emoji still fits, at 252 bytes, but the second would reach 256.
    const QString emoji = QString(248, u'a') + QStringLiteral("\U0001F3B5\U0001F3B5"); // 4 bytes each
    const std::vector<FitCase> cases = {
        {"fits", QStringLiteral("1. Intro"), QStringLiteral(".MP3"), QStringLiteral("1. Intro.MP3")},
        {"exactly 255 bytes", QString(251, u'x'), QStringLiteral(".MP3"), QString(251, u'x') + ".MP3"},
        {"one byte over", QString(252, u'x'), QStringLiteral(".OGG"), QString(251, u'x') + ".OGG"},
        {"CJK", cjk, QStringLiteral(".WAV"), cjk.left(83) + ".WAV"},
        {"a folder", cjk, QString(), cjk.left(85)},
        {"an accent stays with its letter", accented, QString(), QString(253, u'a')},
        {"a surrogate pair is not split", emoji, QString(), QString(248, u'a') + QStringLiteral("\U0001F3B5")},
    };
    for (const FitCase& c : cases) {
        const QString fitted = FittedName(c.name, c.extension);
        EXPECT_EQ(fitted, c.expected) << c.what;
        EXPECT_LE(fitted.toUtf8().size(), MaxNameBytes) << c.what;
    }
}
