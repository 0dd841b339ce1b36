/*
 * Checks LibcdioDevice opened on a cue image that WriteCdImage writes into a temporary folder: the
 * raw TOC, audio reads, media and door calls, and refusal of files that are no image. MsfAt and
 * LbaOf decode TOC descriptors into sector numbers.
 */
#include "platform/cdrom/LibcdioDevice.h"
#include "support/CdImageMaker.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Msf {
    int minute, second, frame;
};

Msf MsfAt(const CdRawToc& raw, int descriptor)
{
    // Descriptor i starts at byte 4 + 8 * i after the header; byte 1 holds the control bits, byte
    // 2 the track number and bytes 5-7 minute, second and frame.
    const size_t at = size_t(4 + descriptor * 8);
    return {raw[at + 5], raw[at + 6], raw[at + 7]};
}

int LbaOf(const Msf& msf)
{
    return (msf.minute * 60 + msf.second) * 75 + msf.frame;
}

TEST(LibcdioDevice, ReadsTheTocOfAnImageInTheReadTocLayout)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{300}, {4577}, {75}, {200, true}});
    auto device = LibcdioDevice::OpenImage(image.cueFile);
    ASSERT_TRUE(device);
    CdRawToc raw{};
    ASSERT_TRUE(device->ReadToc(raw));
    EXPECT_EQ(raw[2], 1);
    EXPECT_EQ(raw[3], 4);
    // The length counts the 2 header bytes after it plus 5 descriptors, four tracks and the
    // lead-out: 2 + 40 = 42.
    EXPECT_EQ(raw[0] * 256 + raw[1], 2 + 8 * 5);
    for (int i = 0; i < 4; ++i) {
        // TOC addresses run 150 sectors ahead of the sector numbers, so a track at 0 reads
        // 00:02:00.
        EXPECT_EQ(LbaOf(MsfAt(raw, i)), image.trackStarts[size_t(i)] + 150) << i;
        EXPECT_EQ(raw[size_t(4 + i * 8 + 2)], i + 1);
        EXPECT_EQ(bool(raw[size_t(4 + i * 8 + 1)] & CdControlDataTrack), i == 3) << i;
    }
    EXPECT_EQ(LbaOf(MsfAt(raw, 4)), image.totalSectors + 150);
    EXPECT_EQ(raw[4 + 4 * 8 + 2], 0xAA);
}

TEST(LibcdioDevice, ReadsAudioSectorsAsStored)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{100}, {50}});
    auto device = LibcdioDevice::OpenImage(image.cueFile);
    ASSERT_TRUE(device);
    QByteArray buffer(13 * CdSectorBytes, '\0');
    ASSERT_TRUE(device->ReadAudio(95, 13, reinterpret_cast<quint8*>(buffer.data())));
    // Sectors 95-107 cross from the 100-sector first track into the second, and must match the
    // file bytes from 95 * 2352 on.
    EXPECT_EQ(buffer, PositionalAudio(95LL * CdSectorBytes, buffer.size()));
}

TEST(LibcdioDevice, AnImageHasADiscWhileItsFileExistsAndNoDoor)
{
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{10}});
    auto device = LibcdioDevice::OpenImage(image.cueFile);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->MediaPresent());
    EXPECT_TRUE(device->LockDoor(true));
    // An image has no door, so locking and ejecting report success.
    EXPECT_TRUE(device->Eject().ok);
    QFile::remove(image.cueFile);
    EXPECT_FALSE(device->MediaPresent());
}

TEST(LibcdioDevice, DoesNotOpenWhatIsNoImage)
{
    TempFolder folder;
    EXPECT_FALSE(LibcdioDevice::OpenImage(folder.File(QStringLiteral("missing.cue"))));
    EXPECT_FALSE(LibcdioDevice::OpenImage(folder.Write(QStringLiteral("bad.cue"), "TRACK nonsense\n")));
}

} // namespace
