// The marked-up text panel: parsing, the layout of rows with a fixed-width measurer, and the
// control as it paints.

#include "Support/gui/HintBox.h"
#include "Support/gui/HintBoxLayout.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Forms.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide and 10 high, in every style.
class FixedWidth : public IHintMeasurer {
public:
    // Measures 10 pixels per character whatever the style, so a row width in characters is the
    // usable width divided by 10.
    QSize TextExtent(const QString& text, int) const override { return {10 * int(text.size()), 10}; }
};

// Turns style bits into bracketed letters, as [BI] for bold and italic, or nothing when no bit is
// set.
QString Styles(int styles)
{
    QString letters;
    for (auto [bit, letter] : {std::pair{fsBold, 'B'}, {fsItalic, 'I'}, {fsUnderline, 'U'}, {fsStrikeOut, 'S'}})
        if (styles & bit)
            letters += QChar::fromLatin1(letter);
    return letters.isEmpty() ? QString() : u'[' + letters + u']';
}

// "x,y [styles]text" for every row.
QStringList Rows(const std::vector<THintRow>& rows)
{
    QStringList shown;
    for (const THintRow& row : rows)
        shown.append(QStringLiteral("%1,%2 %3%4").arg(row.X).arg(row.Y).arg(Styles(row.Styles), row.Text));
    return shown;
}

// Concatenates the segments of every line in order, as the box parses its lines.
std::vector<THintSegment> Parse(const QStringList& lines)
{
    std::vector<THintSegment> segments;
    for (const QString& line : lines) {
        const std::vector<THintSegment> more = ParseHintLine(line);
        segments.insert(segments.end(), more.begin(), more.end());
    }
    return segments;
}

struct LayoutCase {
    const char* name;
    QStringList lines;
    QStringList rows;
    // Left, top, right and bottom of the text area; with the shadow of 4 taken off the right, 188
    // pixels hold 18 characters of 10.
    THintTextArea area{4, 4, 196, 196}; // a 200 by 200 box with a shadow of 4: 18 characters a row
};

class HintLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HintLayout, RowsOfTheMarkedUpLines)
{
    EXPECT_EQ(Rows(LayoutHintSegments(Parse(GetParam().lines), GetParam().area, 4, FixedWidth())), GetParam().rows);
}

// Rows are 10 high from y 4; right-aligned rows end at 192, so "uno" of 30 pixels starts at 162,
// and "Titolo" of 60 pixels centres at 66, which is (192 - 60) / 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, HintLayout,
    ::testing::Values(
        // Tags take no width: with them counted the first row could not hold "per".
        LayoutCase{"BoldPairsStayOnTheirRows",
                   {"Premi <b>Salva</b> per salvare e <b>Invia</b> per inviare."},
                   {"4,4 Premi <b>Salva</b> per", "4,14 salvare e <b>Invia</b>", "4,24 per inviare."}},
        LayoutCase{"BoldAcrossRows",
                   {"<B>uno due tre quattro cinque sei</B> sette"},
                   {"4,4 <B>uno due tre", "4,14 [B]quattro cinque sei</B>", "4,24 sette"}},
        LayoutCase{"BreakEndsARow", {"uno<br>due"}, {"4,4 uno", "4,14 due"}},
        LayoutCase{"BreakAtTheEndLeavesABlankRow", {"uno<BR>", "tre"}, {"4,4 uno", "4,24 tre"}},
        LayoutCase{"CentredTitleThenLeft", {"<CENTER>Titolo</CENTER>resto"}, {"66,4 Titolo", "4,14 resto"}},
        LayoutCase{"LowerCaseCentre", {"<center>Titolo</center> resto"}, {"66,4 Titolo", "4,14 resto"}},
        LayoutCase{"OpenCentreEndsWithItsEntry", {"<CENTER>Titolo", "resto"}, {"66,4 Titolo", "4,14 resto"}},
        LayoutCase{"RightClosedByCentre", {"<RIGHT>uno</CENTER>due"}, {"162,4 uno", "4,14 due"}},
        LayoutCase{"RightInLowerCase", {"<right>uno"}, {"162,4 uno"}},
        LayoutCase{"UnknownTagsAndLoneSignsAreText",
                   {"a <FONT> b", "1 < 2 > 0"},
                   {"4,4 a <FONT> b", "4,14 1 < 2 > 0"}},
        LayoutCase{"AnUnknownTagIsDrawnAndNeverSplit",
                   {"abcdefghijkl <FONT>"},
                   {"4,4 abcdefghijkl", "4,14 <FONT>"}},
        LayoutCase{"ALoneBoldTagTakesNoRow",
                   {"<B>", "grassetto", "</b>", "piano"},
                   {"4,4 [B]grassetto", "4,14 piano"}},
        LayoutCase{"TagsWithABlankTakeARow", {"<B> <I>", "x"}, {"4,4 <B> <I>", "4,14 [BI]x"}},
        LayoutCase{"WrapsAtTheLastBlankAndDropsIt",
                   {"aaaa bbbb cccc dddd eeee"},
                   {"4,4 aaaa bbbb cccc", "4,14 dddd eeee"}},
        LayoutCase{"ALongWordIsCutWithoutLosingACharacter",
                   {"abcdefghijklmnopqrstuvwxyz"},
                   {"4,4 abcdefghijklmnopqr", "4,14 stuvwxyz"}},
        LayoutCase{"ACutNeverSplitsATag",
                   {"abcdefghijklmnopq<b>rstu"},
                   {"4,4 abcdefghijklmnopq<b>r", "4,14 [B]stu"}},
        LayoutCase{"RowsReachingTheBottomAreNotDrawn",
                   {"1", "2", "3", "4", "5"},
                   {"4,4 1", "4,14 2", "4,24 3"},
                   {4, 4, 196, 36}},
        LayoutCase{"ARowHoldsAtLeastOneCharacter", {"ab"}, {"4,4 a", "4,14 b"}, {4, 4, 8, 196}},
        LayoutCase{"WithoutTheBoxTheShadowStillNarrowsTheRows",
                   {"aaaa bbbb cccc dddd"},
                   {"0,0 aaaa bbbb cccc", "0,10 dddd"},
                   {0, 0, 190, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HintLayout, WithoutMarkUpTagsAreTextAndEveryRowIsLeftAligned)
{
    // Without mark-up the tags count as 16 characters of text, the empty line leaves the row at 14
    // blank, and wrapping works as with mark-up.
    EXPECT_EQ(Rows(LayoutPlainLines({"<CENTER><b>x</b>", "", "aaaa bbbb cccc dddd"}, {4, 4, 196, 196}, 4,
                                    FixedWidth())),
              (QStringList{"4,4 <CENTER><b>x</b>", "4,24 aaaa bbbb cccc", "4,34 dddd"}));
}

struct ParseCase {
    const char* name;
    const char* entry;
    std::vector<THintSegment> segments;
};

class HintParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HintParse, SegmentsOfAnEntry)
{
    EXPECT_EQ(ParseHintLine(QString::fromUtf8(GetParam().entry)), GetParam().segments);
}

// A break drops the blanks and tab after it, a centre tag at the start adds no empty left segment
// before it, and blanks inside angle brackets keep the text as one left segment.
INSTANTIATE_TEST_SUITE_P(
    Cases, HintParse,
    ::testing::Values(
        ParseCase{"Empty", "", {{"", haLeft}}},
        ParseCase{"InlineTagsStay", "a <b>b</b> <x>", {{"a <b>b</b> <x>", haLeft}}},
        ParseCase{"BreakTrimsWhatFollows", "uno<br> \t due", {{"uno", haLeft}, {"due", haLeft}}},
        ParseCase{"BreakAtTheStart", "<BR>x", {{"", haLeft}, {"x", haLeft}}},
        ParseCase{"CentreAtTheStartAddsNothingBeforeIt", "<CENTER>t", {{"t", haCenter}}},
        ParseCase{"CentreClosedAtTheEnd", "a<CENTER>t</CENTER>", {{"a", haLeft}, {"t", haCenter}}},
        ParseCase{"StrayCloserBeforeATag", "1 > 0 <BR>2", {{"1 > 0 ", haLeft}, {"2", haLeft}}},
        ParseCase{"BlanksInsideMakeNoKnownTag", "a< BR >b", {{"a< BR >b", haLeft}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnlyContainsTags, NeedsAnInlineTagAndNothingElse)
{
    // True only for non-empty text made solely of tags; "<FONT>" on its own is false, while
    // "<FONT>" among inline tags counts, and a blank or an unclosed bracket makes it false.
    EXPECT_TRUE(OnlyContainsTags(QStringLiteral("<B>")));
    EXPECT_TRUE(OnlyContainsTags(QStringLiteral("<i><FONT></u>")));
    EXPECT_FALSE(OnlyContainsTags(QStringLiteral("<FONT>")));
    EXPECT_FALSE(OnlyContainsTags(QStringLiteral("<B> <I>")));
    EXPECT_FALSE(OnlyContainsTags(QStringLiteral("<B")));
    EXPECT_FALSE(OnlyContainsTags(QString()));
}

TEST(FindNext, IsOneBasedCaseSensitiveAndZeroWhenAbsent)
{
    // Start and result are one-based and the match is case-sensitive; 0 means not found, also when
    // the start lies past the end.
    EXPECT_EQ(FindNext(QStringLiteral("a<b<c"), QStringLiteral("<"), 1), 2);
    EXPECT_EQ(FindNext(QStringLiteral("a<b<c"), QStringLiteral("<"), 3), 4);
    EXPECT_EQ(FindNext(QStringLiteral("aBc"), QStringLiteral("b"), 1), 0);
    EXPECT_EQ(FindNext(QStringLiteral("abc"), QStringLiteral("c"), 4), 0);
}

// The control on a form, shown offscreen.
class HintBoxControl : public ::testing::Test {
protected:
    // The form is declared first so it exists when the box is built on it.
    TForm form{nullptr};
    THintBox* box = new THintBox(&form);

    HintBoxControl()
    {
        form.resize(300, 300);
        form.show();
    }
    QImage Painted() { return box->grab().toImage(); }
    // Pixels darker than mid-grey inside the text area.
    int Ink()
    {
        const QImage image = Painted();
        int dark = 0;
        for (int y = 4; y < image.height() - 8; ++y)
            for (int x = 4; x < image.width() - 8; ++x)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    }
};

TEST_F(HintBoxControl, StartsAsADefaultBox)
{
    EXPECT_EQ(box->size(), QSize(200, 200));
    EXPECT_EQ(box->Color(), clInfoBk);
    EXPECT_EQ(box->ShadowColor(), clGray);
    EXPECT_EQ(box->ShadowSize(), 4);
    EXPECT_TRUE(box->HTMLFormatting());
    EXPECT_TRUE(box->DrawHintBox());
    EXPECT_TRUE(box->isVisible());
}

TEST_F(HintBoxControl, ShadowSizeGrowsTheControlByTheDifferenceAndIgnoresNegatives)
{
    // Going from 4 to 6 grows both sides by the difference of 2, from 200 to 202; a negative size
    // is refused and changes nothing.
    box->SetShadowSize(6);
    EXPECT_EQ(box->size(), QSize(202, 202));
    box->SetShadowSize(-1);
    EXPECT_EQ(box->ShadowSize(), 6);
    EXPECT_EQ(box->size(), QSize(202, 202));
    box->SetShadowSize(2);
    // Shrinking to 2 takes 4 off each side of 202, giving 198.
    EXPECT_EQ(box->size(), QSize(198, 198));
}

TEST_F(HintBoxControl, ChangesOfTheLinesAreParsedAtOnce)
{
    box->Lines().Add(QStringLiteral("a<BR>b"));
    // Adding a line parses it at once: "a<BR>b" gives two segments.
    EXPECT_EQ(box->Segments().size(), 2u);
    TStringList lines;
    lines.AddStrings(QStringList{"<CENTER>x", "y"});
    box->SetLines(lines);
    EXPECT_EQ(box->Segments(), (std::vector<THintSegment>{{"x", haCenter}, {"y", haLeft}}));
    box->SetHTMLFormatting(false);
    box->Lines().Add(QStringLiteral("z"));
    EXPECT_EQ(box->Segments().size(), 2u); // without mark-up nothing is parsed
    box->SetHTMLFormatting(true);
    // Switching mark-up back on parses all three lines again.
    EXPECT_EQ(box->Segments().size(), 3u);
}

TEST_F(HintBoxControl, PaintsTheBoxWithItsShadowOrThePlainBackground)
{
    const QImage boxed = Painted();
    // The outline at the top-left, the grey shadow at the bottom-right corner, and the box colour
    // inside.
    EXPECT_EQ(boxed.pixelColor(0, 0), QColor(Qt::black));                // the outline
    EXPECT_EQ(boxed.pixelColor(199, 199), QColor(128, 128, 128));        // the shadow
    EXPECT_EQ(boxed.pixelColor(50, 50), ToQColor(clInfoBk));             // the box
    // The top-right corner lies beside the offset shadow, so it shows the form's own background.
    EXPECT_EQ(boxed.pixelColor(199, 0), form.palette().color(QPalette::Window)); // beside the shadow

    box->SetDrawHintBox(false);
    const QImage plain = Painted();
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 199), QPoint(50, 50)})
        EXPECT_EQ(plain.pixelColor(corner), form.palette().color(QPalette::Window));
}

TEST_F(HintBoxControl, DrawsBoldWhereTheTagsSayAndTagsAsTextWithoutMarkUp)
{
    box->Lines().Add(QStringLiteral("WWWW"));
    // The plain text sets the baseline count of dark pixels.
    const int plain = Ink();
    box->Lines().SetStrings(0, QStringLiteral("<b>WWWW</b>"));
    // The same letters between bold tags must darken more pixels than the plain ones.
    const int bold = Ink();
    EXPECT_GT(plain, 0);
    EXPECT_GT(bold, plain);
    box->SetHTMLFormatting(false);
    EXPECT_GT(Ink(), bold); // the tags are drawn as text
}

} // namespace
