/*
 * Checks our disc id and query text against libcddb and libdiscid over a table of TOCs that covers
 * edge cases of frames, track counts and length, and against hand-worked queries where the table
 * has one.
 */
#include "cddb/CddbTestKit.h"
#include "cddb/DiscId.h"
#include "cddb/DiscIdOracle.h"
#include "support/cddb/CddbTestServer.h"

#include <gtest/gtest.h>

namespace {

struct DiscCase {
    const char* name;
    FrameToc disc;
    const char* expectedQuery; // known answer where one was worked out by hand, else nullptr
};

// For example, EvenlySpaced(99, 150, 2000) gives starts from 150 up to 196150; the table's
// lead-out then lies 3000 frames past the last start.
std::vector<int> EvenlySpaced(int count, int first, int step)
{
    std::vector<int> offsets;
    for (int i = 0; i < count; ++i)
        offsets.push_back(first + i * step);
    return offsets;
}

// The last number of a query is the length in whole seconds: 2400 frames give 32, and 56260 give
// 750.
const DiscCase DiscCases[] = {
    {"TwoTracks", {{150, 14270}, 31580}, "cddb query 0c01a302 2 150 14270 421"},
    {"OneTrackHalfMinute", {{150}, 2400}, "cddb query 02001e01 1 150 32"},
    {"ThreeTracks", {{150, 18785, 40500}, 56260}, "cddb query 1202ec03 3 150 18785 40500 750"},
    {"OneTrackFullDisc", {{182}, 333000}, nullptr},
    {"NinetyNineTracks", {EvenlySpaced(99, 150, 2000), 150 + 98 * 2000 + 3000}, nullptr},
    {"TrackAtZeroSeconds", {{0, 5000, 9000}, 20000}, nullptr},
    {"FramesOverSixteenBits", {{150, 70000, 140000}, 200000}, nullptr},
    // The longest disc a TOC can hold (minute 255): past what libdiscid accepts.
    {"LongestRepresentable", {{150, 600000}, (255 * 60 + 59) * 75 + 74}, nullptr},
};

class DiscIdOracleTest : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DiscIdOracleTest, IdAndQueryAgreeWithIndependentImplementations)
{
    const DiscCase& c = GetParam();
    const TCdToc toc = MakeToc(c.disc);
    const QString id = CddbDiscIdText(toc);

    EXPECT_EQ(id, LibCddbDiscId(c.disc));
    const auto libDiscIdId = LibDiscIdFreedbId(c.disc);
    if (libDiscIdId.has_value()) {
        EXPECT_EQ(id, *libDiscIdId);
    } else {
        // 90 minutes are 405000 frames; in the table only LongestRepresentable, at 1151999, goes
        // beyond that.
        EXPECT_GT(c.disc.leadOut, 90 * 60 * 75) << "libdiscid refused a disc it should take";
    }

    CddbTestServer server;
    // The test stops here, since the query comparison below needs a listening server.
    ASSERT_TRUE(server.start());
    // libcddb puts two blanks before the disc length; the server reads words.
    EXPECT_EQ(CddbQueryText(toc), LibCddbQueryCommand(c.disc, server).simplified());
    if (c.expectedQuery) {
        EXPECT_EQ(CddbQueryText(toc), QString::fromLatin1(c.expectedQuery));
    }
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscIdOracleTest, ::testing::ValuesIn(DiscCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiscIdTest, FramesOfTheStartAreIgnoredAndTheTextIsLowerCase)
{
    // Same seconds, different frames: same id.
    EXPECT_EQ(CddbDiscIdText(MakeToc({{150, 14270}, 31580})), CddbDiscIdText(MakeToc({{160, 14290}, 31599})));
    EXPECT_EQ(CddbDiscIdText(MakeToc({{150, 18785, 40500}, 56260})), QStringLiteral("1202ec03"));
}

} // namespace
