/*
 * Tests TOggVorbis on Ogg Vorbis files that oggenc encodes from WAV tones made by sox. The first
 * test reads several encodings and comment sets and compares stream properties and comments with
 * what mutagen and ogginfo report. The second checks the bit-rate fallback when no final page can
 * be found. The third feeds damaged or foreign bytes through ReadFromStream and expects empty
 * values. Wav and Oggenc record a failed tool run as a test failure and return the path either
 * way.
 */
#include "mediainfo/OggVorbis.h"

#include "support/ExternalTools.h"
#include "support/MediaOracles.h"
#include "support/TestSandbox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QString Wav(const TempFolder& folder, const QString& name, int rate, int channels)
{
    const QString path = folder.File(name + ".wav");
    const ToolRun run = RunTool("sox", {"-n", "-r", QString::number(rate), "-c", QString::number(channels), "-b", "16",
                                        path, "synth", "2.5", "sine", "440"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return path;
}

QString Oggenc(const TempFolder& folder, const QString& name, const QString& wav, const QStringList& arguments)
{
    const QString path = folder.File(name + ".ogg");
    const ToolRun run = RunTool("oggenc", QStringList{"-Q"} + arguments + QStringList{"-o", path, wav});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return path;
}

// A FLAC picture block of a 60 KB picture, base64 as Vorbis comments carry it: longer than a page.
QString PictureComment()
{
    // The block's fields are big-endian 32-bit values around the MIME type and the 60000-byte
    // picture. Base64 turns that into about 80000 characters, more than one Ogg page can carry.
    const auto be32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(value, bytes.data());
        return bytes;
    };
    const QByteArray mime("image/png");
    const QByteArray picture = QByteArray("\x89PNG", 4).repeated(15000);
    const QByteArray block = be32(3) + be32(mime.size()) + mime + be32(0) + be32(1) + be32(1) + be32(24) + be32(0)
        + be32(picture.size()) + picture;
    return "METADATA_BLOCK_PICTURE=" + QString::fromLatin1(block.toBase64());
}

// ogginfo's number after a label such as "Rate: ".
double OgginfoNumber(const QString& text, const QString& label)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QRegularExpression::escape(label) + "([0-9.]+)").match(text);
    // A missing label gives 0.
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

double OgginfoSeconds(const QString& text)
{
    // ogginfo prints minutes and seconds, so "Playback length: 0m:02.500s" gives 2.5; with no
    // match both captures are empty and the result is 0.
    const QRegularExpressionMatch match = QRegularExpression("Playback length: (\\d+)m:([0-9.]+)s").match(text);
    return match.captured(1).toInt() * 60 + match.captured(2).toDouble();
}

TEST(OggVorbis, EncodedByOggencAgreesWithMutagenAndOgginfo)
{
    TempFolder folder;
    const QString stereo = Wav(folder, "stereo", 44100, 2);
    // 8 + 992 = 1000 bytes in a single comment item.
    const QString longItem = "COMMENT=" + QString(992, u'c');
    struct Case {
        const char* name;
        QString path;
        QString title;
        QString comment;
    };
    // The cases cover artist, album, date, genre and a track with a count, a mono file, a 96 kHz
    // file encoded by quality, lower-case field names, and one long item whose comment the reader
    // is expected to cut to 242 characters.
    Case cases[] = {
        {"stereo 128 kbit/s",
         Oggenc(folder, "stereo", stereo,
                {"-b", "128", "-t", u"Ti\u00DFtle \u266B"_qs, "-a", "Artist", "-l", "Album", "-d", "2001", "-G", "Jazz",
                 "-c", "TRACKNUMBER=5/12", "-c", "COMMENT=Words"}),
         u"Ti\u00DFtle \u266B"_qs, "Words"},
        {"mono", Oggenc(folder, "mono", Wav(folder, "mono", 44100, 1), {"-b", "64", "-t", "Mono", "-N", "3"}), "Mono",
         ""},
        {"96 kHz by quality", Oggenc(folder, "fast", Wav(folder, "fast", 96000, 2), {"-q", "3", "-t", "Fast"}), "Fast",
         ""},
        {"lower-case names", Oggenc(folder, "lower", stereo, {"-c", "title=lower", "-c", "tracknumber=9"}), "lower",
         ""},
        {"a 1000-byte item", Oggenc(folder, "long", stereo, {"-c", longItem, "-c", "TITLE=After"}), "After",
         longItem.mid(8, 242)},
    };
    // Cover art before the title: the comment packet crosses pages.
    const QString art = Oggenc(folder, "art", stereo, {"-t", "Old"});
    // vorbiscomment -w replaces oggenc's comments and puts the picture item before the title, so
    // the title is found only after the packet continues onto a later page.
    const ToolRun vorbiscomment
        = RunTool("vorbiscomment", {"-w", "-t", PictureComment(), "-t", "TITLE=Behind art", "-t", "TRACKNUMBER=4", art});
    ASSERT_EQ(vorbiscomment.exitCode, 0) << vorbiscomment.errors.toStdString();

    QStringList paths;
    for (const Case& c : cases)
        paths << c.path;
    paths << art;
    // One mutagen run reports every file, keyed by the file's index in paths and a field name; the
    // art file comes last.
    const ToolValues mutagen = PythonValues(
        "from mutagen.oggvorbis import OggVorbis\n"
        "for n, p in enumerate(sys.argv[1:]):\n"
        "    f = OggVorbis(p)\n"
        "    print('%d.channels=%d' % (n, f.info.channels))\n"
        "    print('%d.rate=%d' % (n, f.info.sample_rate))\n"
        "    print('%d.nominal=%d' % (n, f.info.bitrate))\n"
        "    print('%d.length=%r' % (n, f.info.length))\n"
        "    for k in ('title', 'artist', 'album', 'date', 'genre', 'tracknumber', 'comment'):\n"
        "        print('%d.%s=%s' % (n, k, f.get(k, [''])[0]))\n"
        "    print('%d.vendor=%s' % (n, f.tags.vendor))\n",
        paths);
    for (int n = 0; n < paths.size(); ++n) {
        SCOPED_TRACE(paths[n].toStdString());
        const auto judged = [&](const char* key) { return mutagen.value(QString("%1.%2").arg(n).arg(key)); };
        TOggVorbis ogg;
        EXPECT_TRUE(ogg.ReadFromFile(paths[n]));
        EXPECT_TRUE(ogg.Valid());
        EXPECT_EQ(ogg.FileSize(), QFileInfo(paths[n]).size());
        EXPECT_EQ(ogg.ChannelModeID(), judged("channels").toInt());
        EXPECT_EQ(ogg.SampleRate(), judged("rate").toInt());
        const int nominal = judged("nominal").toInt() / 1000;
        // mutagen's nominal rate counts only from 16 to 350 kbit/s; outside that range the reader
        // is expected to report 0.
        EXPECT_EQ(ogg.BitRateNominal(), nominal >= 16 && nominal <= 350 ? nominal : 0);
        EXPECT_DOUBLE_EQ(ogg.GetDuration(), judged("length").toDouble());
        // File size over duration over 125 is kbit/s, since bytes times 8 over 1000: 40000 bytes
        // in 2.5 s give 16000 / 125 = 128.
        EXPECT_EQ(ogg.GetBitRate(), qRound64(ogg.FileSize() / judged("length").toDouble() / 125));
        EXPECT_EQ(ogg.Artist(), judged("artist"));
        EXPECT_EQ(ogg.Album(), judged("album"));
        EXPECT_EQ(ogg.Date(), judged("date"));
        EXPECT_EQ(ogg.Genre(), judged("genre"));
        // Only the number before a slash counts, so 5/12 gives 5.
        EXPECT_EQ(ogg.Track(), judged("tracknumber").section(u'/', 0, 0).toInt());
        EXPECT_EQ(ogg.Vendor(), judged("vendor"));
        if (n < int(std::size(cases))) {
            EXPECT_EQ(ogg.Title(), cases[n].title);
            EXPECT_EQ(ogg.Comment(), cases[n].comment);
            EXPECT_TRUE(cases[n].comment.isEmpty() || judged("comment").startsWith(cases[n].comment));
        } else {
            EXPECT_EQ(ogg.Title(), "Behind art");
        }
        // Titles are compared with mutagen's cut to 250 characters.
        EXPECT_EQ(ogg.Title(), judged("title").left(250));

        const QString info = OgginfoText(paths[n]);
        EXPECT_EQ(ogg.ChannelModeID(), OgginfoNumber(info, "Channels: "));
        EXPECT_EQ(ogg.SampleRate(), OgginfoNumber(info, "Rate: "));
        EXPECT_EQ(ogg.BitRateNominal(), int(OgginfoNumber(info, "Nominal bitrate: ")));
        // ogginfo's printed length is compared within 1 ms.
        EXPECT_NEAR(ogg.GetDuration(), OgginfoSeconds(info), 0.001);
    }
}

TEST(OggVorbis, WithoutAPageAtTheEndTheDurationComesFromTheBitRate)
{
    TempFolder folder;
    const QString path
        = Oggenc(folder, "song", Wav(folder, "song", 44100, 2), {"-b", "128", "-t", "Song", "-c", "TRACKNUMBER=300"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // 70000 zero bytes after the last page keep the reader from finding a final page, so it
    // reports no sample count.
    file.write(QByteArray(70000, '\0'));
    file.close();
    TOggVorbis ogg;
    EXPECT_TRUE(ogg.ReadFromFile(path));
    EXPECT_EQ(ogg.Samples(), 0);
    EXPECT_EQ(ogg.Title(), "Song");
    EXPECT_EQ(ogg.Track(), 0);
    // The duration then comes from the nominal 128 kbit/s, which is 16000 bytes a second: file
    // size / (128 * 125).
    EXPECT_DOUBLE_EQ(ogg.GetDuration(), ogg.FileSize() / (128 * 125.0));
    EXPECT_EQ(ogg.GetBitRate(), 128);
}

TEST(OggVorbis, DamagedFilesGiveEmptyValues)
{
    TempFolder folder;
    const QString path = Oggenc(folder, "song", Wav(folder, "song", 44100, 2), {"-b", "128", "-t", "Song"});
    const QByteArray whole = ReadFile(path);
    // A Vorbis file's first page is a 28-byte page header with one segment, followed by the
    // 30-byte identification packet whose codec name starts at offset 29. So 57 bytes are one too
    // few, 58 end the identification, and "theora" at that offset names another codec. 5000 bytes
    // of letters read without error but are not valid.
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
        bool valid;
    } cases[] = {
        {"no Ogg file", QByteArray(5000, 'a'), true, false},
        {"a file too short for the identification", QByteArray(57, 'a'), false, false},
        {"an empty file", QByteArray(), false, false},
        {"cut inside the first page", whole.left(40), false, false},
        {"cut at the identification's end", whole.left(58), true, true},
        {"cut inside the comments", whole.left(120), true, true},
        {"another codec", QByteArray(whole).replace(29, 6, "theora"), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        TOggVorbis ogg;
        EXPECT_EQ(ogg.ReadFromStream(buffer), c.read);
        EXPECT_EQ(ogg.Valid(), c.valid);
        // No case yields a title, not even the files cut after the identification.
        EXPECT_EQ(ogg.Title(), "");
    }
    TOggVorbis ogg;
    // A missing file reads as false.
    EXPECT_FALSE(ogg.ReadFromFile(folder.File("missing.ogg")));
}

} // namespace
