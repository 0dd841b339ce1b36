/*
 * Tests the xmcd entry text layer: escaping of breaks and tabs, parsing keyword lines into a
 * TCDInfo, and forming an entry from a disc through TCddb. Parsed is the common path: it hands a
 * list of lines to ParseXmcdEntry and returns the filled record, so each case states only lines
 * and checks. TwoTrackDisc is a fixed record shared by the formatting, empty-field and refusal
 * tests. Round-trip tests form an entry, pass each line through AsRead as a server would keep it,
 * and parse it back. Tests on TCddb move text through SetEntryLine and GetEntryLine around
 * FormCurrentEntry and ParseCurrentEntry.
 */
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/CddbText.h"
#include "cddb/XmcdEntry.h"
#include "vcl/core/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(XmcdEntryTest, EscapesTranslateLineBreaksAndTabs)
{
    EXPECT_EQ(UnescapeEntryText(QStringLiteral("line one\\nline two\\tend")), QStringLiteral("line one\r\nline two\tend"));
    EXPECT_EQ(EscapeEntryText(QStringLiteral("a\r\nb\rc\nd\te")), QStringLiteral("a\\nb\\nc\\nd\\te"));
    EXPECT_EQ(UnescapeEntryText(EscapeEntryText(QStringLiteral("x\r\ny\tz"))), QStringLiteral("x\r\ny\tz"));
}

// One row of the parse table: a name for SCOPED_TRACE, the entry lines, and a check run on the
// parsed record.
struct ParseCase {
    const char* name;
    QStringList lines;
    std::function<void(const TCDInfo&)> check;
};

// Parses into a default-constructed record, so any field the lines never name keeps its default.
// An exception from the parser passes straight to the caller, which BadNumbersRaise relies on.
TCDInfo Parsed(const QStringList& lines)
{
    TCDInfo info;
    ParseXmcdEntry(std::vector<QString>(lines.begin(), lines.end()), info);
    return info;
}

TEST(XmcdEntryTest, ParsesTheFieldsOfAnEntry)
{
    // Lines with the same keyword are joined before DTITLE is split at " / ", so the split may
    // fall in any piece: "Long Artist Na" and "me / The Title" give the artist "Long Artist Name".
    // An escape cut between lines still decodes. Without a separator, the whole text is the
    // artist. Keywords match in any case, and TTITLE123 fills slot 1. DISCID does not reach
    // DiscId, and PLAYORDER, unknown keywords and empty lines are skipped.
    const ParseCase cases[] = {
        {"DiscTitleOnOneLine", {"DTITLE=Some Artist / Some Title"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "Some Artist"); EXPECT_EQ(i.Title, "Some Title"); }},
        {"DiscTitleSplitBeforeSeparator", {"DTITLE=Long Artist Na", "DTITLE=me / The Title"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "Long Artist Name"); EXPECT_EQ(i.Title, "The Title"); }},
        {"DiscTitleSplitAfterSeparator", {"DTITLE=Artist / The Lo", "DTITLE=ng Title"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "Artist"); EXPECT_EQ(i.Title, "The Long Title"); }},
        {"DiscTitleOverThreeLines", {"DTITLE=An Art", "DTITLE=ist Na", "DTITLE=me / T\\ti", "DTITLE=tle"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "An Artist Name"); EXPECT_EQ(i.Title, "T\title"); }},
        {"DiscTitleWithEmptyTitle", {"DTITLE=Artist /"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "Artist"); EXPECT_EQ(i.Title, ""); }},
        {"DiscTitleWithEmptyTitleOverTwoLines", {"DTITLE=Art", "DTITLE=ist /"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "Artist"); EXPECT_EQ(i.Title, ""); }},
        {"DiscTitleWithEmptyArtist", {"DTITLE= / Title"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, ""); EXPECT_EQ(i.Title, "Title"); }},
        {"DiscTitleWithoutSeparator", {"DTITLE=Only Artist"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Artist, "Only Artist"); EXPECT_EQ(i.Title, ""); }},
        {"TwoDigitTrack", {"TTITLE12=abc"}, [](const TCDInfo& i) { EXPECT_EQ(i.TTitle[12], "abc"); }},
        {"TrackContinued", {"TTITLE1=ab", "TTITLE1=cd"}, [](const TCDInfo& i) { EXPECT_EQ(i.TTitle[1], "abcd"); }},
        {"EscapeSplitAcrossLines", {"TTITLE3=one\\", "TTITLE3=ntwo"},
         [](const TCDInfo& i) { EXPECT_EQ(i.TTitle[3], "one\r\ntwo"); }},
        {"LowerCaseKeyword", {"ttitle0=x"}, [](const TCDInfo& i) { EXPECT_EQ(i.TTitle[0], "x"); }},
        {"LongTrackNumberTakesFirstDigit", {"TTITLE123=y"}, [](const TCDInfo& i) { EXPECT_EQ(i.TTitle[1], "y"); }},
        {"ExtendedDiscData", {"EXTD=line one\\nline two"},
         [](const TCDInfo& i) { EXPECT_EQ(i.ExtD, "line one\r\nline two"); }},
        {"ExtendedTrackText", {"EXTT7=a\\tb", "EXTT7=c"}, [](const TCDInfo& i) { EXPECT_EQ(i.ExtT[7], "a\tbc"); }},
        {"YearAndGenre", {"DYEAR=1999", "DGENRE=Art", "DGENRE= Rock"},
         [](const TCDInfo& i) { EXPECT_EQ(i.Year, "1999"); EXPECT_EQ(i.Genre, "Art Rock"); }},
        {"RevisionAndIgnoredLines", {"# Revision: 17", "# Submitted via: x", "DISCID=ffffffff", "PLAYORDER=1,2", "FOO=bar", ""},
         [](const TCDInfo& i) { EXPECT_EQ(i.Revision, 17); EXPECT_EQ(i.DiscId, ""); }},
    };
    // The checks carry no name of their own, so SCOPED_TRACE tags any failure inside one with its
    // case.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Parsed(c.lines));
    }
}

TEST(XmcdEntryTest, BadNumbersRaise)
{
    // A revision that is not a number, a TTITLE with no track number, a letter as the number and a
    // minus sign must each throw Exception instead of yielding a record.
    for (const char* line : {"# Revision: x", "TTITLE=abc", "EXTTa=b", "TTITLE-1=z"})
        EXPECT_THROW(Parsed({QString::fromLatin1(line)}), Exception) << line;
}

// Tracks start at frames 150 and 14270 and the lead-out is at 31580. The year holds a CR LF and
// the second title a tab, so the formed lines show both escapes.
TCDInfo TwoTrackDisc()
{
    TCDInfo info;
    info.TOC = MakeToc({{150, 14270}, 31580});
    info.DiscId = QStringLiteral("0c01a302");
    info.Artist = QStringLiteral("Artist");
    info.Title = QStringLiteral("Title");
    info.Year = QStringLiteral("19\r\n99");
    info.Genre = QStringLiteral("Rock");
    info.TTitle[0] = QStringLiteral("One");
    info.TTitle[1] = QStringLiteral("Two\tParts");
    info.ExtD = QStringLiteral("Notes");
    info.Revision = 2;
    return info;
}

TEST(XmcdEntryTest, FormCurrentEntryWritesTheEntryOfTheDisc)
{
    // The three client fields joined with blanks become the "Submitted via" line. The line set at
    // 30 is left from before and must be gone once the entry is formed.
    TCddb cddb;
    cddb.ClientName = QStringLiteral("X");
    cddb.ClientVersion = QStringLiteral("1.0");
    cddb.ClientComments = QStringLiteral("hi");
    cddb.SetEntryLine(30, QStringLiteral("old line"));
    cddb.SetCDInfo(TwoTrackDisc());
    ASSERT_TRUE(cddb.FormCurrentEntry());

    // The disc length is 31580 frames at 75 per second, 421.07, written as 421. Every track gets
    // an EXTT line even when its text is empty, and PLAYORDER is written empty.
    const QStringList expected = {
        "# xmcd", "#", "# Track frame offsets:", "#\t150", "#\t14270", "#", "# Disc length: 421 seconds", "#",
        "# Revision: 2", "# Submitted via: X 1.0 hi", "#", "DISCID=0c01a302", "DTITLE=Artist / Title",
        "DYEAR=19\\n99", "DGENRE=Rock", "TTITLE0=One", "TTITLE1=Two\\tParts", "EXTD=Notes", "EXTT0=", "EXTT1=",
        "PLAYORDER=",
    };
    // 15 + 3n lines for n tracks, then an empty line.
    ASSERT_EQ(expected.size(), 15 + 3 * 2);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cddb.GetEntryLine(i), expected[i]) << i;
    EXPECT_EQ(cddb.GetEntryLine(21), QString());
    EXPECT_EQ(cddb.GetEntryLine(30), QString());
}

// What a server keeps of a line: the line without blanks and controls at its ends.
QStringList AsRead(const QStringList& lines)
{
    QStringList read;
    // The round trips below pass only if the formatter splits lines so that trimming their ends
    // loses no text.
    for (const QString& line : lines)
        read.append(TrimControls(line));
    return read;
}

TEST(XmcdEntryTest, AWrittenEntryParsesBackToTheSameDisc)
{
    TCDInfo disc;
    // Ninety-nine tracks 3000 frames apart from frame 150, the most the track arrays are used for
    // here.
    disc.TOC = MakeToc({std::vector<int>(99, 0), 300000});
    for (int i = 0; i < 99; ++i)
        disc.TOC.Tracks[i] = EntryAtFrame(150 + i * 3000);
    // Blanks, tabs, line breaks, a backslash and a non-ASCII letter, long enough to be split.
    const QString unit = QStringLiteral("word\\ with a tab\t and a break\r\nand caf\u00e9 slash ");
    // The repeated unit makes each field longer than one line allows, so the formatter must split
    // it over several keyword lines, sometimes next to a blank, a tab, a backslash or an escape.
    disc.Artist = QStringLiteral("An Artist ") + unit.repeated(6) + QStringLiteral("end");
    disc.Title = QStringLiteral("Title / with a slash ") + unit.repeated(12) + QStringLiteral("end");
    disc.Year = QStringLiteral("2001");
    disc.Genre = unit.repeated(8) + QStringLiteral("x");
    // A trailing lone backslash checks that an escape at the very end of a field survives the
    // split and the unescaping.
    disc.ExtD = unit.repeated(12) + QStringLiteral("\\");
    for (int i = 0; i < 99; ++i)
        disc.TTitle[i] = QStringLiteral("Track %1 ").arg(i) + unit.repeated(i / 10) + QStringLiteral("!");
    disc.ExtT[5] = unit.repeated(12) + QStringLiteral("tail");
    disc.Revision = 4;

    // Every formed line must fit MaxXmcdLineLength. The entry is then trimmed and parsed, and
    // every field is compared with the original, including all 99 track titles and extended texts.
    const QStringList lines = FormXmcdEntry(disc, QStringLiteral("X 1.0"));
    for (const QString& line : lines)
        EXPECT_LE(line.size(), MaxXmcdLineLength) << line.toStdString();

    const TCDInfo back = Parsed(AsRead(lines));
    EXPECT_EQ(back.Artist, disc.Artist);
    EXPECT_EQ(back.Title, disc.Title);
    EXPECT_EQ(back.Year, disc.Year);
    EXPECT_EQ(back.Genre, disc.Genre);
    EXPECT_EQ(back.ExtD, disc.ExtD);
    EXPECT_EQ(back.TTitle, disc.TTitle);
    EXPECT_EQ(back.ExtT, disc.ExtT);
    EXPECT_EQ(back.Revision, disc.Revision);
}

TEST(XmcdEntryTest, AnEmptyTitleOrArtistReadsBackEmpty)
{
    // An empty title, an empty artist and both empty must each read back empty, not as the
    // separator or a blank.
    for (const auto& [artist, title] : {std::pair{"Artist", ""}, std::pair{"", "Title"},
                                        std::pair{"", ""}}) {
        TCDInfo disc = TwoTrackDisc();
        disc.Artist = QString::fromLatin1(artist);
        disc.Title = QString::fromLatin1(title);
        const TCDInfo back = Parsed(AsRead(FormXmcdEntry(disc, QStringLiteral("X 1.0"))));
        EXPECT_EQ(back.Artist, disc.Artist) << artist << "|" << title;
        EXPECT_EQ(back.Title, disc.Title) << artist << "|" << title;
    }
}

TEST(XmcdEntryTest, AnEntryTooLongForTheLinesIsRefusedWhole)
{
    // Ninety-nine tracks, each with a 1000-character extended text ("long text " ten characters,
    // repeated 100 times). FormCurrentEntry returns false, writes no line at all, and reports an
    // internal error through the recorder whose text contains 512.
    TCddb cddb;
    CddbRecorder recorder;
    recorder.attach(cddb);
    TCDInfo disc = TwoTrackDisc();
    disc.TOC = MakeToc({std::vector<int>(99, 150), 300000});
    for (QString& text : disc.ExtT)
        text = QStringLiteral("long text ").repeated(100);
    cddb.SetCDInfo(disc);
    EXPECT_FALSE(cddb.FormCurrentEntry());
    EXPECT_EQ(cddb.GetEntryLine(0), QString());
    EXPECT_TRUE(recorder.first(QStringLiteral("CDDB Component Internal Error:")).contains("512"));
}

TEST(XmcdEntryTest, ParseCurrentEntryKeepsTheCategoryAndTheDiscOnABadLine)
{
    // The bad revision comes after a DTITLE line, yet the stored artist stays "Artist": a failed
    // parse leaves the disc as it was. Once the bad line is replaced, the parse takes the new
    // artist and keeps the category, which the entry never names.
    TCddb cddb;
    TCDInfo before = TwoTrackDisc();
    before.Category = QStringLiteral("rock");
    cddb.SetCDInfo(before);
    cddb.SetEntryLine(0, QStringLiteral("DTITLE=New / Disc"));
    cddb.SetEntryLine(1, QStringLiteral("# Revision: many"));
    EXPECT_THROW(cddb.ParseCurrentEntry(), Exception);
    EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("Artist"));

    cddb.SetEntryLine(1, QStringLiteral("DISCID=12345678"));
    cddb.ParseCurrentEntry();
    EXPECT_EQ(cddb.GetCDInfo().Artist, QStringLiteral("New"));
    EXPECT_EQ(cddb.GetCDInfo().Category, QStringLiteral("rock"));
    EXPECT_EQ(cddb.GetCDInfo().DiscId, QString()); // no drive: the id is not taken from the entry
}

} // namespace
