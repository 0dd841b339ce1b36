/*
 * Tests of the string helpers: cutting text before or after a separator, replacing and removing
 * text, joining and splitting lists around a separator character, and turning line breaks into
 * other text and back. Left padding and parsing numbers under the default locale are tested too.
 * Parameterised suites give each rule a table of inputs and expected results. Most checks are
 * worked examples of an edge case, such as empty input, a missing or trailing separator, or a
 * number past int's range.
 */
#include "Support/core/Supportstring.h"
#include "vcl/core/StringList.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The characters stripped in the RemoveChars cases.
const QString kCleanSet = QStringLiteral("\\/:*?\"<>");

TEST(StrBeforeAfter, MissingSeparator)
{
    // When no separator is found, the third argument chooses between the whole string (true) and
    // an empty one; leaving it out gives the empty one.
    EXPECT_EQ(StrBefore(QStringLiteral("FormVantrel"), QStringLiteral("_"), true), QStringLiteral("FormVantrel"));
    EXPECT_EQ(StrBefore(QStringLiteral("FormVantrel"), QStringLiteral("_"), false), QString());
    EXPECT_EQ(StrBefore(QStringLiteral("FormVantrel"), QStringLiteral("_")), QString());
    // Only the first separator counts.
    EXPECT_EQ(StrBefore(QStringLiteral("Form_1_2"), QStringLiteral("_")), QStringLiteral("Form"));
    EXPECT_EQ(StrBefore(QStringLiteral("_x"), QStringLiteral("_"), true), QString());
    EXPECT_EQ(StrAfter(QStringLiteral("a=b=c"), QStringLiteral("=")), QStringLiteral("b=c"));
    // StrAfter takes no such flag: a separator at the end and a missing one both give an empty
    // string.
    EXPECT_EQ(StrAfter(QStringLiteral("abc="), QStringLiteral("=")), QString());
    EXPECT_EQ(StrAfter(QStringLiteral("abc"), QStringLiteral("=")), QString());
    EXPECT_EQ(StrAfter(QStringLiteral("a::b"), QStringLiteral("::")), QStringLiteral("b"));
    EXPECT_EQ(StrBefore(QStringLiteral("aXb"), QStringLiteral("x"), true), QStringLiteral("aXb")); // case matters
}

TEST(StrReplace, NeverLooksIntoTheReplacement)
{
    // Scanning resumes after each inserted replacement, so the {0} inside {0}x is never replaced
    // again and the call ends.
    EXPECT_EQ(StrReplace(QStringLiteral("{0}{0}"), QStringLiteral("{0}"), QStringLiteral("{0}x")),
              QStringLiteral("{0}x{0}x"));
    EXPECT_EQ(StrReplace(QStringLiteral("aaa"), QStringLiteral("a"), QString()), QString());
    // An empty pattern leaves the text as it is.
    EXPECT_EQ(StrReplace(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    EXPECT_EQ(StrReplace(QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("bAb"));
}

TEST(RemoveChars, RemovesEveryOccurrenceOfEveryCharacter)
{
    EXPECT_EQ(RemoveChars(QStringLiteral("a>b"), kCleanSet), QStringLiteral("ab"));
    EXPECT_EQ(RemoveChars(QStringLiteral("a::b::c"), kCleanSet), QStringLiteral("abc"));
    // Every listed character is removed, but the space stays.
    EXPECT_EQ(RemoveChars(QStringLiteral("AC/DC: Live?"), kCleanSet), QStringLiteral("ACDC Live"));
}

TEST(SectionSignLists, JoinSplitAndLinesAgree)
{
    TStringList list;
    list.AddStrings(QStringList{"a", "b"});
    // JoinStrings puts the separator after every item, the last included, so two items give a§b§.
    const QString joined = JoinStrings(list, SectionSign);
    EXPECT_EQ(joined, QString::fromUtf8("a§b§"));
    // SplitString drops the piece after the final separator, so the trailing § gives no empty
    // item.
    EXPECT_EQ(SplitString(joined, SectionSign)->ToStringList(), (QStringList{"a", "b"}));
    EXPECT_EQ(SeparatorToLines(joined, SectionSign), QStringLiteral("a\r\nb"));
    // An empty list joins to an empty string, not to a lone separator.
    EXPECT_EQ(JoinStrings(TStringList(), SectionSign), QString());
}

struct SplitCase {
    const char* text;
    bool trimLast;
    QStringList pieces;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, PiecesBetweenSeparators)
{
    EXPECT_EQ(SplitString(QString::fromUtf8(GetParam().text), u';', GetParam().trimLast)->ToStringList(),
              GetParam().pieces);
}

// An empty text has no pieces, while a lone separator gives one empty piece. Inner empty pieces
// are kept, a trailing separator adds none, and blanks stay. trimLast trims only the last piece.
INSTANTIATE_TEST_SUITE_P(Cases, Split,
                         ::testing::Values(SplitCase{"", false, {}}, SplitCase{";", false, {""}},
                                           SplitCase{"a;;b", false, {"a", "", "b"}},
                                           SplitCase{"a;b;", false, {"a", "b"}},
                                           SplitCase{"a; b ", false, {"a", " b "}},
                                           SplitCase{" a ; b ", true, {" a ", "b"}},
                                           SplitCase{" a ;", true, {" a "}}));

TEST(ReplaceLineBreaks, EveryKindOfBreakIsReplaced)
{
    EXPECT_EQ(ReplaceLineBreaks(QStringLiteral("a\r\nb\rc\nd"), QStringLiteral(" ")), QStringLiteral("a b c d"));
    // LF CR is two breaks; CR LF is one.
    EXPECT_EQ(ReplaceLineBreaks(QStringLiteral("a\n\rb"), QStringLiteral("\\n")), QStringLiteral("a\\n\\nb"));
    EXPECT_EQ(ReplaceLineBreaks(QStringLiteral("no break"), QStringLiteral(" ")), QStringLiteral("no break"));
}

TEST(LinesToSeparator, OnePiecePerLine)
{
    const QChar s = SectionSign;
    // Each line is followed by the separator, the last line too.
    EXPECT_EQ(LinesToSeparator(QStringLiteral("one\r\ntwo"), s), QString::fromUtf8("one§two§"));
    // A final CR LF does not add an empty line.
    EXPECT_EQ(LinesToSeparator(QStringLiteral("one\r\ntwo\r\n"), s), QString::fromUtf8("one§two§"));
    // A leading CR LF gives an empty first piece.
    EXPECT_EQ(LinesToSeparator(QStringLiteral("\r\nx"), s), QString::fromUtf8("§x§"));
    // Empty text counts as one empty line, so it gives a lone separator, unlike JoinStrings of an
    // empty list.
    EXPECT_EQ(LinesToSeparator(QString(), s), QString::fromUtf8("§"));
}

TEST(PadLeft, PadsThenKeepsTheLastCharacters)
{
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 2, QStringLiteral("0")), QStringLiteral("07"));
    EXPECT_EQ(PadLeft(QStringLiteral("12"), 2, QStringLiteral("0")), QStringLiteral("12"));
    EXPECT_EQ(PadLeft(QStringLiteral("123"), 2, QStringLiteral("0")), QStringLiteral("23"));
    // The pad string is put in front until the text reaches the width, then the last width
    // characters are kept: ab7, then abab7, then keep 4 to get bab7.
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 4, QStringLiteral("ab")), QStringLiteral("bab7"));
    // An empty pad string cannot lengthen the text, so it comes back unpadded.
    EXPECT_EQ(PadLeft(QStringLiteral("7"), 3, QString()), QStringLiteral("7")); // ends
}

struct NumberCase {
    const char* locale;
    const char* text;
    std::optional<double> floatValue;
    std::optional<int> intValue;
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

// Stored settings and colour files depend on these rules.
TEST_P(Numbers, FollowTheComponentLibrary)
{
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // other tests keep their locale.
    const QLocale previous;
    // The default locale decides which decimal separator StrToFloatSafe accepts.
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().locale)));
    const QString text = QString::fromLatin1(GetParam().text);
    EXPECT_DOUBLE_EQ(StrToFloatSafe(text, -99.5), GetParam().floatValue.value_or(-99.5)) << GetParam().text;
    EXPECT_EQ(StrToIntDefault(text, -99), GetParam().intValue.value_or(-99)) << GetParam().text;
    QLocale::setDefault(previous);
}

// Under it_IT only a comma separates decimals. Leading blanks are allowed but trailing text is
// not. $FF is read as hex only by the integer parser, and 2147483648 is past int's range, so only
// the float parses. 1e3 is an exponent that only the float reader takes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Numbers,
    ::testing::Values(NumberCase{"C", "", std::nullopt, std::nullopt},
                      NumberCase{"C", "abc", std::nullopt, std::nullopt},
                      NumberCase{"C", "  12", 12.0, 12}, NumberCase{"C", "-3", -3.0, -3},
                      NumberCase{"C", "1.5", 1.5, std::nullopt}, NumberCase{"it_IT", "1,5", 1.5, std::nullopt},
                      NumberCase{"it_IT", "1.5", std::nullopt, std::nullopt},
                      NumberCase{"C", "$FF", std::nullopt, 255}, NumberCase{"C", "12abc", std::nullopt, std::nullopt},
                      NumberCase{"C", "2147483648", 2147483648.0, std::nullopt},
                      NumberCase{"C", "969696", 969696.0, 969696}, NumberCase{"C", "1e3", 1000.0, std::nullopt}));

TEST(Numbers, DefaultOfTheIntegerConversionIsZero)
{
    // The default argument of StrToIntDefault is 0.
    EXPECT_EQ(StrToIntDefault(QStringLiteral("x")), 0);
}

} // namespace
