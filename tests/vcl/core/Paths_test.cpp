#include "vcl/core/Paths.h"

#include <gtest/gtest.h>

TEST(Paths, JoinPutsExactlyOneSeparator)
{
    EXPECT_EQ(PathJoin(QStringLiteral("/data"), QStringLiteral("Config")), QStringLiteral("/data/Config"));
    EXPECT_EQ(PathJoin(QStringLiteral("/data/"), QStringLiteral("/Config")), QStringLiteral("/data/Config"));
    EXPECT_EQ(PathJoin(QString(), QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(PathJoin(QStringLiteral("/"), QStringLiteral("etc")), QStringLiteral("/etc"));
}

TEST(Paths, PartsOfAPath)
{
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/m/Langs/English.lng")), QStringLiteral("/m/Langs/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("English.lng")), QString());
    EXPECT_EQ(ExtractFileName(QStringLiteral("/m/Song.Title.mp3")), QStringLiteral("Song.Title.mp3"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/m.d/Song.Title.mp3")), QStringLiteral(".mp3"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/m.d/README")), QString());
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a//")), QStringLiteral("/a"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(PathFromBackslashes(QStringLiteral("Grelvant\\Sorvell")), QStringLiteral("Grelvant/Sorvell"));
}
