/*
 * Tests the free functions of capture/WaveUtils.h and the wave readers: mapping between the PCM
 * format enum and format records, and size and time arithmetic that stays exact past 32 bits. They
 * also cover text for formats and times, the peak level and in-place sample edits. Written files
 * are checked by Python's wave module and soxi, and short format chunks are parsed. Pcm builds a
 * format record, and Samples16 packs 16-bit samples little-endian.
 */
#include "CaptureTestSupport.h"
#include "capture/WaveIO.h"
#include "capture/WaveStorage.h"
#include "capture/WaveUtils.h"
#include "cdengine/WavChunks.h"
#include "support/ExternalTools.h"
#include "support/TestSandbox.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

TWaveFormatEx Pcm(TPCMFormat format)
{
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    return record;
}

// Packs each sample as two little-endian bytes, so {1, 2} becomes 01 00 02 00.
QByteArray Samples16(std::initializer_list<qint16> samples)
{
    QByteArray bytes;
    for (qint16 sample : samples) {
        char field[2];
        qToLittleEndian(sample, field);
        bytes.append(field, 2);
    }
    return bytes;
}

TEST(WaveUtils, EveryPcmFormatGoesToItsRecordAndBack)
{
    const int rates[] = {8000, 11025, 22050, 44100, 48000};
    // The enum runs in groups of four per rate: mono 8, stereo 8, mono 16, stereo 16. Trace: value
    // 7 gives rate index (7−1)/4 = 1 (11025 Hz) and kind 2, which is mono 16-bit.
    for (int value = Mono8Bit8000Hz; value <= Stereo16bit48000Hz; ++value) {
        SCOPED_TRACE(value);
        const TWaveFormatEx record = Pcm(static_cast<TPCMFormat>(value));
        const int kind = (value - 1) % 4;
        EXPECT_EQ(record.wFormatTag, 1);
        EXPECT_EQ(record.nSamplesPerSec, quint32(rates[(value - 1) / 4]));
        EXPECT_EQ(record.nChannels, kind % 2 + 1);
        EXPECT_EQ(record.wBitsPerSample, kind < 2 ? 8 : 16);
        EXPECT_EQ(record.nBlockAlign, record.nChannels * record.wBitsPerSample / 8);
        EXPECT_EQ(record.nAvgBytesPerSec, record.nBlockAlign * record.nSamplesPerSec);
        EXPECT_EQ(record.cbSize(), 0);
        EXPECT_EQ(GetPCMAudioFormat(record), value);
    }
    const TWaveFormatEx cd = Pcm(Stereo16bit44100Hz);
    EXPECT_EQ(cd.nBlockAlign, 4);
    EXPECT_EQ(cd.nAvgBytesPerSec, 176400u);

    TWaveFormatEx untouched = cd;
    // nonePCM leaves the record as it was.
    SetPCMAudioFormatS(untouched, nonePCM);
    EXPECT_EQ(untouched, cd);
    TWaveFormatEx adpcm = cd;
    adpcm.wFormatTag = 2;
    // A tag that is not PCM, or a rate outside the table, maps back to nonePCM.
    EXPECT_EQ(GetPCMAudioFormat(adpcm), nonePCM);
    TWaveFormatEx odd = cd;
    odd.nSamplesPerSec = 96000;
    EXPECT_EQ(GetPCMAudioFormat(odd), nonePCM);
}

TEST(WaveUtils, ArithmeticRoundsAsTheFormatNeedsAndHoldsLongRecordings)
{
    const TWaveFormatEx cd = Pcm(Stereo16bit44100Hz);
    EXPECT_EQ(CalcWaveBufferSize(cd, 1000), 176400);
    EXPECT_EQ(CalcWaveBufferSize(Pcm(Mono16bit11025Hz), 1000), 22050);
    // 10 ms of 11025 Hz stereo 16-bit is 441 bytes. The buffer size rounds up to the 4-byte block
    // (444), while the position offset rounds down (440).
    EXPECT_EQ(CalcWaveBufferSize(Pcm(Stereo16bit11025Hz), 10), 444);
    EXPECT_EQ(GetWaveDataPositionOffset(Pcm(Stereo16bit11025Hz), 10), 440);
    EXPECT_EQ(GetWaveAudioLength(cd, 176400), 1000);
    // A record with no rate gives a length of 0.
    EXPECT_EQ(GetWaveAudioLength(TWaveFormatEx(), 176400), 0);
    EXPECT_EQ(GetWaveAudioBitRate(cd), 1411);
    // Past 32 bits: 12 s of CD audio in milliseconds x bytes per second, and 6.7 hours of bytes.
    EXPECT_EQ(CalcWaveBufferSize(cd, 13000), 13 * 176400);
    EXPECT_EQ(GetWaveDataPositionOffset(cd, 7 * 3600 * 1000LL), 7 * 3600 * 176400LL);
    // 7 hours of CD audio is 4445280000 bytes, more than 32 bits can hold, and it maps back to
    // milliseconds exactly.
    EXPECT_EQ(GetWaveAudioLength(cd, 7 * 3600 * 176400LL), 7 * 3600 * 1000LL);
    TMMTime samples{TMMTimeKind::Samples, 22050};
    // 22050 samples at 44100 Hz are 500 ms. 3723000 ms is 1 h 2 min 3 s.
    EXPECT_EQ(TWaveAudioIO::mmTimeToMS(samples, cd), 500);
    TMMTime smpte{TMMTimeKind::Smpte, 0, 1, 2, 3};
    EXPECT_EQ(TWaveAudioIO::mmTimeToMS(smpte, cd), 3723000);
}

// A header of nothing but 0xFF: every product of its fields is taken whole, none wraps.
TEST(WaveUtils, AnAbsurdFormatGivesItsTrueFigures)
{
    QByteArray image = QByteArray::fromBase64("UklGRogAAABXQVZFZm10IBAAAAD/////////////////////ZGF0Yf////8=");
    QBuffer stream(&image);
    stream.open(QIODevice::ReadWrite);
    // soReference wraps the local buffer without copying it into the wave.
    TWaveStreamAdapter wave(&stream, soReference);
    ASSERT_TRUE(wave.Valid());
    const TWaveFormatEx format = *wave.GetWaveFormat();
    EXPECT_EQ(format.nSamplesPerSec, 0xFFFFFFFFu);
    // 4294967295 x 65535 x 65535 / 1000, past 63 bits before the division.
    EXPECT_EQ(wave.BitRate(), 18446181123756261);
    EXPECT_EQ(GetWaveAudioBitRate(format), 18446181123756261);
    // One second's buffer and the length of the same byte count come back as exact inverses, with
    // no wrap.
    EXPECT_EQ(CalcWaveBufferSize(format, 1000), 0xFFFFFFFFLL);
    EXPECT_EQ(GetWaveAudioLength(format, 0xFFFFFFFFLL), 1000);
}

TEST(WaveUtils, TextsDescribeFormatsAndTimes)
{
    // The expected texts use the current locale's decimal point, so the test holds under any
    // locale.
    const QString point = QLocale().decimalPoint();
    EXPECT_EQ(GetWaveAudioFormat(Pcm(Stereo16bit44100Hz)), QStringLiteral("PCM: 44") + point + QStringLiteral("100 kHz, 16 Bit, Stereo"));
    TWaveFormatEx gsm;
    gsm.wFormatTag = 49;
    gsm.nSamplesPerSec = 8000;
    gsm.nChannels = 6;
    EXPECT_EQ(GetWaveAudioFormat(gsm), QStringLiteral("GSM 6.10: 8") + point + QStringLiteral("000 kHz, 6 Ch"));
    EXPECT_EQ(GetAudioFormat(85), QStringLiteral("MPEG Layer-3"));
    // Tag 9 has no name, so the text is empty.
    EXPECT_EQ(GetAudioFormat(9), QString());

    // msAh gives hours:minutes:seconds with hundredths, msA minutes:seconds, msS whole seconds
    // only, and msMS minutes:seconds.
    EXPECT_EQ(MS2Str(3723450, msAh), QStringLiteral("1:02:03%1").arg(point) + QStringLiteral("45"));
    EXPECT_EQ(MS2Str(61000, msA), QStringLiteral("1:01"));
    EXPECT_EQ(MS2Str(5230, msAh), QStringLiteral("5") + point + QStringLiteral("23"));
    EXPECT_EQ(MS2Str(5230, msS), QStringLiteral("5"));
    EXPECT_EQ(MS2Str(125000, msMS), QStringLiteral("2:05"));
}

// The level follows the largest byte (8 bit) or the largest sample not below 0 (16 bit).
TEST(WaveUtils, ThePeakLevelFollowsTheUpperHalfOfTheWave)
{
    TWaveFormatEx adpcm = Pcm(Mono8Bit8000Hz);
    adpcm.wFormatTag = 2;
    const struct {
        const char* name;
        QByteArray data;
        TWaveFormatEx format;
        int level;
    } cases[] = {
        {"8 bit, silence", QByteArray(10, char(128)), Pcm(Mono8Bit8000Hz), 0},
        {"8 bit, the lowest bytes only", QByteArray(10, char(0)), Pcm(Mono8Bit8000Hz), 0},
        {"8 bit, the lowest byte beside silence", QByteArray::fromHex("80800080"), Pcm(Mono8Bit8000Hz), 0},
        {"8 bit, half way up", QByteArray::fromHex("80c00080"), Pcm(Stereo8bit8000Hz), 50},
        {"8 bit, the top", QByteArray::fromHex("00ff"), Pcm(Mono8Bit8000Hz), 100},
        {"16 bit, silence", Samples16({0, 0}), Pcm(Stereo16bit8000Hz), 0},
        {"16 bit, the lowest sample only", Samples16({-32768, -1}), Pcm(Stereo16bit8000Hz), 0},
        {"16 bit, half way up beside the lowest", Samples16({-32768, 16384}), Pcm(Mono16bit8000Hz), 50},
        {"16 bit, the top", Samples16({0, 32767}), Pcm(Stereo16bit8000Hz), 100},
        {"16 bit, an odd byte left over", Samples16({100}) + QByteArray(1, char(0x7F)), Pcm(Mono16bit8000Hz), 0},
        {"not PCM", QByteArray(10, char(128)), adpcm, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetWaveAudioPeakLevel(c.data.constData(), c.data.size(), c.format), c.level);
    }
}

TEST(WaveUtils, SampleOperationsWorkOnBothHalvesOfTheWave)
{
    const TWaveFormatEx mono8 = Pcm(Mono8Bit8000Hz);
    const TWaveFormatEx stereo16 = Pcm(Stereo16bit8000Hz);
    TWaveFormatEx adpcm = mono8;
    adpcm.wFormatTag = 2;

    QByteArray frames = Samples16({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(InvertWaveAudio(frames.data(), frames.size(), stereo16));
    // Inversion reverses frames, not samples, so each left/right pair keeps its order.
    EXPECT_EQ(frames, Samples16({5, 6, 3, 4, 1, 2})); // channels stay in place

    QByteArray silence(4, 'x');
    ASSERT_TRUE(SilenceWaveAudio(silence.data(), silence.size(), mono8));
    // 8-bit silence is 128, the unsigned midpoint.
    EXPECT_EQ(silence, QByteArray(4, char(128)));
    // Silence is refused for a format that is not PCM.
    EXPECT_FALSE(SilenceWaveAudio(silence.data(), silence.size(), adpcm));

    QByteArray eight = QByteArray::fromHex("80a060ff00");
    ASSERT_TRUE(ChangeWaveAudioVolume(eight.data(), eight.size(), mono8, 50));
    // +50% scales the distance from 128: 0xA0 (160) becomes 176 (0xB0), 0x60 (96) becomes 80
    // (0x50), and 0xFF and 0x00 stay clipped at the ends.
    EXPECT_EQ(eight.toHex(), QByteArray("80b050ff00")); // around 128, clipped
    QByteArray sixteen = Samples16({1000, -1000, 30000, -30000});
    ASSERT_TRUE(ChangeWaveAudioVolume(sixteen.data(), sixteen.size(), stereo16, -50));
    EXPECT_EQ(sixteen, Samples16({500, -500, 15000, -15000}));
    sixteen = Samples16({30000, -30000});
    ChangeWaveAudioVolume(sixteen.data(), sixteen.size(), stereo16, 100);
    // Doubling clips to ±32767, so the negative side stops at −32767, not −32768.
    EXPECT_EQ(sixteen, Samples16({32767, -32767}));
}

// The writer's bytes for every format with an odd data size, judged by python's wave and soxi.
TEST(WaveUtils, WrittenFilesReadRightInOtherTools)
{
    TempFolder folder;
    for (int value = Mono8Bit8000Hz; value <= Stereo16bit48000Hz; ++value) {
        SCOPED_TRACE(value);
        const TWaveFormatEx format = Pcm(static_cast<TPCMFormat>(value));
        // 1001 frames make an odd data size for 8-bit mono, which forces a pad byte.
        const qint64 frames = 1001;
        const QString path = folder.File(QStringLiteral("f%1.wav").arg(value));
        {
            TWaveFile wave(path, QIODevice::ReadWrite | QIODevice::Truncate);
            ASSERT_TRUE(wave.BeginRewrite(format));
            EXPECT_EQ(wave.Position(), 0);
            const QByteArray data = FakeRecording(frames * format.nBlockAlign);
            ASSERT_EQ(wave.Write(data.constData(), data.size()), data.size());
            ASSERT_TRUE(wave.EndRewrite());
        }
        const qint64 dataSize = frames * format.nBlockAlign;
        const QByteArray bytes = ReadFile(path);
        // The file is 46 header bytes, then the data, then one pad byte when the data size is odd.
        ASSERT_EQ(bytes.size(), 46 + dataSize + dataSize % 2);
        EXPECT_EQ(bytes.left(4), "RIFF");
        // The RIFF size is the file size minus 8, pad byte included.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
        // The format chunk declares 18 bytes, so it carries a cbSize field.
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 16), 18u);

        const ToolRun python = RunPython(QStringLiteral(
            "import sys, wave\n"
            "w = wave.open(sys.argv[1])\n"
            "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes(), len(w.readframes(10**6)))\n"), {path});
        EXPECT_EQ(python.output.trimmed(), QStringLiteral("%1 %2 %3 %4 %5")
                                               .arg(format.nChannels)
                                               .arg(format.wBitsPerSample / 8)
                                               .arg(format.nSamplesPerSec)
                                               .arg(frames)
                                               .arg(dataSize)) << python.errors.toStdString();
        EXPECT_EQ(Soxi(path, QStringLiteral("-s")), QString::number(frames));
        EXPECT_EQ(Soxi(path, QStringLiteral("-r")), QString::number(format.nSamplesPerSec));
        EXPECT_EQ(Soxi(path, QStringLiteral("-c")), QString::number(format.nChannels));
        EXPECT_EQ(Soxi(path, QStringLiteral("-b")), QString::number(format.wBitsPerSample));
    }
}

TEST(WaveUtils, AShortFormatChunkReadsZeroFilledAndKeepsThePosition)
{
    QByteArray image("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
    // A format chunk of 16 bytes, two short of the 18-byte record.
    image += QByteArray::fromHex("0100020044ac000010b102000400" "1000");
    image += QByteArray("data\x04\0\0\0", 8) + QByteArray("abcd");
    QBuffer stream(&image);
    stream.open(QIODevice::ReadOnly);
    HWaveAudio handle = OpenStreamWaveAudio(stream);
    ASSERT_TRUE(handle);
    // The position is moved so the test can show GetWaveAudioInfo puts it back afterward.
    handle->Seek(7);
    TWaveFormatEx format;
    format.Extra = "junk";
    qint64 size = 0;
    qint64 offset = 0;
    ASSERT_TRUE(GetWaveAudioInfo(*handle, format, size, offset));
    EXPECT_EQ(handle->Position(), 7);
    // The two missing bytes read as zero, and the "junk" in Extra is replaced rather than appended
    // to.
    EXPECT_EQ(format.Bytes(), QByteArray::fromHex("0100020044ac000010b10200040010000000"));
    EXPECT_EQ(GetPCMAudioFormat(format), Stereo16bit44100Hz);
    EXPECT_EQ(size, 4);
    // The data starts at 44: 20 bytes up to the end of the format chunk's header, 16 of format,
    // then 8 of data header.
    EXPECT_EQ(offset, 44);

    QByteArray fourteen = image;
    // The chunk size becomes 14 and two bytes are removed, so wBitsPerSample reads 0 and the data
    // moves to 42.
    fourteen[16] = 14;
    fourteen.remove(34, 2);
    QBuffer fourteenStream(&fourteen);
    fourteenStream.open(QIODevice::ReadOnly);
    ASSERT_TRUE(GetStreamWaveAudioInfo(fourteenStream, format, size, offset));
    EXPECT_EQ(format.wBitsPerSample, 0);
    EXPECT_EQ(offset, 42);
    TWavAudio audio;
    EXPECT_FALSE(FindWavAudio(fourteenStream, audio)); // the encoders still want 16 bytes

    QByteArray tooShort = image;
    // 12 bytes is too short for a format chunk to be accepted.
    tooShort[16] = 12;
    QBuffer shortStream(&tooShort);
    shortStream.open(QIODevice::ReadOnly);
    EXPECT_FALSE(GetStreamWaveAudioInfo(shortStream, format, size, offset));
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    EXPECT_FALSE(GetStreamWaveAudioInfo(empty, format, size, offset));
}

} // namespace
