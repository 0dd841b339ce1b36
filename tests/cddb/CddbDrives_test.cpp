/*
 * Drives TCddb through FakeDrives, whose Shared state counts drive listings and TOC reads and is
 * held by both the test and each fake, so the counts outlive the component. The tests check that
 * nothing changes without an interface and that the constructor reads a TOC only with
 * InitialToc::Read. They also check that each drive change lists the drives once and reads that
 * drive's TOC, and that a parsed entry takes its disc id from the drive. The last two tests cover
 * the cap on the note to the user and the range checks on entry-line and server indexes.
 */
#include "cddb/Cddb.h"
#include "cddb/CddbTestKit.h"
#include "cddb/DiscId.h"
#include "vcl/core/Exception.h"

#include <gtest/gtest.h>

namespace {

// Two tracks at frames 150 and 14270 with the lead-out at 31580; TwoDrives puts this disc in the
// first drive.
const TCdToc DiscInDrive = MakeToc({{150, 14270}, 31580});

std::shared_ptr<FakeDrives::Shared> TwoDrives()
{
    auto shared = std::make_shared<FakeDrives::Shared>();
    // The second drive holds no disc, which is how the tests reach the "No CD in CD/DVD drive!"
    // path.
    shared->drives = {{QStringLiteral("/dev/sr0"), DiscInDrive}, {QStringLiteral("/dev/sr1"), std::nullopt}};
    return shared;
}

TEST(CddbDrivesTest, WithoutAnInterfaceNothingChanges)
{
    auto shared = TwoDrives();
    shared->available = false;
    // A default-built TCddb and one whose FakeDrives reports no interface must behave alike, so
    // both run the same checks.
    std::vector<std::unique_ptr<TCddb>> components;
    components.push_back(std::make_unique<TCddb>());
    components.push_back(std::make_unique<TCddb>(nullptr, std::make_unique<FakeDrives>(shared)));
    for (const auto& cddb : components) {
        CddbRecorder recorder;
        recorder.attach(*cddb);
        EXPECT_FALSE(cddb->InternalTOCRetrieve);
        TCDInfo info;
        info.TOC = DiscInDrive;
        // The TOC is set by hand before the drive calls, so the last check can show that those
        // calls leave it untouched.
        cddb->SetCDInfo(info);
        EXPECT_FALSE(cddb->RefreshDrives());
        EXPECT_FALSE(cddb->ChangeActiveDrivePath(QStringLiteral("/dev/sr0")));
        EXPECT_EQ(cddb->GetActiveDrivePath(), QString());
        // The count is exact, so a missing or extra report fails the test.
        EXPECT_EQ(recorder.statuses, QStringList(3, QStringLiteral("No CD-ROM interface detected!")));
        EXPECT_EQ(cddb->GetCDInfo().TOC.NumTracks, 2);
    }
    // Nothing is read through the fake while it reports no interface.
    EXPECT_EQ(shared->tocReads, 0);
}

TEST(CddbDrivesTest, ConstructionReadsATocOnlyWhenAsked)
{
    auto shared = TwoDrives();
    TCddb quiet(nullptr, std::make_unique<FakeDrives>(shared));
    EXPECT_TRUE(quiet.InternalTOCRetrieve);
    // Construction lists both drives but reads no TOC.
    EXPECT_EQ(quiet.CdRoms().CdRomCount, 2);
    EXPECT_EQ(shared->tocReads, 0);
    EXPECT_EQ(quiet.GetCDInfo().TOC.NumTracks, 0);

    TCddb eager(nullptr, std::make_unique<FakeDrives>(shared), TCddb::InitialToc::Read);
    EXPECT_EQ(shared->tocReads, 1);
    EXPECT_EQ(eager.GetCDInfo().TOC.NumTracks, 2);
    EXPECT_EQ(eager.GetActiveDrivePath(), QStringLiteral("/dev/sr0"));
}

TEST(CddbDrivesTest, ChangingTheActiveDriveReadsItsToc)
{
    TCddb cddb(nullptr, std::make_unique<FakeDrives>(TwoDrives()));
    CddbRecorder recorder;
    recorder.attach(cddb);

    EXPECT_TRUE(cddb.ChangeActiveDrivePath(QStringLiteral("/dev/sr0")));
    EXPECT_EQ(cddb.GetCDInfo().DiscId, QStringLiteral("0c01a302"));
    // A successful drive change reports nothing.
    EXPECT_TRUE(recorder.statuses.isEmpty());

    // No disc: reported, the id recomputed from what the TOC holds, the drive still active.
    EXPECT_FALSE(cddb.ChangeActiveDrive(1));
    EXPECT_EQ(recorder.statuses, QStringList{QStringLiteral("No CD in CD/DVD drive!")});
    EXPECT_EQ(cddb.GetActiveDrive(), 1);
    EXPECT_EQ(cddb.GetActiveDrivePath(), QStringLiteral("/dev/sr1"));
    EXPECT_EQ(cddb.GetCDInfo().DiscId, CddbDiscIdText(cddb.GetCDInfo().TOC));

    // Past the list: false, silent, nothing changed.
    recorder.statuses.clear();
    EXPECT_FALSE(cddb.ChangeActiveDrive(2));
    // /dev/sr9 is not among the listed paths, so the path form fails in the same silent way.
    EXPECT_FALSE(cddb.ChangeActiveDrivePath(QStringLiteral("/dev/sr9")));
    EXPECT_TRUE(recorder.statuses.isEmpty());
    EXPECT_EQ(cddb.GetActiveDrive(), 1);
}

TEST(CddbDrivesTest, EachDriveChangeListsTheDrivesOnce)
{
    auto shared = TwoDrives();
    TCddb cddb(nullptr, std::make_unique<FakeDrives>(shared));
    // Construction itself lists the drives, so the counter is reset to count only the calls below.
    shared->listings = 0;
    EXPECT_TRUE(cddb.ChangeActiveDrivePath(QStringLiteral("/dev/sr0")));
    EXPECT_EQ(shared->listings, 1);
    EXPECT_FALSE(cddb.ChangeActiveDrive(1));
    EXPECT_EQ(shared->listings, 2);
    EXPECT_FALSE(cddb.RefreshDrives());
    EXPECT_EQ(shared->listings, 3);
    // Each of the three calls also reads a TOC, including the call on the empty drive.
    EXPECT_EQ(shared->tocReads, 3);
}

TEST(CddbDrivesTest, AParsedEntryTakesItsDiscIdFromTheDrive)
{
    TCddb cddb(nullptr, std::make_unique<FakeDrives>(TwoDrives()));
    // The entry claims a different disc id, and parsing must replace it with the id computed from
    // the drive's disc.
    cddb.SetEntryLine(0, QStringLiteral("DISCID=ffffffff"));
    cddb.SetEntryLine(1, QStringLiteral("DTITLE=A / B"));
    cddb.ParseCurrentEntry();
    EXPECT_EQ(cddb.GetCDInfo().DiscId, QStringLiteral("0c01a302"));
    EXPECT_EQ(cddb.GetCDInfo().TOC.NumTracks, 2);
    // DTITLE splits at " / " into artist and title, so the title is B.
    EXPECT_EQ(cddb.GetCDInfo().Title, QStringLiteral("B"));
}

TEST(CddbPropertiesTest, NoteToUserKeepsSeventyCharacters)
{
    TCddb cddb;
    cddb.SetNoteToUser(QString(100, QLatin1Char('n')));
    // A 100-character note is cut to its first 70 characters, and a note of exactly 70 is kept
    // whole.
    EXPECT_EQ(cddb.NoteToUser(), QString(70, QLatin1Char('n')));
    cddb.SetNoteToUser(QString(70, QLatin1Char('m')));
    EXPECT_EQ(cddb.NoteToUser(), QString(70, QLatin1Char('m')));
}

TEST(CddbPropertiesTest, IndexAccessorsCheckTheirRange)
{
    TCddb cddb;
    // 511 is the last valid entry line and 99 the last valid server index; going one past either
    // end, or below zero, throws.
    cddb.SetEntryLine(511, QStringLiteral("last"));
    EXPECT_EQ(cddb.GetEntryLine(511), QStringLiteral("last"));
    EXPECT_THROW(cddb.GetEntryLine(512), Exception);
    EXPECT_THROW(cddb.SetEntryLine(-1, QString()), Exception);
    TServer server;
    server.Addr = QStringLiteral("a");
    cddb.SetServerByIndex(99, server);
    EXPECT_EQ(cddb.GetServerByIndex(99).Addr, QStringLiteral("a"));
    EXPECT_THROW(cddb.GetServerByIndex(100), Exception);
    EXPECT_THROW(cddb.SetServerByIndex(-1, server), Exception);
}

} // namespace
