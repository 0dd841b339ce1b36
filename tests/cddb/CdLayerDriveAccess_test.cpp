/*
 * Checks CdLayerDriveAccess against a fake CD system. It lists drives, reads a TOC by drive index,
 * and fails for a drive without a disc, for an index past the list and when no interface is
 * present. It also checks that a TCddb built on it takes the disc id from the first drive's disc.
 */
#include "cddb/CdLayerDriveAccess.h"
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/DiscId.h"
#include "support/FakeCdDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(CdLayerDriveAccess, ReadsTheTocOfAListedDrive)
{
    ScopedFakeCdSystem system;
    FakeDisc disc;
    disc.trackStarts = {0, 14120};
    disc.leadOut = 31430;
    // The first drive is added and then marked empty through the returned entry, so index 0
    // reaches the no-disc failure while index 1 holds the disc.
    system->AddDrive(QStringLiteral("/dev/sr0"), FakeDisc{})->hasDisc = false;
    system->AddDrive(QStringLiteral("/dev/sr1"), disc);

    CdLayerDriveAccess access;
    ASSERT_TRUE(access.isAvailable());
    TCdRoms drives;
    ASSERT_TRUE(access.listDrives(drives));
    EXPECT_EQ(drives.Drives[1].DevicePath, QStringLiteral("/dev/sr1"));

    TCdToc toc;
    ASSERT_TRUE(access.readToc(drives, 1, toc));
    EXPECT_EQ(toc.NumTracks, 2);
    // A track at logical sector 0 starts at frame 150, and at 75 frames a second that is minute 0,
    // second 2.
    EXPECT_EQ(toc.Tracks[0].Second, 2); // the 2-second lead-in
    EXPECT_FALSE(access.readToc(drives, 0, toc)); // no disc
    // Only two drives were added, so index 2 lies past the list.
    EXPECT_FALSE(access.readToc(drives, 2, toc));
}

TEST(CdLayerDriveAccess, WithoutAnInterfaceEverythingFailsQuietly)
{
    ScopedFakeCdSystem system;
    system->available = false;
    CdLayerDriveAccess access;
    EXPECT_FALSE(access.isAvailable());
    TCdRoms drives;
    EXPECT_FALSE(access.listDrives(drives));
    // listDrives failed, so the list is filled by hand to show that readToc refuses even a
    // plausible drive.
    drives.CdRomCount = 1;
    drives.Drives[0].DevicePath = QStringLiteral("/dev/sr0");
    TCdToc toc;
    EXPECT_FALSE(access.readToc(drives, 0, toc));
}

TEST(CdLayerDriveAccess, TheComponentIdentifiesTheDiscInTheDrive)
{
    ScopedFakeCdSystem system;
    FakeDisc disc;
    disc.trackStarts = {0, 14120};
    disc.leadOut = 31430;
    system->AddDrive(QStringLiteral("/dev/sr0"), disc);
    // InitialToc::Read makes construction read the active drive's TOC at once, and the checks
    // below depend on that.
    TCddb cddb(nullptr, std::make_unique<CdLayerDriveAccess>(), TCddb::InitialToc::Read);
    EXPECT_EQ(cddb.GetActiveDrivePath(), QStringLiteral("/dev/sr0"));
    // Logical sectors 0 and 14120 start at frames 150 and 14270 of the disc.
    EXPECT_EQ(CddbDiscIdText(cddb.GetCDInfo().TOC), CddbDiscIdText(MakeToc({{150, 14270}, 31580})));
}

} // namespace
