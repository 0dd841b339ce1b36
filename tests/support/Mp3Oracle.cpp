/*
 * Asks mutagen, mpg123 and lame about MP3 files and reports disagreement through gtest
 * expectations. ReadMp3Info has a script print eight space-separated values and maps them, in
 * order, onto Mp3Info. ExpectToneSurvives decodes through DecodeMp3, then checks the rate, a
 * length window and each channel's RMS.
 */
#include "support/Mp3Oracle.h"

#include "support/ExternalTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

constexpr int CdRate = 44100;
// Decoded audio may be longer by the encoder delay plus the padding of the last frame.
constexpr qint64 LengthSlack = 1152 + 1152 + 576;

} // namespace

Mp3Info ReadMp3Info(const QString& path)
{
    const ToolRun run = RunPython(QStringLiteral(
        "import sys\n"
        "from mutagen.mp3 import MP3\n"
        "i = MP3(sys.argv[1]).info\n"
        "print(i.version, i.layer, i.mode, i.sample_rate, i.bitrate, int(i.bitrate_mode), int(i.protected), i.length)\n"),
        {path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList values = run.output.split(u' ', Qt::SkipEmptyParts);
    // Any other count, for instance after a failed script, returns a default Mp3Info.
    if (values.size() != 8)
        return {};
    // The version is read as a number and truncated, so "2.5" gives 2.
    return {int(values[0].toDouble()), values[1].toInt(), values[2].toInt(), values[3].toInt(), values[4].toInt(),
            values[5].toInt(), values[6].toInt() == 1, values[7].toDouble()};
}

QString Mpg123Flags(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("mpg123"), {"-t", "-vv", path});
    // Searches the tool's error output. If the flags line is absent, the result is empty.
    return QRegularExpression(QStringLiteral("copyright: \\w+, original: \\w+")).match(run.errors).captured(0);
}

bool PrivateBitOfFirstFrame(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(4);
    EXPECT_EQ(quint8(header[0]), 0xFF);
    // The private bit is the lowest bit of the frame header's third byte.
    return (quint8(header[2]) & 0x01) != 0;
}

QString DecodeMp3(const QString& mp3, const QString& decodedWav)
{
    const ToolRun run = RunTool(QStringLiteral("lame"), {"--quiet", "--decode", mp3, decodedWav});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return decodedWav;
}

void ExpectToneSurvives(const QString& mp3, qint64 sourceFrames, int outputRate, const QString& decodedWav)
{
    DecodeMp3(mp3, decodedWav);
    EXPECT_EQ(Soxi(decodedWav, "-r").toInt(), outputRate);
    // Scales the source length to the output rate: 44100 frames decoded at 22050 Hz expect 22050,
    // so 22050 to 24930 frames pass.
    const qint64 expected = sourceFrames * outputRate / CdRate;
    const qint64 frames = Soxi(decodedWav, "-s").toLongLong();
    EXPECT_GE(frames, expected);
    EXPECT_LE(frames, expected + LengthSlack);
    // Channel 1 must be near silent (RMS below 0.01) and channel 2 must carry the tone (RMS above
    // 0.25).
    EXPECT_LT(ChannelRms(decodedWav, 1), 0.01);
    EXPECT_GT(ChannelRms(decodedWav, 2), 0.25);
}

QStringList Id3v1Fields(const QString& path)
{
    // Parses only the file's last 128 bytes. A missing field still prints "KEY=", so the seven
    // lines survive SkipEmptyParts in their fixed order.
    const ToolRun run = RunPython(QStringLiteral(
        "import sys\n"
        "from mutagen.id3 import ParseID3v1\n"
        "sys.stdout.reconfigure(encoding='utf-8')\n"
        "f = ParseID3v1(open(sys.argv[1], 'rb').read()[-128:])\n"
        "for key in ('TIT2', 'TPE1', 'TALB', 'TDRC', 'COMM', 'TRCK'):\n"
        "    print(key + '=' + (str(f[key]) if key in f else ''))\n"
        "print('TCON=' + (f['TCON'].genres[0] if 'TCON' in f else ''))\n"),
        {path});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}
