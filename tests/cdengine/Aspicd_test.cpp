/*
 * Tests the drive layer against a fake CD system: ConvertTOC, RawTocFault and RawTocTrackCount on
 * raw table-of-contents buffers, GetCdRomDrives and InquiryDevice on drives and images, ReadCdTOC
 * on a chosen drive, and the exception every call raises without a usable interface. RawToc builds
 * the raw answer, and Rising gives well-ordered descriptors that tests break one at a time.
 * ScopedFakeCdSystem installs the fake for the test's scope. Inquiry builds the answer whose
 * fixed-width texts the drive list copies.
 */
#include "cdengine/Aspicd.h"
#include "support/CdImageMaker.h"
#include "support/FakeCdDevice.h"
#include "support/TestSandbox.h"
#include "vcl/core/Exception.h"

#include <gtest/gtest.h>

namespace {

// One raw descriptor: the control nibble and the start as minute, second and frame.
struct Descriptor {
    quint8 control;
    quint8 minute, second, frame;
};

// Byte 2 holds the first track number and byte 3 the last. Descriptor i lies at 4 + 8i, so the
// third starts at byte 20. Its byte 1 holds ADR in the high nibble and the control in the low,
// byte 2 the track number counted from first, and bytes 5 to 7 the address. The lead-out is just
// the descriptor after the last track. Bytes 0 and 1 stay zero.
WCDTOC RawToc(int first, int last, const std::vector<Descriptor>& descriptors)
{
    WCDTOC raw{};
    raw[2] = quint8(first);
    raw[3] = quint8(last);
    for (size_t i = 0; i < descriptors.size(); ++i) {
        const size_t at = 4 + i * 8;
        raw[at + 1] = quint8(0x10 | descriptors[i].control); // ADR 1
        raw[at + 2] = quint8(first + int(i));
        raw[at + 5] = descriptors[i].minute;
        raw[at + 6] = descriptors[i].second;
        raw[at + 7] = descriptors[i].frame;
    }
    return raw;
}

// count descriptors (tracks and the lead-out) one second apart.
std::vector<Descriptor> Rising(int count)
{
    std::vector<Descriptor> descriptors;
    // Seconds start at 2, so Rising(100) ends at second 101, written as 1:41:00.
    for (int second = 2; second < 2 + count; ++second)
        descriptors.push_back({0, quint8(second / 60), quint8(second % 60), 0});
    return descriptors;
}

TEST(ConvertTOC, TakesAddressesAndTheDataBit)
{
    // Controls 0, 1, 8 and 9 give audio tracks and 4 and 6 give data, so the 0x4 bit alone
    // decides. IsAudio is -1 for audio and 0 for data, and the seventh descriptor, the lead-out,
    // is data as well.
    const WCDTOC raw = RawToc(1, 6, {{0, 0, 2, 0}, {1, 4, 10, 5}, {8, 9, 0, 74}, {9, 12, 1, 1}, {4, 20, 0, 0},
                                     {6, 30, 0, 0}, {0x4, 40, 1, 2}});
    TCdToc toc;
    ASSERT_TRUE(ConvertTOC(raw, toc));
    EXPECT_EQ(toc.NumTracks, 6);
    const int audio[] = {-1, -1, -1, -1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(toc.Tracks[size_t(i)].IsAudio, audio[i]) << i;
    EXPECT_EQ(toc.Tracks[1].Minute, 4);
    EXPECT_EQ(toc.Tracks[1].Second, 10);
    EXPECT_EQ(toc.Tracks[1].Frame, 5);
    EXPECT_EQ(toc.LeadOut.Minute, 40);
    EXPECT_EQ(toc.LeadOut.Frame, 2);
    EXPECT_EQ(toc.LeadOut.IsAudio, 0);
}

TEST(ConvertTOC, CountsFromTheFirstTrackNumber)
{
    TCdToc toc;
    // The count is last - first + 1: from 2 to 12 makes 11, not 12.
    ASSERT_TRUE(ConvertTOC(RawToc(2, 12, Rising(12)), toc));
    EXPECT_EQ(toc.NumTracks, 11);
}

TEST(ConvertTOC, RefusesEmptyAndCorruptAnswers)
{
    // A first track of 0, a last before the first, and a last of 100 are each refused. Each
    // refusal leaves the record untouched, so NumTracks keeps its 7. Then 99 tracks plus the
    // lead-out, the largest TOC, is accepted with the lead-out at minute 70.
    for (const auto& [first, last] : {std::pair{0, 0}, {5, 4}, {1, 100}, {0, 3}}) {
        TCdToc toc;
        toc.NumTracks = 7;
        EXPECT_FALSE(ConvertTOC(RawToc(first, last, {}), toc)) << first << "-" << last;
        EXPECT_EQ(toc.NumTracks, 7);
    }
    std::vector<Descriptor> full = Rising(100);
    full[99].minute = 70;
    TCdToc toc;
    ASSERT_TRUE(ConvertTOC(RawToc(1, 99, full), toc)); // 99 tracks and the lead-out fit
    EXPECT_EQ(toc.NumTracks, 99);
    EXPECT_EQ(toc.LeadOut.Minute, 70);
}

TEST(RawTocFault, RefusesTracksOutOfOrderOrNotBeforeTheLeadOutAndSaysWhich)
{
    // An empty string means no fault. Swapping descriptors 1 and 2 makes track 3 start before
    // track 2, and the message names the later track by its number.
    EXPECT_EQ(RawTocFault(RawToc(1, 3, Rising(4))), QString());
    std::vector<Descriptor> swapped = Rising(4);
    std::swap(swapped[1], swapped[2]);
    EXPECT_EQ(RawTocFault(RawToc(1, 3, swapped)),
              QStringLiteral("The disc's table of contents is damaged: track 3 does not start after track 2"));
    std::vector<Descriptor> pastLeadOut = Rising(4);
    pastLeadOut[3] = pastLeadOut[1]; // a .bin shorter than its cue: the lead-out before track 3
    EXPECT_EQ(RawTocFault(RawToc(1, 3, pastLeadOut)),
              QStringLiteral("The disc's table of contents is damaged: track 3 does not start before the lead-out"));
    EXPECT_EQ(RawTocFault(RawToc(0, 0, {})),
              QStringLiteral("The disc's table of contents names no usable tracks (first 0, last 0)"));
    TCdToc toc;
    // The same fault that RawTocFault names makes ConvertTOC refuse and RawTocTrackCount answer 0.
    EXPECT_FALSE(ConvertTOC(RawToc(1, 3, pastLeadOut), toc));
    EXPECT_EQ(RawTocTrackCount(RawToc(1, 3, swapped)), 0);
}

TEST(RawTocTrackCount, CountsFromTheFirstTrackAndIsZeroWhenInvalid)
{
    // Counts agree with ConvertTOC, and each invalid header counts 0 rather than a negative or
    // clipped number.
    EXPECT_EQ(RawTocTrackCount(RawToc(2, 12, Rising(12))), 11);
    EXPECT_EQ(RawTocTrackCount(RawToc(1, 99, Rising(100))), 99);
    for (const auto& [first, last] : {std::pair{0, 0}, {5, 4}, {1, 100}, {0, 3}})
        EXPECT_EQ(RawTocTrackCount(RawToc(first, last, {})), 0) << first << "-" << last;
}

QByteArray Inquiry(const QByteArray& vendor, const QByteArray& product, const QByteArray& revision,
                   const QByteArray& vendorSpecific)
{
    // Vendor, product, revision and vendor-specific texts sit at 8, 16, 32 and 36 in fields of 8,
    // 16, 4 and 20 bytes, each padded with blanks. The drive list keeps them padded.
    QByteArray data(96, '\0');
    data.replace(8, 8, vendor.leftJustified(8, ' '));
    data.replace(16, 16, product.leftJustified(16, ' '));
    data.replace(32, 4, revision.leftJustified(4, ' '));
    data.replace(36, 20, vendorSpecific.leftJustified(20, ' '));
    return data;
}

FakeDisc TwelveTracksFromTwo()
{
    // Tracks numbered from 2, eleven of them, 1000 sectors apart; only the last is data, and the
    // lead-out is at sector 11000.
    FakeDisc disc;
    disc.firstTrack = 2;
    for (int i = 0; i < 11; ++i) {
        disc.trackStarts.push_back(i * 1000);
        disc.dataTracks.push_back(i == 10);
    }
    disc.leadOut = 11000;
    return disc;
}

TEST(GetCdRomDrives, ListsTheDrivesWithTheirInquiryTextsThenTheImages)
{
    // The first drive gets INQUIRY texts and a host adapter, target and lun; the second has none;
    // the image is added last. The description joins vendor, product and revision as padded,
    // without the vendor-specific text. Images follow the drives with the vendor "IMAGE   ".
    // Entries past the count stay empty.
    TempFolder folder;
    const CdImage image = WriteCdImage(folder.Path(), {{10}}, QStringLiteral("demo"));
    ScopedFakeCdSystem system;
    system->AddDrive(QStringLiteral("/dev/sr0"), {}, Inquiry("MAKER", "FAST DRIVE", "1.02", "2001/01/01"));
    system->Drives()[0].hostAdapter = 2;
    system->Drives()[0].target = 5;
    system->Drives()[0].lun = 1;
    system->AddDrive(QStringLiteral("/dev/sr1"), {});
    system->AddImage(image.cueFile);

    TCdRoms drives;
    drives.ActiveDrive = 1;
    ASSERT_TRUE(GetCdRomDrives(drives));
    ASSERT_EQ(drives.CdRomCount, 3);
    EXPECT_EQ(drives.ActiveDrive, 1); // the caller's choice stays
    const TCdRom& first = drives.Drives[0];
    EXPECT_EQ(first.DevicePath, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(first.Vendor, QStringLiteral("MAKER   "));
    EXPECT_EQ(first.ProductId, QStringLiteral("FAST DRIVE      "));
    EXPECT_EQ(first.Revision, QStringLiteral("1.02"));
    EXPECT_EQ(first.VendorSpecific, QStringLiteral("2001/01/01          "));
    EXPECT_EQ(first.Description, QStringLiteral("MAKER   FAST DRIVE      1.02"));
    EXPECT_EQ(first.HostAdapter, 2);
    EXPECT_EQ(first.Target, 5);
    EXPECT_EQ(first.Lun, 1);
    EXPECT_EQ(drives.Drives[1].Vendor, QString()); // no INQUIRY data: empty texts
    EXPECT_EQ(drives.Drives[2].DevicePath, image.cueFile);
    EXPECT_EQ(drives.Drives[2].Vendor, QStringLiteral("IMAGE   "));
    EXPECT_EQ(drives.Drives[3].DevicePath, QString());
}

TEST(GetCdRomDrives, CutsTheListTo26AndReportsNoDrive)
{
    // With no drive, the call returns false, sets the count to 0 and clears entries left from
    // before. With 30 drives, the list stops at 26, the last kept being /dev/sr25.
    ScopedFakeCdSystem system;
    TCdRoms drives;
    drives.CdRomCount = 4;
    drives.Drives[0].DevicePath = QStringLiteral("stale");
    EXPECT_FALSE(GetCdRomDrives(drives));
    EXPECT_EQ(drives.CdRomCount, 0);
    EXPECT_EQ(drives.Drives[0].DevicePath, QString());

    for (int i = 0; i < 30; ++i)
        system->AddDrive(QStringLiteral("/dev/sr%1").arg(i), {});
    ASSERT_TRUE(GetCdRomDrives(drives));
    EXPECT_EQ(drives.CdRomCount, 26);
    EXPECT_EQ(drives.Drives[25].DevicePath, QStringLiteral("/dev/sr25"));
}

TEST(InquiryDevice, ListsTheDrivesAgainAndIdentifiesOnlyTheOneAsked)
{
    // InquiryDevice lists every drive again but fills the texts of the asked index only. An index
    // past the list still returns true while any drive exists; with no drives it returns false.
    ScopedFakeCdSystem system;
    system->AddDrive(QStringLiteral("/dev/sr0"), {}, Inquiry("ONE", "A", "1", ""));
    system->AddDrive(QStringLiteral("/dev/sr1"), {}, Inquiry("TWO", "B", "2", ""));
    TCdRoms drives;
    ASSERT_TRUE(InquiryDevice(1, drives));
    EXPECT_EQ(drives.CdRomCount, 2);
    EXPECT_EQ(drives.Drives[0].DevicePath, QStringLiteral("/dev/sr0"));
    EXPECT_EQ(drives.Drives[0].Vendor, QString());
    EXPECT_EQ(drives.Drives[1].Vendor, QStringLiteral("TWO     "));
    EXPECT_TRUE(InquiryDevice(7, drives));

    system->Drives().clear();
    EXPECT_FALSE(InquiryDevice(0, drives));
}

TEST(ReadCdTOC, ReadsTheTocOfTheChosenDrive)
{
    // ReadCdTOC returns false once a TOC was read. Track 2 at sector 1000 plus the 150-frame
    // lead-in is frame 1150, 15 seconds and 25 frames. The lead-out at 11150 is 148 seconds and 50
    // frames, 2:28:50.
    ScopedFakeCdSystem system;
    system->AddDrive(QStringLiteral("/dev/sr0"), {});
    system->AddDrive(QStringLiteral("/dev/sr1"), TwelveTracksFromTwo());
    TCdRoms drives;
    ASSERT_TRUE(GetCdRomDrives(drives));
    TCdToc toc;
    ASSERT_FALSE(ReadCdTOC(drives, 1, toc)); // false: a TOC was read
    EXPECT_EQ(toc.NumTracks, 11);
    EXPECT_EQ(toc.Tracks[0].Second, 2);
    EXPECT_EQ(toc.Tracks[1].Second, 15);
    EXPECT_EQ(toc.Tracks[1].Frame, 25); // sector 1000 + 150 lead-in
    EXPECT_EQ(toc.Tracks[9].IsAudio, -1);
    EXPECT_EQ(toc.Tracks[10].IsAudio, 0);
    EXPECT_EQ(toc.LeadOut.Minute, 2);
    EXPECT_EQ(toc.LeadOut.Second, 28);
    EXPECT_EQ(toc.LeadOut.Frame, 50);
}

TEST(ReadCdTOC, ReportsNoTocAsTrueWithAnEmptyToc)
{
    // Index 0 has no disc, 1 has a corrupt TOC, 2 is past the two drives, and -1 is below them.
    // Each returns true and sets NumTracks from 5 to 0.
    ScopedFakeCdSystem system;
    const auto empty = system->AddDrive(QStringLiteral("/dev/sr0"), TwelveTracksFromTwo());
    empty->hasDisc = false;
    FakeDisc corrupt = TwelveTracksFromTwo();
    corrupt.firstTrack = 0;
    system->AddDrive(QStringLiteral("/dev/sr1"), corrupt);
    TCdRoms drives;
    ASSERT_TRUE(GetCdRomDrives(drives));

    for (const int index : {0, 1, 2, -1}) {
        TCdToc toc;
        toc.NumTracks = 5;
        EXPECT_TRUE(ReadCdTOC(drives, index, toc)) << index;
        EXPECT_EQ(toc.NumTracks, 0) << index;
    }
}

TEST(DriveLayer, RaisesWithoutAUsableInterface)
{
    // With the interface off, each entry point must raise the same message rather than return a
    // result.
    ScopedFakeCdSystem system;
    system->available = false;
    EXPECT_FALSE(InterfaceInstalled());
    TCdRoms drives;
    TCdToc toc;
    // Records a failure when the call returns without raising, and otherwise checks the raised
    // message.
    const auto expectRaise = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("No usable interface available"));
        }
    };
    expectRaise([&] { GetCdRomDrives(drives); });
    expectRaise([&] { InquiryDevice(0, drives); });
    expectRaise([&] { ReadCdTOC(drives, 0, toc); });
}

} // namespace
