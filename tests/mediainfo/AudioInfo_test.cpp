/*
 * Tests TMpegFrameHdr and TAudioInfo. TMpegFrameHdr decodes a 4-byte MPEG audio header into
 * version, layer, bit rate, sample rate, channel mode and frame length, and FindFrame scans a
 * buffer for the first header that decodes. TAudioInfo reads a stream or a file: it skips an ID3v2
 * tag that fits in the data, searches for a frame that the next frame confirms, gets a duration
 * from a Xing frame count or from the byte count at the frame's bit rate, and reads an ID3v1 tag
 * at the end. Hand-built byte images cover the edge cases, and files made by sox, lame, ffmpeg and
 * mutagen are judged against mutagen and ffprobe.
 */
#include "mediainfo/AudioInfo.h"

#include "support/ExternalTools.h"
#include "support/MediaFixtures.h"
#include "support/MediaOracles.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QBuffer>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each int is cut to one byte, so hex values above 0x7F fit.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

TEST(MpegFrameHdr, DecodesTheTablesAndTheFrameLength)
{
    const struct {
        const char* name;
        QByteArray header;
        int version, layer, bitrate, rate, mode, length;
        const char* layerName;
    } cases[] = {
        {"MPEG-1 Layer III 128 kbit/s", Bytes({0xFF, 0xFB, 0x90, 0x64}), 1, 3, 128, 44100, 1, 417, "III"},
        {"the same, padded", Bytes({0xFF, 0xFB, 0x92, 0x64}), 1, 3, 128, 44100, 1, 418, "III"},
        {"MPEG-2 Layer III 64 kbit/s 24 kHz", Bytes({0xFF, 0xF3, 0x84, 0xC0}), 2, 3, 64, 24000, 3, 192, "III"},
        {"MPEG-2.5, rate index 0", Bytes({0xFF, 0xE3, 0x40, 0x00}), 3, 3, 32, 11025, 0, 208, "III"},
        {"MPEG-1 Layer I 32 kbit/s", Bytes({0xFF, 0xFF, 0x10, 0xC0}), 1, 1, 32, 44100, 3, 32, "I"},
        {"the same, padded by one slot", Bytes({0xFF, 0xFF, 0x12, 0xC0}), 1, 1, 32, 44100, 3, 36, "I"},
        {"MPEG-1 Layer II 192 kbit/s 48 kHz", Bytes({0xFF, 0xFD, 0xA4, 0x00}), 1, 2, 192, 48000, 0, 576, "II"},
        {"MPEG-2 Layer I 256 kbit/s", Bytes({0xFF, 0xF7, 0xE8, 0x80}), 2, 1, 256, 16000, 2, 768, "I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMpegFrameHdr header;
        EXPECT_TRUE(header.Decode(c.header.constData(), 4));
        EXPECT_EQ(header.Version, c.version);
        EXPECT_EQ(header.GetLayer(), c.layer);
        EXPECT_EQ(header.GetLayerName(), c.layerName);
        EXPECT_EQ(header.Bitrate, c.bitrate);
        EXPECT_EQ(header.GetBitRateBps(), c.bitrate * 1000);
        EXPECT_EQ(header.SampleRate, c.rate);
        EXPECT_EQ(header.GetChannelMode(), c.mode);
        EXPECT_EQ(header.FrameLength, c.length);
    }
}

TEST(MpegFrameHdr, RefusesReservedAndForbiddenValues)
{
    // Each header breaks a valid one in a single place: a forbidden or reserved field value, or a
    // first byte that is not all ones.
    const struct {
        const char* name;
        QByteArray header;
    } cases[] = {
        {"bit-rate index 15", Bytes({0xFF, 0xFB, 0xF0, 0x00})},
        {"sample-rate index 3", Bytes({0xFF, 0xFB, 0x9C, 0x00})},
        {"reserved version", Bytes({0xFF, 0xEB, 0x90, 0x00})},
        {"reserved layer", Bytes({0xFF, 0xF9, 0x90, 0x00})},
        {"no sync", Bytes({0xFE, 0xFB, 0x90, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMpegFrameHdr header;
        EXPECT_FALSE(header.Decode(c.header.constData(), 4));
        // A failed decode also leaves Valid false.
        EXPECT_FALSE(header.Valid);
    }
    TMpegFrameHdr header;
    // Three bytes are too few even though they begin a valid header.
    EXPECT_FALSE(header.Decode("\xFF\xFB\x90", 3));
}

TEST(MpegFrameHdr, FindFrameSkipsCandidatesThatDoNotDecode)
{
    // At offset 1, FF E0 starts a candidate with a reserved layer; at 3, FF FB F0 has bit-rate
    // index 15; so the first header that decodes is at 7.
    const QByteArray buffer = Bytes({0x00, 0xFF, 0xE0, 0xFF, 0xFB, 0xF0, 0x00, 0xFF, 0xFB, 0x90, 0x64, 0x00});
    TMpegFrameHdr header;
    EXPECT_EQ(header.FindFrame(buffer.constData(), buffer.size()), 7);
    EXPECT_EQ(header.Bitrate, 128);
    // With only ten bytes, the header at 7 has three bytes left, so nothing is found.
    EXPECT_EQ(header.FindFrame(buffer.constData(), 10), -1);
}

// A 128 kbit/s frame of 417 bytes; the body repeats no sync byte.
QByteArray Frame128()
{
    // 4 header bytes plus 413 body bytes make the 417-byte frame.
    return Bytes({0xFF, 0xFB, 0x90, 0x64}) + QByteArray(413, '\x11');
}

QByteArray Id3v1Block()
{
    // A 128-byte ID3v1 block whose fields are all blank.
    return "TAG" + QByteArray(125, ' ');
}

// What Analyse keeps of a TAudioInfo; firstFrame is -1 when no frame was found.
struct StreamResult {
    qint64 firstFrame;
    bool valid;
    bool vbr;
    qint64 duration;
};

TAudioInfo Analysed(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TAudioInfo info;
    info.ReadFromStream(buffer, buffer.size());
    return info;
}

StreamResult Analyse(const QByteArray& bytes)
{
    const TAudioInfo info = Analysed(bytes);
    return {info.FirstFrame(), info.FrameHeader().Valid, info.IsVBR(), info.Duration()};
}

// Writes "Xing", a flags word with only the frame-count bit set, and the big-endian count at byte
// 36, just after the 4-byte header and the 32 bytes of side information that an MPEG-1 two-channel
// frame carries.
QByteArray XingFrame(quint32 frames)
{
    QByteArray frame = Frame128();
    QByteArray xing = QByteArray("Xing\0\0\0\x01", 8) + QByteArray(4, '\0');
    qToBigEndian<quint32>(frames, xing.data() + 8);
    frame.replace(36, xing.size(), xing);
    return frame;
}

// The header is "ID3", the major version, revision 0, the flags and the body size in four 7-bit
// bytes, high part first. Flag 0x10 appends a 10-byte footer that repeats the header with "3DI" in
// place of "ID3".
QByteArray Id3v2Tag(const QByteArray& body, quint8 version = 3, quint8 flags = 0)
{
    QByteArray header = QByteArray("ID3") + char(version) + char(0) + char(flags);
    const qint64 size = body.size();
    for (int shift : {21, 14, 7, 0})
        header += char((size >> shift) & 0x7F);
    return header + body + (flags & 0x10 ? QByteArray("3DI") + header.mid(3) : QByteArray());
}

TEST(AudioInfo, AnalysesStreams)
{
    // 4,000,000 bytes at 128 kbit/s play for 4,000,000 × 8 / 128,000 = 250 s, that is 250,000 ms,
    // and the ID3v1 tag after them must not count.
    const QByteArray cbrAudio = Frame128().repeated(4000000 / 417 + 1).left(4000000);
    // A picture that starts with a header and would use up the scan limit.
    const QByteArray picture = Bytes({0xFF, 0xFB, 0x50, 0xC4}) + QByteArray(20000, '\x55');
    // The tag around the picture is 10 + 20,004 = 20,014 bytes, so the header at the picture's
    // start is skipped with the tag; 40 frames of 417 bytes last 1.04 s, cut to 1,000 ms, and a
    // footer moves the first frame 10 bytes further. A tag larger than the file is not skipped, so
    // the picture's header at offset 10 is found but not confirmed.
    const struct {
        const char* name;
        QByteArray bytes;
        StreamResult expected;
    } cases[] = {
        {"CBR of 4,000,000 audio bytes and an ID3v1 tag", cbrAudio + Id3v1Block(), {0, true, false, 250000}},
        {"a Xing header of 1000 frames", XingFrame(1000) + Frame128().repeated(3), {0, true, true, 26000}},
        {"a header across the search's chunk boundary", QByteArray(126, 'a') + Frame128().repeated(3),
         {126, true, false, 0}},
        {"only text", QByteArray(5000, 'a'), {-1, false, false, 0}},
        {"nothing", QByteArray(), {-1, false, false, 0}},
        {"a frame that the next does not confirm", Frame128() + QByteArray(1000, 'a'), {0, false, false, 0}},
        {"beyond the scan limit", QByteArray(10400, 'a') + Frame128().repeated(3), {-1, false, false, 0}},
        {"behind an ID3v2 tag with a picture", Id3v2Tag(picture) + Frame128().repeated(40),
         {20014, true, false, 1000}},
        {"behind an ID3v2.4 tag with a footer", Id3v2Tag(picture, 4, 0x10) + Frame128().repeated(40),
         {20024, true, false, 1000}},
        {"behind a tag larger than the file", Id3v2Tag(picture).left(5000), {10, false, false, 0}},
        // Such a tag is no tag: the frames after it are found from the start.
        {"after a header whose tag runs past the end",
         Id3v2Tag(QByteArray(100000, 'a')).left(25) + Frame128().repeated(40), {25, true, false, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The Xing case is 1000 × 1152 samples / 44,100 Hz = 26.1 s, rounded to 26,000 ms, and VBR
        // because of that frame; three frames of CBR, 1,251 bytes, last under one second, so their
        // duration is 0.
        const StreamResult result = Analyse(c.bytes);
        EXPECT_EQ(result.firstFrame, c.expected.firstFrame);
        EXPECT_EQ(result.valid, c.expected.valid);
        EXPECT_EQ(result.vbr, c.expected.vbr);
        EXPECT_EQ(result.duration, c.expected.duration);
    }
}

TEST(AudioInfo, TheId3v1TagIsReadWhetherOrNotAudioWasFound)
{
    // "Song" padded with NULs to the 30-byte title, then 95 blanks: 3 + 30 + 95 = 128.
    const QByteArray titled = "TAG" + QByteArray("Song").leftJustified(30, '\0') + QByteArray(95, ' ');
    const struct {
        const char* name;
        QByteArray bytes;
        bool tagged;
    } cases[] = {
        {"frames", Frame128().repeated(10) + titled, true},
        {"only text", QByteArray(5000, 'a') + titled, true},
        {"nothing but the tag", titled, true},
        {"text without a tag", QByteArray(5000, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last 128 bytes are checked for "TAG" even when no frame was found.
        const TAudioInfo info = Analysed(c.bytes);
        EXPECT_EQ(info.ID3v1().TagPresent(), c.tagged);
        EXPECT_EQ(info.ID3v1().Title(), c.tagged ? "Song" : "");
    }
}

TEST(AudioInfo, ReadsFromTheStreamsPositionAndKeepsTheFileFacts)
{
    TempFolder folder;
    // 100 frames, 41,700 bytes at 128 kbit/s, last 2.6 s, cut to 2,000 ms.
    const QString path = folder.Write("song.mp3", Frame128().repeated(100));
    // Owner read and write plus group read come back from FileAttr as 0640.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    TAudioInfo info;
    EXPECT_EQ(info.FileSize(), -1);
    info.ReadFromFile(path);
    EXPECT_EQ(info.FirstFrame(), 0);
    EXPECT_EQ(info.Duration(), 2000);
    EXPECT_EQ(info.FileSize(), 41700);
    EXPECT_EQ(info.FileAge(), QFileInfo(path).lastModified());
    EXPECT_EQ(info.FileAttr(), 0640);

    // A blank path reads nothing; a missing file raises the file-open error.
    info.ReadFromFile("  ");
    // The blank path clears the facts of the previous read instead of keeping them.
    EXPECT_EQ(info.FileSize(), -1);
    EXPECT_EQ(info.FirstFrame(), -1);
    EXPECT_THROW(info.ReadFromFile(folder.File("missing.mp3")), EFOpenError);

    QBuffer buffer;
    buffer.setData(QByteArray(500, 'a') + Frame128().repeated(100) + Id3v1Block());
    buffer.open(QIODevice::ReadOnly);
    // The size passed is what remains after position 500, and FirstFrame is counted from that
    // position, giving 0 and not 500.
    buffer.seek(500);
    info.ReadFromStream(buffer, buffer.size() - 500);
    EXPECT_EQ(info.FirstFrame(), 0);
    EXPECT_TRUE(info.ID3v1().TagPresent());
    EXPECT_EQ(info.Duration(), 2000);
}

// What the encoders make, judged by mutagen and ffprobe.
struct EncodedCase {
    const char* name;
    QStringList lameArguments; // empty: made otherwise
};

class MpegFixtures : public ::testing::Test {
protected:
    // Made once for the whole suite: a 3.3 s stereo, 16-bit, 44.1 kHz sine tone that every encoded
    // file starts from.
    static void SetUpTestSuite()
    {
        s_folder = new TempFolder;
        s_wav = s_folder->File("tone.wav");
        const ToolRun sox = RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", s_wav, "synth", "3.3", "sine",
                                           "440", "gain", "-6"});
        ASSERT_EQ(sox.exitCode, 0) << sox.errors.toStdString();
    }
    static void TearDownTestSuite() { delete s_folder; }

    // Encodes the suite's tone with lame into name.mp3 in the suite folder.
    static QString Lame(const QString& name, const QStringList& arguments)
    {
        const QString path = s_folder->File(name + ".mp3");
        const ToolRun run = RunTool("lame", QStringList{"--quiet"} + arguments + QStringList{s_wav, path});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return path;
    }

    // A copy behind an ID3v2.3 tag with a 20 KB picture, as mutagen writes it.
    static QString WithCoverArt(const QString& path)
    {
        // The copy gets "-art" before its suffix, so the plain file stays as lame made it; the
        // picture data begins with the bytes FF FB 50 C4 and is 20,480 bytes long.
        const QString tagged = s_folder->File(QFileInfo(path).completeBaseName() + "-art." + QFileInfo(path).suffix());
        QFile::copy(path, tagged);
        const ToolRun run = RunPython(
            "import sys\n"
            "from mutagen.id3 import ID3, APIC, TIT2\n"
            "t = ID3()\n"
            "t.add(TIT2(encoding=0, text='Art'))\n"
            "t.add(APIC(encoding=0, mime='image/jpeg', type=3, desc='',"
            " data=b'\\xff\\xfb\\x50\\xc4' + b'\\x55' * 20476))\n"
            "t.save(sys.argv[1], v2_version=3)\n",
            {tagged});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return tagged;
    }

    // Shared by every test of the suite, created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static TempFolder* s_folder;
    static QString s_wav;
};

TempFolder* MpegFixtures::s_folder = nullptr;
QString MpegFixtures::s_wav;

// Indexed by layer, 1 to 3, giving the codec name ffprobe reports; entry 0 is no layer.
const char* const Codecs[] = {"", "mp1", "mp2", "mp3"};

// Version as mutagen writes it.
QString VersionText(int version) { return version == 3 ? "2.5" : QString::number(version); }

TEST_F(MpegFixtures, AgreeWithMutagenAndFfprobe)
{
    // Each lame setting is tested both plain and behind the cover-art tag, and one ffmpeg Layer II
    // file is added at the end.
    const EncodedCase encoded[] = {
        {"cbr128", {"-b", "128"}},
        {"vbr", {"-V", "4"}},
        {"vbr-crc", {"-V", "4", "-p"}},
        {"mono", {"-m", "m", "-b", "64"}},
        {"mpeg2-24k", {"--resample", "24", "-b", "64"}},
        {"mpeg25-11k", {"--resample", "11.025", "-b", "32"}},
    };
    QStringList paths;
    for (const EncodedCase& c : encoded) {
        paths << Lame(c.name, c.lameArguments);
        paths << WithCoverArt(paths.last());
    }
    const QString layer2 = s_folder->File("layer2.mp2");
    ASSERT_EQ(RunTool("ffmpeg", {"-v", "error", "-i", s_wav, "-c:a", "mp2", "-b:a", "192k", layer2}).exitCode, 0);
    paths << layer2;

    // For each path index, mutagen prints version, layer, mode, sample rate, bit rate, bitrate
    // mode and length as seven blank-separated fields.
    const ToolValues mutagen = PythonValues(
        "from mutagen.mp3 import MP3\n"
        "for n, p in enumerate(sys.argv[1:]):\n"
        "    i = MP3(p).info\n"
        "    print('%d=%s %d %d %d %d %d %r' % (n, i.version, i.layer, i.mode, i.sample_rate, i.bitrate,"
        " int(i.bitrate_mode), i.length))\n",
        paths);
    for (int n = 0; n < paths.size(); ++n) {
        SCOPED_TRACE(paths[n].toStdString());
        const QStringList judged = mutagen.value(QString::number(n)).split(u' ');
        ASSERT_EQ(judged.size(), 7);
        // A mutagen bitrate mode of 2 is taken as VBR.
        const bool vbr = judged[5] == "2";
        const double length = judged[6].toDouble();
        TAudioInfo info;
        info.ReadFromFile(paths[n]);
        const TMpegFrameHdr& header = info.FrameHeader();
        EXPECT_TRUE(header.Valid);
        EXPECT_EQ(VersionText(header.Version), judged[0]);
        EXPECT_EQ(header.GetLayer(), judged[1].toInt());
        EXPECT_EQ(header.GetChannelMode(), judged[2].toInt());
        EXPECT_EQ(header.SampleRate, judged[3].toInt());
        EXPECT_EQ(info.IsVBR(), vbr);
        // VBR: the Xing frame count in seconds, rounded; CBR: the bytes at the frame's rate, cut.
        EXPECT_EQ(info.Duration(), qint64(vbr ? std::nearbyint(length) : std::floor(length)) * 1000);

        const ToolValues probe = FfprobeValues(paths[n]);
        EXPECT_EQ(probe["codec_name"], Codecs[header.GetLayer()]);
        EXPECT_EQ(probe["sample_rate"].toInt(), header.SampleRate);
        // Channel mode 3 is mono; every other mode has two channels.
        EXPECT_EQ(probe["channels"].toInt(), header.GetChannelMode() == 3 ? 1 : 2);
        // Bit rates are compared only for CBR, where one frame's rate holds for the whole file;
        // mutagen's value is in bit/s and is rounded to kbit/s here.
        if (!vbr) {
            EXPECT_EQ(qRound(judged[4].toDouble() / 1000), header.Bitrate);
            EXPECT_EQ(probe["bit_rate"].toInt(), header.GetBitRateBps());
        }
    }
}

TEST_F(MpegFixtures, Layer1FramesAgreeWithFfprobe)
{
    TempFolder folder;
    const QString path = folder.Write("layer1.mp1", SilentLayer1Frames(400));
    const ToolValues probe = FfprobeValues(path);
    EXPECT_EQ(probe["codec_name"], "mp1");
    EXPECT_EQ(probe["nb_read_frames"], "400");
    TAudioInfo info;
    info.ReadFromFile(path);
    EXPECT_TRUE(info.FrameHeader().Valid);
    EXPECT_EQ(info.FrameHeader().GetLayerName(), "I");
    // Every frame has the same length, so 400 of them fill the file exactly.
    EXPECT_EQ(info.FrameHeader().FrameLength * 400, QFileInfo(path).size());
    EXPECT_EQ(info.FrameHeader().GetBitRateBps(), probe["bit_rate"].toInt());
    EXPECT_EQ(info.FrameHeader().SampleRate, probe["sample_rate"].toInt());
    EXPECT_EQ(info.Duration(), qint64(std::floor(probe["duration"].toDouble())) * 1000);
}

} // namespace
