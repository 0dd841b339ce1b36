/*
 * Checks TMixerVolume against a fake mixer: it prefers the PCM element over Master and maps a
 * volume that packs one 16-bit level per channel onto an element's 0 to 200 range. Without any
 * card it reports -1.
 */
#include "player/VolumeControl.h"

#include "support/FakeMixer.h"

#include <gtest/gtest.h>

namespace {

FakeMixerElement PlaybackElement(const QString& name, long value)
{
    MixerElementInfo info;
    info.name = name;
    info.playbackVolume = true;
    return {info, 0, 200, value};
}

class MixerVolumeTest : public ::testing::Test {
protected:
    ScopedFakeMixer cards;
};

TEST_F(MixerVolumeTest, ThePcmLineComesBeforeTheMaster)
{
    cards->cards.push_back({"Card", {PlaybackElement("Master", 200), PlaybackElement("PCM", 100)}});
    TMixerVolume volume;
    // 100 of 0 to 200 is half, read back as 32768 in each 16-bit half.
    EXPECT_EQ(volume.GetVolume(), (qint64(32768) << 16) | 32768) << "50 % on both channels";
    // 52428 × 65537 puts 52428 in both halves, which is 0.8 of 65535 and gives 160 of 200.
    volume.SetVolume(52428u * 65537u);
    EXPECT_EQ(cards->cards[0].elements[1].playbackValue, 160) << "80 % of the element's range";
    EXPECT_EQ(cards->cards[0].elements[0].playbackValue, 200) << "the master is left alone";
    EXPECT_EQ(volume.GetVolume() >> 16, 52428);
}

TEST_F(MixerVolumeTest, WithoutPcmTheMasterServes)
{
    cards->cards.push_back({"Card", {PlaybackElement("Master", 0)}});
    TMixerVolume volume;
    EXPECT_EQ(volume.GetVolume(), 0);
    // A full 65535 in each half sets the maximum of 200.
    volume.SetVolume(65535u * 65537u);
    EXPECT_EQ(cards->cards[0].elements[0].playbackValue, 200);
}

TEST_F(MixerVolumeTest, WithoutACardThereIsNoVolume)
{
    TMixerVolume volume;
    EXPECT_EQ(volume.GetVolume(), -1);
    volume.SetVolume(32768u * 65537u);
}

} // namespace
