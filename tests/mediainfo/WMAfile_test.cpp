/*
 * Checks TWMAfile's ASF reading in three ways. First, files that ffmpeg encodes from a sox tone
 * are read and compared with the values that mutagen and mediainfo report. Second, headers built
 * by MakeAsfFile cover tag layouts and limits that ffmpeg cannot produce; they are read from
 * memory through Read. Third, a header padded to a known size pins down the duration and bit-rate
 * arithmetic. Valid() is checked after every read, and for invalid input every tag field must come
 * back empty.
 */
#include "mediainfo/WMAfile.h"

#include "support/ExternalTools.h"
#include "support/MediaFixtures.h"
#include "support/MediaOracles.h"
#include "support/TestSandbox.h"

#include <QBuffer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(WMAfile, EncodedByFfmpegAgreesWithMutagenAndMediainfo)
{
    TempFolder folder;
    const QString wav = folder.File("tone.wav");
    ASSERT_EQ(RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2", "sine", "440"}).exitCode, 0);
    // The non-ASCII characters check that the UTF-16 text in the header is decoded in full, not
    // only its ASCII part.
    const QString title = u"T\u00EFtle \u266B"_qs;
    // One file is made per bit rate, and SCOPED_TRACE names the rate in any failure.
    for (const int kbps : {64, 128, 320}) {
        SCOPED_TRACE(kbps);
        const QString path = folder.File(QStringLiteral("song%1.wma").arg(kbps));
        const ToolRun ffmpeg = RunTool("ffmpeg",
            {"-v", "error", "-i", wav, "-c:a", "wmav2", "-b:a", QStringLiteral("%1k").arg(kbps), "-metadata",
             "title=" + title, "-metadata", u"author=\u00C0uthor"_qs, "-metadata", "WM/Description=A description",
             // ffmpeg writes this one as a descriptor named Description, after the other: no comment.
             "-metadata", "comment=Not the comment", "-metadata", u"WM/AlbumTitle=Alb\u00FCm"_qs, "-metadata",
             "WM/Track=5", "-metadata", "WM/Year=2001", "-metadata", "WM/Genre=Jazz", path});
        ASSERT_EQ(ffmpeg.exitCode, 0) << ffmpeg.errors.toStdString();

        TWMAfile wma;
        EXPECT_TRUE(wma.ReadFromFile(path));
        ASSERT_TRUE(wma.Valid());
        // The script prints key=value lines, which are looked up by key below; sys is not imported
        // by this text.
        const ToolValues mutagen = PythonValues(
            "from mutagen.asf import ASF\n"
            "f = ASF(sys.argv[1])\n"
            "print('bitrate=%d' % f.info.bitrate)\n"
            "print('rate=%d' % f.info.sample_rate)\n"
            "print('channels=%d' % f.info.channels)\n"
            "for k in ('Title', 'Author', 'WM/Description', 'WM/AlbumTitle', 'WM/Track', 'WM/Year', 'WM/Genre'):\n"
            "    print(k + '=' + str(f[k][0]))\n",
            {path});
        // BitRate() is in kbit/s and mutagen's value is in bit/s, hence the factor of 1000.
        EXPECT_EQ(wma.BitRate() * 1000, mutagen["bitrate"].toInt());
        EXPECT_EQ(wma.SampleRate(), mutagen["rate"].toInt());
        EXPECT_EQ(wma.Channels(), mutagen["channels"].toInt());
        EXPECT_EQ(wma.Title(), mutagen["Title"]);
        EXPECT_EQ(wma.Artist(), mutagen["Author"]);
        EXPECT_EQ(wma.Comment(), mutagen["WM/Description"]);
        EXPECT_EQ(wma.Album(), mutagen["WM/AlbumTitle"]);
        EXPECT_EQ(QString::number(wma.Track()), mutagen["WM/Track"]);
        EXPECT_EQ(wma.Year(), mutagen["WM/Year"]);
        EXPECT_EQ(wma.Genre(), mutagen["WM/Genre"]);

        // mediainfo names some fields differently: Performer for the author and Recorded_Date for
        // the year.
        const ToolValues info = MediainfoValues(path);
        EXPECT_EQ(wma.Title(), info["General.Title"]);
        EXPECT_EQ(wma.Artist(), info["General.Performer"]);
        EXPECT_EQ(wma.Album(), info["General.Album"]);
        EXPECT_EQ(wma.Year(), info["General.Recorded_Date"]);
        EXPECT_EQ(wma.Genre(), info["General.Genre"]);
        EXPECT_EQ(wma.BitRate() * 1000, info["Audio.BitRate"].toInt());
        EXPECT_EQ(wma.SampleRate(), info["Audio.SamplingRate"].toInt());
        EXPECT_EQ(wma.Channels(), info["Audio.Channels"].toInt());
        // The duration is estimated from the file size at the maximum bit rate.
        EXPECT_EQ(wma.FileSize(), QFileInfo(path).size());
        EXPECT_DOUBLE_EQ(wma.Duration(), wma.FileSize() * 8.0 / info["General.OverallBitRate_Maximum"].toInt());
    }
}

// A snapshot of one read, taken even when the header is invalid, so the cases can require empty
// fields then.
struct WmaResult {
    bool read;
    bool valid;
    QString title;
    QString album;
    int track;
    QString genre;
    QString comment;
};

// Reads the bytes from an in-memory QBuffer through ReadFromStream, so no file is needed. The read
// field holds what ReadFromStream returned, and valid holds whether the content was accepted.
WmaResult Read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TWMAfile wma;
    const bool read = wma.ReadFromStream(buffer);
    return {read, wma.Valid(), wma.Title(), wma.Album(), wma.Track(), wma.Genre(), wma.Comment()};
}

// A baseline header with traps built in: the track descriptor's name is in lower case and padded
// with spaces, its value " 12 " is padded, and the description ends in a space. Every case built
// on it therefore also checks trimming and case-blind name matching.
AsfHeaderSpec Tagged()
{
    AsfHeaderSpec spec;
    spec.title = "Title";
    spec.description = "Words ";
    spec.descriptors = {{"WM/AlbumTitle", 0, AsfString("Album")}, {" wm/track ", 0, AsfString(" 12 ")},
                        {"WM/Genre", 0, AsfString("Rock")}};
    return spec;
}

TEST(WMAfile, WhatFfmpegCannotWrite)
{
    AsfHeaderSpec dwordTrack = Tagged();
    // Type 3 is a DWORD value, and the expected track of 0 means such a track is not read. This
    // list has no album descriptor, so the album is expected empty as well.
    dwordTrack.descriptors = {{"WM/Track", 3, AsfDword(5)}, {"WM/Genre", 0, AsfString("Rock")}};
    AsfHeaderSpec otherNames = Tagged();
    otherNames.descriptors.push_back({"Description", 0, AsfString("Not the comment")});
    otherNames.descriptors.push_back({"WM/AlbumArtist", 0, AsfString("Not the artist")});
    AsfHeaderSpec longTitle = Tagged();
    // 300 characters are 600 bytes of UTF-16. The title is expected cut to 250 characters, so the
    // final y never shows.
    longTitle.title = QString(299, u'x') + u'y';
    AsfHeaderSpec sixChannels = Tagged();
    sixChannels.channels = 6;
    AsfHeaderSpec zeroSize = Tagged();
    zeroSize.zeroSizeObject = true;
    AsfHeaderSpec fastest = Tagged();
    // 320000 bit/s with a byte rate of 320000 / 8 = 40000 is expected to be accepted, while 320001
    // makes the header invalid.
    fastest.maxBitrate = 320000;
    fastest.byteRate = 40000;
    AsfHeaderSpec tooFast = Tagged();
    tooFast.maxBitrate = 320001;
    // The header alone, from which the cut cases take their bytes.
    const QByteArray whole = MakeAsfFile(Tagged(), 0);

    const struct {
        const char* name;
        QByteArray bytes;
        WmaResult expected;
    } cases[] = {
        {"names matched trimmed and in any case", MakeAsfFile(Tagged()), {true, true, "Title", "Album", 12, "Rock", "Words"}},
        {"a DWORD track", MakeAsfFile(dwordTrack), {true, true, "Title", "", 0, "Rock", "Words"}},
        {"names that are none of the seven", MakeAsfFile(otherNames), {true, true, "Title", "Album", 12, "Rock", "Words"}},
        {"a 600-byte title", MakeAsfFile(longTitle), {true, true, QString(250, u'x'), "Album", 12, "Rock", "Words"}},
        {"6 channels", MakeAsfFile(sixChannels), {true, false, "", "", 0, "", ""}},
        {"an object of size 0", MakeAsfFile(zeroSize), {true, false, "", "", 0, "", ""}},
        {"320 kbit/s", MakeAsfFile(fastest), {true, true, "Title", "Album", 12, "Rock", "Words"}},
        {"beyond 320 kbit/s", MakeAsfFile(tooFast), {true, false, "", "", 0, "", ""}},
        {"a cut header", whole.left(whole.size() - 20), {false, false, "", "", 0, "", ""}},
        {"no ASF file", QByteArray(500, 'a'), {true, false, "", "", 0, "", ""}},
        {"fewer bytes than a GUID", whole.left(10), {false, false, "", "", 0, "", ""}},
    };
    // Each case compares all seven fields, so a rejected read must also leave every tag empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WmaResult result = Read(c.bytes);
        EXPECT_EQ(result.read, c.expected.read);
        EXPECT_EQ(result.valid, c.expected.valid);
        EXPECT_EQ(result.title, c.expected.title);
        EXPECT_EQ(result.album, c.expected.album);
        EXPECT_EQ(result.track, c.expected.track);
        EXPECT_EQ(result.genre, c.expected.genre);
        EXPECT_EQ(result.comment, c.expected.comment);
    }
}

TEST(WMAfile, DurationAndBitRateFromTheHeader)
{
    // The default header is padded with zeros to exactly 3,000,000 bytes. 3,000,000 × 8 =
    // 24,000,000 bits, and over the 128 kbit/s that BitRate expects this gives 187.5 s.
    AsfHeaderSpec spec;
    const QByteArray header = MakeAsfFile(spec, 0);
    TempFolder folder;
    const QString path = folder.Write("song.wma", header + QByteArray(3000000 - header.size(), '\0'));
    TWMAfile wma;
    EXPECT_TRUE(wma.ReadFromFile(path));
    EXPECT_TRUE(wma.Valid());
    EXPECT_EQ(wma.FileSize(), 3000000);
    EXPECT_DOUBLE_EQ(wma.Duration(), 187.5);
    EXPECT_EQ(wma.BitRate(), 128);
    EXPECT_EQ(wma.SampleRate(), 44100);
    EXPECT_EQ(wma.Channels(), 2);
    // A failed read of a missing file must also clear the validity left by the previous successful
    // read.
    EXPECT_FALSE(wma.ReadFromFile(folder.File("missing.wma")));
    EXPECT_FALSE(wma.Valid());
}

} // namespace
