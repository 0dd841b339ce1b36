// The track information of files made by the real encoders, judged by mutagen and ffprobe.

#include "player/DisplayNames.h"
#include "player/TrackInfo.h"

#include "support/ExternalTools.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each file's title, sample rate and bit rate (kbit/s) as mutagen reads them.
const char* const kMutagenInfo = R"(
import sys, mutagen
f = mutagen.File(sys.argv[1])
tags = f.tags or {}
title = ''
for key in ('TIT2', 'title', 'Title'):
    if key in tags:
        value = tags[key]
        title = str(value[0] if isinstance(value, list) else value.text[0])
        break
print('%s|%d|%d' % (title, f.info.sample_rate, round(f.info.bitrate / 1000)))
)";

// Builds every fixture once per suite with the real encoders (lame, oggenc, ffmpeg) in one
// temporary folder that all tests share; TearDownTestSuite removes it.
class TrackInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        // One WAV source feeds every encoder, so its 44100 rate is what the MP3 and Ogg tests read
        // back as "44.1 kHz".
        const QString wav = Fixture("tone.wav");
        MakeRightToneWav(wav, 1.0, 44100);
        // The caller's options come first; the lambda appends --quiet, the WAV input and the
        // output path inside the fixture folder.
        const auto lame = [&](const QString& name, QStringList options) {
            options << QStringLiteral("--quiet") << wav << Fixture(name);
            RunTool(QStringLiteral("lame"), options);
        };
        // Constant 192 kbit/s with only an ID3v1 tag, so every field shown must come from that
        // tag.
        lame("cbr.mp3", {"-b", "192", "--cbr", "--id3v1-only", "--tt", "Cbr Title", "--ta", "Cbr Artist", "--tl",
                         "Cbr Album", "--ty", "2001", "--tn", "5", "--tg", "Rock", "--tc", "Cbr Comment"});
        // Variable rate with only an ID3v2 tag; the title has spaces on both sides to show that
        // the reader trims them.
        lame("vbr.mp3", {"-V", "2", "--id3v2-only", "--tt", " Song ", "--ta", "V2 Artist", "--tl", "V2 Album",
                         "--ty", "1999", "--tn", "9", "--tg", "Jazz", "--tc", "V2 Comment"});
        // A file carrying both tags with the same title, which the next step makes differ.
        lame("both.mp3", {"-b", "128", "--add-id3v2", "--tt", "V2 Title", "--ta", "Both Artist"});
        // The ID3v1 title says something else, so the one shown tells which tag won.
        RunPython("import sys\nf = open(sys.argv[1], 'r+b')\nf.seek(-125, 2)\nf.write(b'V1 Title'.ljust(30, b'\\0'))\n",
                  {Fixture("both.mp3")});
        // The Ogg file carries a date of 1999 so that its test can show the year is left empty.
        RunTool(QStringLiteral("oggenc"), {"--quiet", "-t", "Ogg Title", "-a", "Ogg Artist", "-l", "Ogg Album", "-d",
                                           "1999", "-N", "3", "-G", "Jazz", "-c", "comment=Ogg Comment", "-o",
                                           Fixture("song.ogg"), wav});
        // The same Ogg content under an upper-case name, to check that the extension is matched
        // without regard to case.
        QFile::copy(Fixture("song.ogg"), Fixture("SONG.OGG"));
        // Encoded at 48000 so the WMA frequency differs from the source's 44100 and must come from
        // the WMA header.
        RunTool(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-i", wav, "-c:a", "wmav2", "-b:a", "64k",
                                           "-ar", "48000", "-metadata", "title=Wma Title", "-metadata",
                                           "artist=Wma Artist", "-metadata", "album=Wma Album", Fixture("song.wma")});
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Only builds a path; the file need not exist, as gone.mp3 relies on.
    static QString Fixture(const QString& name) { return folder->File(name); }

    static QStringList Mutagen(const QString& path)
    {
        // Keeps the first output line and splits it into title, sample rate and rounded kbit/s;
        // value() on a short list gives an empty string, so a failed run shows up as a mismatch
        // rather than a crash.
        return RunPython(kMutagenInfo, {path}).output.section(u'\n', 0, 0).split(u'|');
    }

    static inline std::unique_ptr<TempFolder> folder;
};

TEST_F(TrackInfoTest, ACbrMp3ShowsItsId3v1TagAndBitRate)
{
    const TTrackInfo info = ReadTrackInfoOf(Fixture("cbr.mp3"));
    const QStringList judged = Mutagen(Fixture("cbr.mp3"));
    EXPECT_EQ(info.Title, "Cbr Title");
    EXPECT_EQ(info.Title, judged.value(0));
    EXPECT_EQ(info.Artist, "Cbr Artist");
    EXPECT_EQ(info.Album, "Cbr Album");
    EXPECT_EQ(info.Year, "2001");
    EXPECT_EQ(info.Track, "5");
    EXPECT_EQ(info.Comment, "Cbr Comment");
    EXPECT_EQ(info.Genre, "Rock");
    // Checked against mutagen's rounded figure and against the literal, so the reader and the
    // encoder setting must both agree.
    EXPECT_EQ(info.BitRate, judged.value(2) + " kBit/s");
    EXPECT_EQ(info.BitRate, "192 kBit/s");
    EXPECT_EQ(info.Frequency, "44.1 kHz");
    EXPECT_EQ(judged.value(1), "44100");
    EXPECT_EQ(info.Extension, "(mpeg layer III)");
    // A duration in milliseconds within 100 of one second.
    EXPECT_NEAR(info.Duration, 1000, 100);
}

TEST_F(TrackInfoTest, AVbrMp3WithOnlyId3v2ShowsThatTagAndVbr)
{
    const TTrackInfo info = ReadTrackInfoOf(Fixture("vbr.mp3"));
    // Mutagen keeps the padding, which proves that the trim seen next comes from the player's
    // reader.
    EXPECT_EQ(Mutagen(Fixture("vbr.mp3")).value(0), " Song ");
    EXPECT_EQ(info.Title, "Song") << "the ID3v2 reader trims";
    EXPECT_EQ(info.Artist, "V2 Artist");
    EXPECT_EQ(info.Album, "V2 Album");
    EXPECT_EQ(info.Year, "1999");
    EXPECT_EQ(info.Track, "9");
    EXPECT_EQ(info.Genre, "Jazz");
    EXPECT_EQ(info.BitRate, "VBR bitrate");
    EXPECT_EQ(info.Frequency, "44.1 kHz");
}

TEST_F(TrackInfoTest, TheId3v1TagWinsOverId3v2)
{
    // Mutagen reports the ID3v2 title here, which confirms the file holds both tags before the
    // player's choice of ID3v1 is checked.
    EXPECT_EQ(Mutagen(Fixture("both.mp3")).value(0), "V2 Title");
    const TTrackInfo info = ReadTrackInfoOf(Fixture("both.mp3"));
    EXPECT_EQ(info.Title, "V1 Title");
    EXPECT_EQ(info.Artist, "Both Artist");
    EXPECT_EQ(info.BitRate, "128 kBit/s");
}

TEST_F(TrackInfoTest, OggShowsItsCommentsButNoYear)
{
    for (const char* name : {"song.ogg", "SONG.OGG"}) {
        const TTrackInfo info = ReadTrackInfoOf(Fixture(name));
        const QStringList judged = Mutagen(Fixture(name));
        EXPECT_EQ(info.Title, judged.value(0));
        EXPECT_EQ(info.Title, "Ogg Title");
        EXPECT_EQ(info.Artist, "Ogg Artist");
        EXPECT_EQ(info.Album, "Ogg Album");
        EXPECT_EQ(info.Track, "3");
        EXPECT_EQ(info.Genre, "Jazz");
        EXPECT_EQ(info.Comment, "Ogg Comment");
        EXPECT_EQ(info.Year, "") << "the date comment is not shown";
        EXPECT_EQ(info.Frequency, "44.1 kHz");
        EXPECT_TRUE(info.BitRate.endsWith(" kBit/s"));
        EXPECT_NE(info.BitRate, "0 kBit/s");
        // The suffix keeps its case, so the upper-case copy expects "( .OGG file )".
        EXPECT_EQ(info.Extension, QStringLiteral("( .%1 file )").arg(QFileInfo(name).suffix()));
        // -1 means the reader leaves the length to the back end, unlike the 0 of an unreadable
        // file.
        EXPECT_EQ(info.Duration, -1) << "the back end tells the length";
    }
}

TEST_F(TrackInfoTest, WmaShowsItsHeader)
{
    const TTrackInfo info = ReadTrackInfoOf(Fixture("song.wma"));
    const QStringList judged = Mutagen(Fixture("song.wma"));
    EXPECT_EQ(info.Title, judged.value(0));
    EXPECT_EQ(info.Title, "Wma Title");
    EXPECT_EQ(info.Artist, "Wma Artist");
    EXPECT_EQ(info.Album, "Wma Album");
    EXPECT_EQ(info.Frequency, "48 kHz");
    EXPECT_EQ(judged.value(1), "48000");
    EXPECT_EQ(info.BitRate, judged.value(2) + " kBit/s");
    EXPECT_EQ(info.Extension, "( .wma file )");
}

TEST_F(TrackInfoTest, AWavHasNoTagsAndItsLengthFromTheBackEnd)
{
    const TTrackInfo info = ReadTrackInfoOf(Fixture("tone.wav"));
    for (const QString& field : {info.Title, info.Artist, info.Album, info.Year, info.Track, info.Comment, info.Genre})
        EXPECT_TRUE(field.isEmpty());
    EXPECT_EQ(info.BitRate, "0 kBit/s");
    EXPECT_EQ(info.Frequency, "0 kHz");
    EXPECT_EQ(info.Extension, "( .wav file )");
    EXPECT_EQ(info.Duration, -1);
}

TEST_F(TrackInfoTest, AnMp3ThatCannotBeReadShowsZeroValues)
{
    // The back end may still play it (a file removed after it was opened).
    const TTrackInfo info = ReadTrackInfoOf(Fixture("gone.mp3"));
    EXPECT_TRUE(info.Title.isEmpty());
    EXPECT_EQ(info.BitRate, "0 kBit/s");
    EXPECT_EQ(info.Frequency, "0 kHz");
    EXPECT_EQ(info.Duration, 0);
}

TEST_F(TrackInfoTest, DisplayNamesAreTrimmedTitlesOrFileNames)
{
    TDisplayNames names;
    EXPECT_EQ(names.DisplayName(Fixture("vbr.mp3"), false), "Song");
    // The second argument set to true shows the file name even where a title exists.
    EXPECT_EQ(names.DisplayName(Fixture("vbr.mp3"), true), "vbr.mp3");
    EXPECT_EQ(names.DisplayName(Fixture("song.ogg"), false), "Ogg Title");
    EXPECT_EQ(names.DisplayName(Fixture("song.wma"), false), "Wma Title");
    EXPECT_EQ(names.DisplayName(Fixture("tone.wav"), false), "tone.wav");
    // A file in a folder that does not exist falls back to its file name.
    EXPECT_EQ(names.DisplayName(folder->File("gone/missing.mp3"), false), "missing.mp3");
}

TEST_F(TrackInfoTest, DisplayNamesReadAgainOnlyWhatChanged)
{
    TempFolder temp;
    const QString copy = temp.File("copy.mp3");
    ASSERT_TRUE(QFile::copy(Fixture("cbr.mp3"), copy));
    TDisplayNames names;
    // This first call stores the title for the path, so the next call on the same path must notice
    // the new content rather than return the stored one.
    EXPECT_EQ(names.DisplayName(copy, false), "Cbr Title");
    // A changed file (another size) is read again.
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(Fixture("vbr.mp3"), copy));
    EXPECT_EQ(names.DisplayName(copy, false), "Song");
}

TEST_F(TrackInfoTest, AFifoIsNotRead)
{
    TempFolder temp;
    const QString fifo = temp.File("pipe.mp3");
    ASSERT_EQ(RunTool(QStringLiteral("mkfifo"), {fifo}).exitCode, 0);
    TDisplayNames names;
    // Opening a FIFO for reading blocks until a writer appears, so the name must come back without
    // the FIFO being opened; the file name is the result.
    EXPECT_EQ(names.DisplayName(fifo, false), "pipe.mp3");
}

TEST(Id3v1TextTest, HoldsLatin1AndNothingBeyond)
{
    // Each text with whether an ID3v1 field can hold it; U+00FF and U+0100 mark the edge of
    // Latin-1.
    const std::pair<const char*, bool> cases[] = {
        {"", true},
        {"Plain Title", true},
        {"\u00dcber Caf\u00e9 \u00ff", true}, // the last Latin-1 letter
        {"\u0100", false},                       // the first beyond
        {"Price \u20ac5", false},
        {"\u0418\u0432\u0430\u0440 \u0421\u0434\u043e\u0440\u0438\u043d", false},
        {"Clef \U0001D11E", false}, // beyond the 16-bit range, two UTF-16 units
    };
    for (const auto& [text, holds] : cases)
        EXPECT_EQ(Id3v1CanHold(QString::fromUtf8(text)), holds) << text;
}

} // namespace
