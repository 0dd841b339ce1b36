/*
 * Tests the two sources of CD drive entries. ListSysfsCdDrives is fed a fake sysfs tree built in a
 * temporary folder. ListImageDrives turns a list of cue sheet paths into entries marked as images,
 * each with an inquiry block made from the file name.
 */
#include "platform/cdrom/CdDriveList.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A /sys/class/block folder: sr<n>/device links to a SCSI device folder named by its address.
void AddSysfsDrive(const TempFolder& sysfs, const QString& name, const QString& address, const QByteArray& inquiry)
{
    const QString deviceFolder = sysfs.File(QStringLiteral("devices/host/") + address);
    QDir().mkpath(deviceFolder);
    sysfs.Write(QStringLiteral("devices/host/") + address + QStringLiteral("/inquiry"), inquiry);
    QDir().mkpath(sysfs.File(QStringLiteral("block/") + name));
    ASSERT_TRUE(QFile::link(deviceFolder, sysfs.File(QStringLiteral("block/") + name + QStringLiteral("/device"))));
}

TEST(ListSysfsCdDrives, ListsTheSrDevicesInNumericOrderWithInquiryAndAddress)
{
    TempFolder sysfs;
    // The drives are added out of order, and as text sr10 sorts before sr2, so the expected order
    // sr0, sr2, sr10 needs a numeric sort.
    AddSysfsDrive(sysfs, QStringLiteral("sr10"), QStringLiteral("4:0:2:1"), QByteArray("ten"));
    AddSysfsDrive(sysfs, QStringLiteral("sr2"), QStringLiteral("1:0:3:0"), QByteArray("two"));
    AddSysfsDrive(sysfs, QStringLiteral("sr0"), QStringLiteral("0:0:0:0"), QByteArray(120, 'z'));
    // sda is not an sr device and srx has no number; neither may be listed, and neither has a
    // device link.
    QDir().mkpath(sysfs.File(QStringLiteral("block/sda")));
    QDir().mkpath(sysfs.File(QStringLiteral("block/srx")));

    const std::vector<CdDriveEntry> drives = ListSysfsCdDrives(sysfs.File(QStringLiteral("block")));

    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].devicePath, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(drives[1].devicePath, QStringLiteral("/dev/sr2"));
    EXPECT_EQ(drives[2].devicePath, QStringLiteral("/dev/sr10"));
    // The 120-byte inquiry file is expected cut to its first 96 bytes.
    EXPECT_EQ(drives[0].inquiry, QByteArray(96, 'z'));
    EXPECT_EQ(drives[1].inquiry, QByteArray("two"));
    // From the address 1:0:3:0, the first field gives the host adapter, the third the target and
    // the fourth the LUN.
    EXPECT_EQ(drives[1].hostAdapter, 1);
    EXPECT_EQ(drives[1].target, 3);
    EXPECT_EQ(drives[2].hostAdapter, 4);
    EXPECT_EQ(drives[2].target, 2);
    EXPECT_EQ(drives[2].lun, 1);
    for (const CdDriveEntry& drive : drives)
        EXPECT_FALSE(drive.isImage);
}

TEST(ListSysfsCdDrives, FindsNothingWithoutTheFolder)
{
    EXPECT_TRUE(ListSysfsCdDrives(QStringLiteral("/nonexistent/class/block")).empty());
}

TEST(ListImageDrives, TakesTheCueFilesInOrderAsImageDrives)
{
    const std::vector<CdDriveEntry> drives =
        ListImageDrives(QStringLiteral("/images/First Disc.cue::/images/a-very-long-image-name-indeed.cue"));
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].devicePath, QStringLiteral("/images/First Disc.cue"));
    EXPECT_TRUE(drives[0].isImage);
    // This is the standard inquiry layout. Bytes 8 to 15 hold the vendor, 16 to 31 the product
    // made from the base name padded with spaces, and 32 to 35 the revision. A longer name is cut
    // to 16 characters.
    EXPECT_EQ(drives[0].inquiry.mid(8, 28), QByteArray("IMAGE   First Disc      CUE "));
    EXPECT_EQ(drives[1].inquiry.mid(16, 16), QByteArray("a-very-long-imag"));
    // An empty list gives no drives.
    EXPECT_TRUE(ListImageDrives(QString()).empty());
}

} // namespace
