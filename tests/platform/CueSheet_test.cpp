/*
 * Checks the cue sheet parser and the layout of a parsed sheet as a disc. ParseCueSheet turns text
 * into files and tracks whose index positions count sectors within their own file, or into an
 * error that names the line. The parameterized table feeds it malformed sheets and compares the
 * exact message. LayOutCueDisc then takes the sheet and the byte size of each file, places the
 * files one after another, inserts each PREGAP as silence, and yields track starts, extents and a
 * lead-out, or an error when the result is longer than a CD.
 */
#include "platform/cdrom/CueSheet.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Sectors per second of CD time, so mm:ss:ff counts as (mm * 60 + ss) * 75 + ff; 00:04:10 gives 4
// * 75 + 10 = 310.
constexpr int kSecond = 75;

TEST(CueSheet, ReadsFilesTracksIndexesAndGapsWithQuotesAndCrLf)
{
    // CRLF breaks, indentation, a quoted name with a space, an unquoted name, lowercase audio and
    // the REM, PERFORMER and TITLE lines must all parse.
    const CueSheet sheet = ParseCueSheet(QStringLiteral(
        "REM GENRE Rock\r\nPERFORMER \"Some One\"\r\nFILE \"my disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
        "    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n  TRACK 02 audio\r\n    INDEX 00 00:04:10\r\n"
        "    INDEX 01 00:06:00\r\n    INDEX 02 00:07:00\r\nFILE second.bin BINARY\r\n  TRACK 03 MODE1/2352\r\n"
        "    PREGAP 00:02:00\r\n    INDEX 01 00:00:00\r\n"));
    ASSERT_TRUE(sheet.Ok()) << sheet.error.toStdString();
    ASSERT_EQ(sheet.files.size(), 2u);
    EXPECT_EQ(sheet.files[0].name, QStringLiteral("my disc.bin"));
    EXPECT_EQ(sheet.files[1].name, QStringLiteral("second.bin"));
    EXPECT_EQ(sheet.files[1].line, 11);
    ASSERT_EQ(sheet.tracks.size(), 3u);
    EXPECT_FALSE(sheet.tracks[0].index00);
    // 00:04:10 gives 310, counted from the start of the track's own file.
    EXPECT_EQ(sheet.tracks[1].index00->sector, 4 * kSecond + 10);
    EXPECT_EQ(sheet.tracks[1].index01->sector, 6 * kSecond);
    EXPECT_TRUE(sheet.tracks[1].audio);
    EXPECT_FALSE(sheet.tracks[2].audio);
    // file is an index into files: 1 is second.bin, where track 3 starts at its own sector 0.
    EXPECT_EQ(sheet.tracks[2].index01->file, 1);
    // PREGAP 00:02:00 is kept apart as 150 sectors and adds no index.
    EXPECT_EQ(sheet.tracks[2].pregapSectors, 2 * kSecond);
}

// One malformed sheet: name becomes the test's name, text is parsed, and error is the exact
// message expected.
struct HostileCue {
    const char* name;
    const char* text;
    const char* error;
};

class HostileCueSheet : public ::testing::TestWithParam<HostileCue> {};

TEST_P(HostileCueSheet, EndsWithAnErrorThatNamesTheLine)
{
    const CueSheet sheet = ParseCueSheet(QString::fromUtf8(GetParam().text));
    EXPECT_FALSE(sheet.Ok());
    EXPECT_EQ(sheet.error, QString::fromUtf8(GetParam().error));
    // A failed parse keeps no tracks, not even those on lines before the faulty one.
    EXPECT_TRUE(sheet.tracks.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileCueSheet,
    ::testing::Values(
        HostileCue{"empty", "", "The cue sheet names no track"},
        HostileCue{"onlyComments", "REM one\r\n\r\nREM two\r\n", "The cue sheet names no track"},
        HostileCue{"trackWithoutFile", "TRACK 92 AUDIO", "Line 1: TRACK before any FILE"},
        HostileCue{"track92First", "FILE \"a.bin\" BINARY\nTRACK 92 AUDIO\nINDEX 01 00:00:00\n",
                   "Line 2: track 92 where track 1 should be: tracks are numbered from 1 in order"},
        HostileCue{"skippedNumber", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\n",
                   "Line 4: track 3 where track 2 should be: tracks are numbered from 1 in order"},
        HostileCue{"trackHundred", "FILE a.bin BINARY\nTRACK 100 AUDIO\n", "Line 2: \"100\" is not a track number (0-99)"},
        HostileCue{"overflowingMinutes", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 99999999999:00:00\n",
                   "Line 3: \"99999999999:00:00\" is not a time mm:ss:ff (minutes 0-99, seconds 0-59, frames 0-74)"},
        HostileCue{"frame75", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n",
                   "Line 3: \"00:00:75\" is not a time mm:ss:ff (minutes 0-99, seconds 0-59, frames 0-74)"},
        HostileCue{"negativeTime", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n",
                   "Line 3: \"-1:00:00\" is not a time mm:ss:ff (minutes 0-99, seconds 0-59, frames 0-74)"},
        HostileCue{"unknownKeyword", "FILE a.bin BINARY\nTRACK 01 AUDIO\nFROBNICATE 1\n",
                   "Line 3: unknown keyword \"FROBNICATE\""},
        HostileCue{"parentFolder", "FILE \"../secret.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
                   "Line 1: the file \"../secret.bin\" does not lie beside the cue sheet"},
        HostileCue{"absolutePath", "FILE /etc/passwd BINARY\n", "Line 1: the file \"/etc/passwd\" does not lie beside the cue sheet"},
        HostileCue{"windowsPath", "FILE \"C:\\rips\\a.bin\" BINARY\n",
                   "Line 1: the file \"C:\\rips\\a.bin\" does not lie beside the cue sheet"},
        HostileCue{"dotDot", "FILE .. BINARY\n", "Line 1: the file \"..\" does not lie beside the cue sheet"},
        HostileCue{"openQuote", "FILE \"a.bin BINARY\n", "Line 1: a quoted name has no closing quote"},
        HostileCue{"waveFile", "FILE a.wav WAVE\n", "Line 1: file type \"WAVE\" cannot be read: only BINARY"},
        HostileCue{"mode2048", "FILE a.bin BINARY\nTRACK 01 MODE1/2048\n",
                   "Line 2: track type \"MODE1/2048\" cannot be read: AUDIO, MODE1/2352 or MODE2/2352"},
        HostileCue{"noIndex01", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:09:00\n",
                   "Line 2: track 1 has no INDEX 01"},
        HostileCue{"lastWithoutIndex", "FILE a.bin BINARY\nTRACK 01 AUDIO\n", "Line 2: track 1 has no INDEX 01"},
        HostileCue{"indexBackwards", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:09:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n",
                   "Line 5: 00:05:00 does not lie after the index before it in this file"},
        HostileCue{"sameStart", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:09:00\nTRACK 02 AUDIO\nINDEX 01 00:09:00\n",
                   "Line 5: 00:09:00 does not lie after the index before it in this file"},
        HostileCue{"index01Twice", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 01 00:01:00\n",
                   "Line 4: index 1 out of order"},
        HostileCue{"index00After01", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:01:00\nINDEX 00 00:02:00\n",
                   "Line 4: index 0 out of order"},
        HostileCue{"indexWithoutTrack", "FILE a.bin BINARY\nINDEX 01 00:00:00\n", "Line 2: INDEX before any TRACK"},
        HostileCue{"pregapAfterIndex", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nPREGAP 00:02:00\n",
                   "Line 4: PREGAP belongs once to a track, before its INDEX lines"},
        HostileCue{"fileWithoutIndex",
                   "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.bin BINARY\nFILE c.bin BINARY\n",
                   "Line 4: the file \"b.bin\" holds no INDEX"},
        HostileCue{"extraWords", "FILE a.bin BINARY\nTRACK 01 AUDIO now\n", "Line 2: expected \"TRACK nn AUDIO\""},
        HostileCue{"controlInName", "FILE \"a\x01.bin\" BINARY\n",
                   "Line 1: the file \"a\x01.bin\" does not lie beside the cue sheet"}),
    [](const ::testing::TestParamInfo<HostileCue>& info) { return std::string(info.param.name); });

// Parses and reports an error as a non-fatal failure, still returning the sheet so the test goes
// on to its own checks.
CueSheet Parsed(const char* text)
{
    CueSheet sheet = ParseCueSheet(QString::fromUtf8(text));
    EXPECT_TRUE(sheet.Ok()) << sheet.error.toStdString();
    return sheet;
}

TEST(CueDisc, FilesFollowEachOtherAndPregapsAreSilenceBeforeTheirTrack)
{
    // Track 2 has a 10-sector PREGAP and an INDEX 00 at sector 75 of a.bin, which is 300 sectors
    // long; b.bin follows it on the disc.
    const CueSheet sheet = Parsed("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                                  "PREGAP 00:00:10\nINDEX 00 00:01:00\nINDEX 01 00:02:00\n"
                                  "FILE b.bin BINARY\nTRACK 03 MODE1/2352\nINDEX 01 00:00:05\n");
    // Sizes are in bytes, one per file in file order; 100 * 2352 + 1 bytes round up to 101
    // sectors.
    const CueDisc disc = LayOutCueDisc(sheet, {300 * 2352, 100 * 2352 + 1});
    ASSERT_TRUE(disc.Ok()) << disc.error.toStdString();
    // Track 2's INDEX 01 at file sector 150 moves 10 sectors later for the silence, to 160; b.bin
    // starts at 10 + 300 = 310, so track 3 is at 315.
    EXPECT_EQ(disc.trackStarts, (std::vector<int>{0, 160, 315}));
    EXPECT_EQ(disc.dataTracks, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(disc.leadOut, 310 + 101); // a partial last sector counts: reading it fails
    ASSERT_EQ(disc.extents.size(), 4u);
    // In disc order: a.bin sectors 0-74, 10 sectors of silence, the rest of a.bin from file sector
    // 75 at disc 85, then b.bin at 310.
    EXPECT_EQ(disc.extents[0].sectors, 75);
    // A file of -1 marks silence, with no file behind it.
    EXPECT_EQ(disc.extents[1].file, -1);
    EXPECT_EQ(disc.extents[1].sectors, 10);
    EXPECT_EQ(disc.extents[2].fileSector, 75);
    EXPECT_EQ(disc.extents[2].discSector, 85);
    EXPECT_EQ(disc.extents[3].file, 1);
    EXPECT_EQ(disc.extents[3].discSector, 310);
}

TEST(CueDisc, AFileShorterThanItsCueStillSpansTheTracksItShouldHold)
{
    const CueSheet sheet = Parsed("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                                  "INDEX 01 00:10:00\nTRACK 03 AUDIO\nINDEX 01 00:20:00\n");
    const CueDisc disc = LayOutCueDisc(sheet, {500 * 2352});
    ASSERT_TRUE(disc.Ok());
    EXPECT_EQ(disc.trackStarts, (std::vector<int>{0, 750, 1500}));
    // The 500 sectors of a.bin end before track 3 starts at 1500, so the lead-out falls one sector
    // after that start and is flagged as not known.
    EXPECT_EQ(disc.leadOut, 1501);
    EXPECT_FALSE(disc.leadOutKnown);
    // Cut inside the last track, the file itself ends the disc.
    EXPECT_TRUE(LayOutCueDisc(sheet, {1600 * 2352}).leadOutKnown);
}

TEST(CueDisc, RefusesADiscLongerThanACd)
{
    const CueSheet sheet = Parsed("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    // 100 minutes is 450000 sectors, past the last address 99:59:74; 99 minutes fits, and the
    // largest qint64 size must fail as well instead of wrapping round.
    EXPECT_EQ(LayOutCueDisc(sheet, {qint64(100) * 60 * 75 * 2352}).error,
              QStringLiteral("The image is longer than a CD can be (99:59:74)"));
    EXPECT_TRUE(LayOutCueDisc(sheet, {qint64(99) * 60 * 75 * 2352}).Ok());
    EXPECT_FALSE(LayOutCueDisc(sheet, {std::numeric_limits<qint64>::max()}).Ok());
}

} // namespace
