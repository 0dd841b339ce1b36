/*
 * Checks the BE_* encoder interface over LameStream. Config builds a BE_CONFIG record at sample
 * rate 44100 and bitrate 128. beInitStream reports the chunk size and the output buffer size,
 * beEncodeChunk and beDeinitStream fill that buffer, and beInfoTag returns the header frame.
 * Stream holds a handle through Closer, so beCloseStream runs even when an ASSERT leaves the test
 * early.
 */
#include "platform/lame/LameEnc.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

BE_CONFIG Config(uint32_t mode)
{
    BE_CONFIG config;
    config.ConfigKind = BE_CONFIG_LAME;
    config.StructVersion = BE_CONFIG_STRUCT_VERSION;
    config.StructSize = BE_CONFIG_STRUCT_SIZE;
    config.SampleRate = 44100;
    config.Mode = mode;
    config.Bitrate = 128;
    return config;
}

struct Closer {
    void operator()(LameStream* stream) const { beCloseStream(stream); }
};
using Stream = std::unique_ptr<LameStream, Closer>;

TEST(LameEnc, ChunksCountSamplesOverAllChannels)
{
    // chunk counts samples over all channels: 1152 per channel, so 2304 for stereo and 1152 for
    // mono.
    for (const auto& [mode, samples] : {std::pair{BE_MODE_STEREO, 2304u}, {BE_MODE_MONO, 1152u}}) {
        const BE_CONFIG config = Config(mode);
        uint32_t chunk = 0;
        uint32_t bufferSize = 0;
        HBE_STREAM handle = nullptr;
        ASSERT_EQ(beInitStream(&config, &chunk, &bufferSize, &handle), BE_ERR_SUCCESSFUL);
        Stream stream(handle);
        EXPECT_EQ(chunk, samples);
        // Two samples more than a chunk, so the oversized call below stays inside the vector.
        std::vector<int16_t> pcm(chunk + 2, 0);
        std::vector<uint8_t> output(bufferSize);
        uint32_t bytes = 0;
        EXPECT_EQ(beEncodeChunk(handle, chunk, pcm.data(), output.data(), &bytes), BE_ERR_SUCCESSFUL);
        // More than one chunk could overrun the caller's output buffer.
        EXPECT_EQ(beEncodeChunk(handle, chunk + 2, pcm.data(), output.data(), &bytes), BE_ERR_BUFFER_TOO_SMALL);
        // Deinit flushes what the encoder still holds, so some bytes come out.
        EXPECT_EQ(beDeinitStream(handle, output.data(), &bytes), BE_ERR_SUCCESSFUL);
        EXPECT_GT(bytes, 0u);
        // No header frame was asked for.
        EXPECT_EQ(beInfoTag(handle, output.data(), bufferSize, &bytes), BE_ERR_SUCCESSFUL);
        EXPECT_EQ(bytes, 0u);
    }
}

TEST(LameEnc, RefusesRecordsItCannotHonour)
{
    const struct {
        const char* name;
        void (*change)(BE_CONFIG&);
        BE_ERR expected;
    } cases[] = {
        {"other record kind", [](BE_CONFIG& c) { c.ConfigKind = 1; }, BE_ERR_INVALID_FORMAT},
        {"other version", [](BE_CONFIG& c) { c.StructVersion = 2; }, BE_ERR_INVALID_FORMAT},
        {"no input rate", [](BE_CONFIG& c) { c.SampleRate = 0; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"output rate MP3 lacks", [](BE_CONFIG& c) { c.ReSampleRate = 12345; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"mode", [](BE_CONFIG& c) { c.Mode = 4; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
        {"VBR quality", [](BE_CONFIG& c) { c.EnableVBR = 1; c.VBRQuality = 10; }, BE_ERR_INVALID_FORMAT_PARAMETERS},
    };
    // Each case changes one field of a valid record, and a refused record leaves the handle null.
    for (const auto& c : cases) {
        BE_CONFIG config = Config(BE_MODE_STEREO);
        c.change(config);
        uint32_t chunk = 0;
        uint32_t bufferSize = 0;
        HBE_STREAM handle = nullptr;
        EXPECT_EQ(beInitStream(&config, &chunk, &bufferSize, &handle), c.expected) << c.name;
        EXPECT_EQ(handle, nullptr) << c.name;
    }
    uint32_t bytes = 0;
    // Encode refuses a null handle even with null buffers, and close refuses it too.
    EXPECT_EQ(beEncodeChunk(nullptr, 0, nullptr, nullptr, &bytes), BE_ERR_INVALID_HANDLE);
    EXPECT_EQ(beCloseStream(nullptr), BE_ERR_INVALID_HANDLE);
}

TEST(LameEnc, VersionNamesTheEngine)
{
    BE_VERSION version;
    beVersion(&version);
    EXPECT_EQ(version.DLLMajorVersion, 1);
    EXPECT_GE(version.MajorVersion, 3);
    EXPECT_NE(version.Homepage[0], '\0');
}

} // namespace
