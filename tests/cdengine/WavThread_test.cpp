/*
 * Tests TWavThread, which turns handed-off CD audio blocks into a WAV file. The constructor
 * creates or truncates the file and writes a 46-byte header. HandOff appends each block without
 * its skipped leading bytes and refuses blocks once the writer has stopped. Stop or destruction
 * patches the RIFF and data sizes. The tests read the finished file back and check the header
 * field by field, including after a file-size limit makes a write fail.
 */
#include "cdengine/WavThread.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Reads a little-endian field at a byte offset of the written file.
quint32 U32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 U16At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

// Bytes count up from first and wrap at 256, so a dropped or misplaced span shows up when
// compared.
std::vector<quint8> Block(int bytes, quint8 first)
{
    std::vector<quint8> block(size_t(bytes), 0);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = quint8(first + i);
    return block;
}

TEST(TWavThread, WritesThe46ByteHeaderAndPatchesItsSizes)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("track.wav"));
    // Ten hand-offs of 23,520 bytes give 235,200 data bytes, and the RIFF size is that plus the 38
    // header bytes after the first eight.
    const std::vector<quint8> sectors = Block(10 * 2352, 0);
    {
        TWavThread writer(path);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(writer.HandOff(sectors.data(), int(sectors.size()), 0));
        EXPECT_TRUE(writer.Stop());
        EXPECT_EQ(writer.DataSize(), 235200);
    }
    const QByteArray file = ReadFile(path);
    ASSERT_EQ(file.size(), 46 + 235200);
    EXPECT_EQ(file.left(4), QByteArray("RIFF"));
    EXPECT_EQ(U32At(file, 4), 235238u);
    EXPECT_EQ(file.mid(8, 8), QByteArray("WAVEfmt "));
    // The format chunk has 18 bytes, and the two bytes at 36 are a zero extra size, which is why
    // the header is 46 bytes and not 44; the byte rate 176,400 is 44,100 × block align 4.
    EXPECT_EQ(U32At(file, 16), 18u);
    EXPECT_EQ(U16At(file, 20), 1);
    EXPECT_EQ(U16At(file, 22), 2);
    EXPECT_EQ(U32At(file, 24), 44100u);
    EXPECT_EQ(U32At(file, 28), 176400u);
    EXPECT_EQ(U16At(file, 32), 4);
    EXPECT_EQ(U16At(file, 34), 16);
    EXPECT_EQ(U16At(file, 36), 0);
    EXPECT_EQ(file.mid(38, 4), QByteArray("data"));
    EXPECT_EQ(U32At(file, 42), 235200u);
    EXPECT_EQ(file.mid(46, 2352), QByteArray(reinterpret_cast<const char*>(sectors.data()), 2352));
}

TEST(TWavThread, DropsTheSkippedBytesOfABlock)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("track.wav"));
    // 30,576 bytes are thirteen 2,352-byte sectors, so skipping 2,352 leaves 28,224 bytes to
    // write, taken from the block's second sector on.
    const std::vector<quint8> block = Block(30576, 7);
    {
        TWavThread writer(path);
        ASSERT_TRUE(writer.HandOff(block.data(), 30576, 2352));
        EXPECT_EQ(writer.DataSize(), 28224);
    }
    const QByteArray file = ReadFile(path);
    EXPECT_EQ(U32At(file, 42), 28224u);
    EXPECT_EQ(file.mid(46), QByteArray(reinterpret_cast<const char*>(block.data()) + 2352, 28224));
}

TEST(TWavThread, AWriterStoppedBeforeAnyBlockLeavesAnEmptyValidFile)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("track.wav"));
    {
        TWavThread writer(path);
        EXPECT_TRUE(writer.Stop());
        const std::vector<quint8> block = Block(16, 0);
        // Stop has already patched the header, so a later block must not change the file.
        EXPECT_FALSE(writer.HandOff(block.data(), 16, 0)); // a stopped writer takes nothing
    }
    const QByteArray file = ReadFile(path);
    ASSERT_EQ(file.size(), 46);
    EXPECT_EQ(U32At(file, 4), 38u);
    EXPECT_EQ(U32At(file, 42), 0u);
}

TEST(TWavThread, ReplacesAnExistingFileAndRaisesWhenItCannotCreateOne)
{
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("track.wav"), QByteArray(100000, 'x'));
    {
        TWavThread writer(path);
    }
    // The old 100,000 bytes are gone, and only the header of the new, empty track is left.
    EXPECT_EQ(ReadFile(path).size(), 46);

    const QString notAFolder = folder.Write(QStringLiteral("plain"), "x");
    // The path runs through a plain file, so nothing can be created there and the constructor
    // throws.
    EXPECT_THROW(TWavThread(notAFolder + QStringLiteral("/track.wav")), Exception);
}

TEST(TWavThread, AFullDiskStopsTheTrackAndTheHeaderClaimsOnlyWhatTheFileHolds)
{
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("track.wav"));
    const std::vector<quint8> block = Block(30576, 0);
    bool handedAll = true;
    bool stopped = true;
    QString error;
    {
        // The data may hold 2 × 30,576 + 1,001 bytes; with 4-byte samples the header claims
        // 62,152, dropping the stray byte, and the file is cut to match. The writer is declared
        // after the limit, so it is destroyed first, while the limit still holds.
        const FileSizeLimit limit(46 + 2 * 30576 + 1001); // room for two blocks and part of a sample
        TWavThread writer(path);
        // The loop ends at the first refused block; the third cannot fit.
        for (int i = 0; i < 4 && handedAll; ++i)
            handedAll = writer.HandOff(block.data(), 30576, 0);
        stopped = writer.Stop();
        error = writer.ErrorText();
    }
    EXPECT_FALSE(handedAll);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(error.isEmpty());
    const QByteArray file = ReadFile(path);
    const quint32 dataSize = U32At(file, 42);
    EXPECT_EQ(dataSize, quint32(2 * 30576 + 1000)); // whole samples only
    EXPECT_EQ(file.size(), qsizetype(46 + dataSize));
    EXPECT_EQ(U32At(file, 4), 38 + dataSize);
}

} // namespace
