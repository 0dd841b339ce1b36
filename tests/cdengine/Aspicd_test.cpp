#include "cdengine/Aspicd.h"

#include <gtest/gtest.h>

namespace {

struct Descriptor {
    quint8 control;
    quint8 minute, second, frame;
};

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

TEST(ConvertTOC, TakesAddressesAndTheDataBit)
{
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
    std::vector<Descriptor> descriptors(12, Descriptor{0, 1, 2, 3});
    TCdToc toc;
    ASSERT_TRUE(ConvertTOC(RawToc(2, 12, descriptors), toc));
    EXPECT_EQ(toc.NumTracks, 11);
}

TEST(ConvertTOC, RefusesEmptyAndCorruptAnswers)
{
    for (const auto& [first, last] : {std::pair{0, 0}, {5, 4}, {1, 100}, {0, 3}}) {
        TCdToc toc;
        toc.NumTracks = 7;
        EXPECT_FALSE(ConvertTOC(RawToc(first, last, {}), toc)) << first << "-" << last;
        EXPECT_EQ(toc.NumTracks, 7);
    }
    std::vector<Descriptor> full(100, Descriptor{0, 70, 0, 0});
    TCdToc toc;
    ASSERT_TRUE(ConvertTOC(RawToc(1, 99, full), toc)); // 99 tracks and the lead-out fit
    EXPECT_EQ(toc.NumTracks, 99);
    EXPECT_EQ(toc.LeadOut.Minute, 70);
}

} // namespace
