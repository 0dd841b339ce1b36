/*
 * Checks the disc scan helpers against fake discs: the lookup query text, track length text, the
 * minutes-seconds-frames to hours conversion, and how a reader with no disc behaves.
 */
#include "ripper/DiscScan.h"

#include "RipperTestDiscs.h"

#include <gtest/gtest.h>

namespace {

TEST(DiscScan, QueryTextOfAThreeTrackDisc)
{
    DiscReader disc(ThreeTrackDisc());
    ASSERT_TRUE(disc.Opened());
    // Digit sums 2 + 7 + 9 = 18; 748 seconds from the first track to the lead-out.
    EXPECT_EQ(DiscQueryText(disc.Reader()), QStringLiteral("1202EC03 3 150 18785 40500 750"));
}

TEST(DiscScan, QueryTextWritesTheIdentifierInCapitalsWithEightDigits)
{
    // One track of 10 seconds: digit sum 2, length 10: 0x02000A01.
    DiscReader disc(FakeDisc{1, {0}, {}, 750});
    ASSERT_TRUE(disc.Opened());
    // Offsets gain 150 frames, so 0 becomes 150, and the lead-out of 750 frames plus 150 gives 900
    // frames, which is 12 seconds.
    EXPECT_EQ(DiscQueryText(disc.Reader()), QStringLiteral("02000A01 1 150 12"));
}

TEST(DiscScan, TrackLengthsIgnoreFramesAndShowHoursFromOneHourOn)
{
    DiscReader disc(ThreeTrackDisc());
    ASSERT_TRUE(disc.Opened());
    // Tracks 0 and 4 lie outside the disc's three tracks, so both give the placeholder.
    const std::pair<int, const char*> cases[] = {{1, "04:08"}, {2, "04:50"}, {3, "03:30"}, {0, "??:??"}, {4, "??:??"}};
    for (const auto& [track, expected] : cases)
        EXPECT_EQ(TrackLengthText(disc.Reader(), track), QLatin1String(expected)) << "track " << track;

    constexpr int kSeventyFiveMinutes = 75 * 60 * 75;
    // Track 1 spans 337500 frames, which is 4500 seconds and shows as 1:15:00; track 2 spans the
    // last 750 frames.
    DiscReader longDisc(FakeDisc{1, {0, kSeventyFiveMinutes}, {}, kSeventyFiveMinutes + 750});
    ASSERT_TRUE(longDisc.Opened());
    EXPECT_EQ(TrackLengthText(longDisc.Reader(), 1), QStringLiteral("1:15:00"));
    EXPECT_EQ(TrackLengthText(longDisc.Reader(), 2), QStringLiteral("00:10"));
}

TEST(DiscScan, MinutesAboveFiftyNineFoldIntoHours)
{
    TTrackData entry;
    // The 74 frames are dropped, and 75 minutes become 1 hour and 15 minutes.
    entry.Address = {0, 75, 59, 74};
    const THms time = MsfToHms(entry);
    EXPECT_EQ(time.Hours, 1);
    EXPECT_EQ(time.Minutes, 15);
    EXPECT_EQ(time.Seconds, 59);
}

TEST(DiscScan, AReaderWithoutADiscHasNoLengthAndAnEmptyToc)
{
    TCdReader reader;
    EXPECT_EQ(TrackLengthText(reader, 1), QStringLiteral("??:??"));
    EXPECT_EQ(TocOf(reader).NumTracks, 0);
}

} // namespace
