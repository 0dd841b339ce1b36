/*
 * Checks the CDDB text helpers on known inputs: URL encoding, splitting an address for the hello,
 * strict decimal parsing and the checks on text taken from a server.
 */
#include "cddb/CddbText.h"
#include "vcl/core/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(CddbTextTest, UrlEncodeKeepsOnlyLettersAndDigits)
{
    EXPECT_EQ(UrlEncode(QStringLiteral("cddb query 0c01a302 2 150 14270 421")),
              QByteArray("cddb+query+0c01a302+2+150+14270+421"));
    // Every punctuation mark, even . _ - and ~, becomes %XX with upper-case hex digits; only a
    // blank becomes +.
    EXPECT_EQ(UrlEncode(QStringLiteral("1.0_a-b~&=+%")), QByteArray("1%2E0%5Fa%2Db%7E%26%3D%2B%25"));
    // Level 5 text is ISO-8859-1.
    EXPECT_EQ(UrlEncode(QStringLiteral("Caf\u00e9")), QByteArray("Caf%E9"));
}

TEST(CddbTextTest, HelloUserAndHostSplitsAtTheLastAtSign)
{
    EXPECT_EQ(HelloUserAndHost(QStringLiteral("a@b")), QStringLiteral("a b"));
    EXPECT_EQ(HelloUserAndHost(QStringLiteral("odd@name@host.org")), QStringLiteral("odd@name host.org"));
    EXPECT_EQ(HelloUserAndHost(QStringLiteral("nobody")), QString());
}

TEST(CddbTextTest, DecimalValueRefusesAnythingButDigits)
{
    EXPECT_EQ(DecimalValue(QStringLiteral("210")), 210);
    EXPECT_EQ(DecimalValue(QStringLiteral(" 7 ")), 7);
    // Blanks around the digits are accepted, but empty text, signs, other characters and a value
    // too large to hold all throw.
    for (const char* bad : {"", "2x0", "-5", "+5", "<ht", "99999999999"})
        EXPECT_THROW(DecimalValue(QString::fromLatin1(bad)), Exception) << bad;
}

TEST(CddbTextTest, ServerTextIsCheckedBeforeItGoesIntoAUrlOrHeader)
{
    EXPECT_TRUE(IsCddbCategory(QStringLiteral("rock")));
    EXPECT_TRUE(IsCddbCategory(QStringLiteral("Soundtrack")));
    // An & here would add a parameter to the request URL.
    EXPECT_FALSE(IsCddbCategory(QStringLiteral("rock&cmd=sites")));
    EXPECT_FALSE(IsCddbCategory(QString()));
    EXPECT_TRUE(IsDiscIdText(QStringLiteral("0c01A302")));
    EXPECT_FALSE(IsDiscIdText(QStringLiteral("0c01a30")));
    EXPECT_FALSE(IsDiscIdText(QStringLiteral("0c01a30g")));
    // Control characters and blanks are removed from both ends, while the inner blank stays.
    EXPECT_EQ(TrimControls(QStringLiteral("\x01 \tx y\r\n")), QStringLiteral("x y"));
}

} // namespace
