/*
 * Checks how the encoder's bit-rate and frequency boxes turn into numbers, and that a library file
 * that is not there is reported as missing.
 */
#include "ripper/OggLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(OggSettings, BitRateBoxGivesTheNextStepDown)
{
    // A box gives the nearest listed step at or below it, in bits per second. For example, 159
    // gives 128000, 500 gives the top step 320000, and anything under 80, -5 included, gives
    // 80000. Empty or non-numeric text gives 128000.
    const struct {
        const char* box;
        int bitrate;
    } cases[] = {
        {"16", 80000},   {"80", 80000},   {"95", 80000},   {"96", 96000},   {"112", 112000},
        {"128", 128000}, {"159", 128000}, {"160", 160000}, {"256", 256000}, {"319", 256000},
        {"320", 320000}, {"500", 320000}, {"", 128000},    {"abc", 128000}, {"-5", 80000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OggBitrateFromText(QString::fromLatin1(c.box)), c.bitrate) << c.box;
}

TEST(OggSettings, FrequencyBoxGivesItsNumberOr44100)
{
    EXPECT_EQ(OggSampleRateFromText(QStringLiteral("22050")), 22050);
    EXPECT_EQ(OggSampleRateFromText(QString()), 44100);
    // Text that is not a plain number, even one starting with digits, falls back to 44100.
    EXPECT_EQ(OggSampleRateFromText(QStringLiteral("22 kHz")), 44100);
}

TEST(OggLibrary, AMissingFileIsReportedAsSuch)
{
    EXPECT_EQ(TOggLibrary(QStringLiteral("/nonexistent/OggVorbis.so")).State(), TOggLibraryState::LibraryMissing);
}

} // namespace
