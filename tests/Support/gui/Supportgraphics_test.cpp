// BMP to PNG conversion, judged by the PNG's own zlib header and by Pillow.

#include "Support/gui/Supportgraphics.h"
#include "support/ExternalTools.h"
#include "support/TestSandbox.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The first bytes of the PNG's image data: the zlib stream's header and its first block.
QByteArray ImageDataStart(const QByteArray& png)
{
    // A PNG begins with an 8-byte signature. Each chunk after it is a 4-byte length, a 4-byte
    // type, the data and a 4-byte CRC, so the next chunk starts 12+length bytes on. The first IDAT
    // chunk's data begins with the two zlib header bytes and the first byte of the deflate block.
    // When no IDAT chunk is found, the result is empty.
    qsizetype at = 8; // the signature
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            return png.mid(at + 8, 3);
        at += 12 + qsizetype(length);
    }
    return {};
}

QString WriteBitmap(const TempFolder& temp)
{
    // An odd size, a rectangle and a diagonal line give the encoder content that is not uniform
    // and let a pixel comparison catch shifted or lost pixels.
    QImage picture(37, 23, QImage::Format_RGB32);
    picture.fill(QColor(12, 34, 56));
    QPainter painter(&picture);
    painter.fillRect(3, 4, 20, 9, QColor(250, 128, 3));
    painter.setPen(Qt::white);
    painter.drawLine(0, 22, 36, 0);
    painter.end();
    const QString path = temp.File("ExcpScreen.bmp");
    picture.save(path, "BMP");
    return path;
}

struct LevelCase {
    const char* name;
    int level;
    int zlibLevelField; // FLEVEL of the zlib header: 3 for the strongest, 0 for the fastest
    bool stored;        // the first block keeps the bytes as they are
};

class ConvertBmpToPngLevelOf : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ConvertBmpToPngLevelOf, WritesThePictureWithTheLevelHeldToZlibsRange)
{
    const TempFolder temp;
    const QString bmp = WriteBitmap(temp);
    // A file already stands at the output path, so the conversion must replace it.
    const QString png = temp.Write("ExcpScreen.png", "an older picture");
    ASSERT_TRUE(ConvertBmpToPngLevel(bmp, png, GetParam().level));
    const QByteArray start = ImageDataStart(ReadFile(png));
    ASSERT_EQ(start.size(), 3);
    // zlib requires the header's first byte times 256 plus its second byte to be a multiple of 31.
    EXPECT_EQ((quint8(start[0]) << 8 | quint8(start[1])) % 31, 0); // a valid zlib header
    // The top two bits of the second header byte hold the compression level field.
    EXPECT_EQ(quint8(start[1]) >> 6, GetParam().zlibLevelField);
    // Bits 1 and 2 of the first deflate byte give the block type. 0 means a stored block, with no
    // compression.
    EXPECT_EQ((quint8(start[2]) >> 1 & 3) == 0, GetParam().stored);

    // Pillow opens both files and reports the format, whether the sizes match and the bounding box
    // of differing pixels. None means every pixel matches.
    const ToolRun same = RunPython(QStringLiteral(R"(
import sys
from PIL import Image, ImageChops
bmp = Image.open(sys.argv[1]).convert('RGB')
png = Image.open(sys.argv[2])
print(png.format, png.size == bmp.size, ImageChops.difference(bmp, png.convert('RGB')).getbbox())
)"),
                                   {bmp, png});
    EXPECT_EQ(same.output.trimmed(), QStringLiteral("PNG True None")) << same.errors.toStdString();
}

// Levels above 9 are held to the strongest, and a negative level is expected to give a stored
// block.
INSTANTIATE_TEST_SUITE_P(Cases, ConvertBmpToPngLevelOf,
                         ::testing::Values(LevelCase{"Hundred", 100, 3, false}, LevelCase{"Nine", 9, 3, false},
                                           LevelCase{"Four", 4, 1, false}, LevelCase{"One", 1, 0, false},
                                           LevelCase{"MinusThree", -3, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertBmpToPng, UsesTheStrongestCompression)
{
    const TempFolder temp;
    ASSERT_TRUE(ConvertBmpToPng(WriteBitmap(temp), temp.File("out.png")));
    EXPECT_EQ(quint8(ImageDataStart(ReadFile(temp.File("out.png")))[1]) >> 6, 3);
}

TEST(ConvertBmpToPng, IsFalseWithoutAReadableBitmapOrAWritablePng)
{
    const TempFolder temp;
    EXPECT_FALSE(ConvertBmpToPng(temp.File("missing.bmp"), temp.File("out.png")));
    // A failed read leaves no output file behind.
    EXPECT_FALSE(QFile::exists(temp.File("out.png")));
    EXPECT_FALSE(ConvertBmpToPng(temp.Write("broken.bmp", "BM not a bitmap"), temp.File("out.png")));
    // The path runs through an ordinary file, so no PNG can be created there.
    const QString unwritable = temp.Write("file", "x") + QStringLiteral("/out.png");
    EXPECT_FALSE(ConvertBmpToPng(WriteBitmap(temp), unwritable));
}

} // namespace
