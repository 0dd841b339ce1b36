/*
 * Tests the WAV chunk reader on small RIFF images built in memory from little-endian size words,
 * padded chunks and a fixed format body. FindWavAudio walks the chunks and must report where the
 * data chunk's bytes start and how many of them the file really holds. It must report nothing when
 * the format chunk is missing, short or comes after the data, or when a chunk runs past the end.
 * IsWavFile is also checked on its own against headers that are not RIFF/WAVE.
 */
#include "cdengine/WavChunks.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Low byte first, the order RIFF stores sizes in; for example, 1000 gives E8 03 00 00.
QByteArray DWord(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The size word counts only the body, and an odd body gets one pad byte after it unless pad is
// false, so a body of "abc" takes 8 + 3 + 1 = 12 bytes.
QByteArray Chunk(const QByteArray& id, const QByteArray& body, bool pad = true)
{
    return id + DWord(quint32(body.size())) + body + (pad && body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// 22050 Hz, mono, 16-bit PCM, with extra bytes after the 16 the reader needs.
QByteArray Format(int extra)
{
    return QByteArray::fromHex("0100" "0100" "22560000" "44ac0000" "0200" "1000") + QByteArray(extra, '\0');
}

QByteArray Riff(const QByteArray& chunks)
{
    // The RIFF size covers the "WAVE" word and every chunk but not its own first eight bytes.
    return "RIFF" + DWord(quint32(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(WavChunks, WalksToTheDataChunk)
{
    const QByteArray audio(10, 'a');
    // Offsets count the 12-byte RIFF header plus each chunk's 8-byte header and body: "plain" is
    // 12 + 8 + 16 + 8 = 44, two extra format bytes make 46, and a padded three-byte "LIST" adds 12
    // more for 56. A data size word of 1000 over only 10 real bytes must come back as 10.
    const struct {
        const char* name;
        QByteArray file;
        bool found;
        qint64 offset;
        qint64 size;
    } cases[] = {
        {"plain", Riff(Chunk("fmt ", Format(0)) + Chunk("data", audio)), true, 44, 10},
        {"18-byte format", Riff(Chunk("fmt ", Format(2)) + Chunk("data", audio)), true, 46, 10},
        {"odd chunk padded", Riff(Chunk("fmt ", Format(0)) + Chunk("LIST", "abc") + Chunk("data", audio)), true, 56, 10},
        {"size beyond the file", Riff(Chunk("fmt ", Format(0)) + "data" + DWord(1000) + audio), true, 44, 10},
        {"no data", Riff(Chunk("fmt ", Format(0))), false, 0, 0},
        {"data before format", Riff(Chunk("data", audio) + Chunk("fmt ", Format(0))), false, 0, 0},
        {"short format", Riff(Chunk("fmt ", Format(0).left(14)) + Chunk("data", audio)), false, 0, 0},
        {"chunk past the end", Riff(Chunk("fmt ", Format(0)) + "JUNK" + DWord(0x40000000) + audio), false, 0, 0},
        {"chunk header cut", Riff(Chunk("fmt ", Format(0)) + "JUN"), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.file);
        // Writable: a seek past the end would grow it.
        ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
        // Every case, found or not, still starts with a valid RIFF/WAVE header.
        EXPECT_TRUE(IsWavFile(buffer));
        TWavAudio wav;
        ASSERT_EQ(FindWavAudio(buffer, wav), c.found);
        // The buffer keeps its size, so the reader did not grow it by seeking past its end.
        EXPECT_EQ(buffer.size(), c.file.size());
        if (!c.found)
            continue;
        EXPECT_EQ(wav.DataOffset, c.offset);
        EXPECT_EQ(wav.DataSize, c.size);
        EXPECT_EQ(wav.SampleRate, 22050u);
        EXPECT_EQ(wav.Channels, 1);
        EXPECT_EQ(wav.BlockAlign, 2);
        EXPECT_EQ(wav.BitsPerSample, 16);
        EXPECT_EQ(wav.FormatTag, 1);
    }
}

TEST(WavChunks, OnlyRiffWaveIsAWavFile)
{
    // An AVI form, the big-endian RIFX form, and a header cut off after four bytes.
    for (const QByteArray& head : {QByteArray("RIFF\0\0\0\0AVI ", 12), QByteArray("RIFX\0\0\0\0WAVE", 12), QByteArray("RIFF")}) {
        QBuffer buffer;
        buffer.setData(head);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(IsWavFile(buffer));
    }
}

} // namespace
