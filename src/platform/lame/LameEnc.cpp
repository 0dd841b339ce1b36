/*
 * Implements the BE_ stream calls on libmp3lame. beInitStream checks the record, builds and
 * configures a lame handle, and returns the chunk size and the output buffer size. beEncodeChunk
 * and beDeinitStream encode into caller buffers of that size, and beInfoTag reads the VBR header
 * frame. beCloseStream deletes the stream, and LameCloser closes its handle. Calls go in this
 * order: init, chunks, deinit, an optional info tag, then close.
 */
#include "platform/lame/LameEnc.h"

#include <lame/lame.h>

#include <cstdarg>
#include <cstring>
#include <memory>

namespace {

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameCloser>;

// The library's own messages would go to stderr of a desktop program.
void Quiet(const char*, va_list) {}

// Algorithm quality of the library per preset: normal is its default.
int QualityOfPreset(uint32_t preset)
{
    // In the library's quality scale lower numbers encode slower and better: HIGH gives 2, VOICE
    // 5, LOW 7, and NORMAL or any unknown preset 3.
    switch (preset) {
    case BE_PRESET_LOW: return 7;
    case BE_PRESET_HIGH: return 2;
    case BE_PRESET_VOICE: return 5;
    default: return 3;
    }
}

bool Configure(lame_global_flags* flags, const BE_CONFIG& config)
{
    // Every mode except MONO encodes two channels. MPEG_mode takes Mode's number as it is, so the
    // BE_MODE numbers line up with lame's stereo 0, joint 1, dual 2 and mono 3.
    const int channels = config.Mode == BE_MODE_MONO ? 1 : 2;
    lame_set_errorf(flags, Quiet);
    lame_set_debugf(flags, Quiet);
    lame_set_msgf(flags, Quiet);
    // With the automatic ID3 tag turned off, the encoder writes only MP3 frames.
    lame_set_write_id3tag_automatic(flags, 0);
    lame_set_num_channels(flags, channels);
    lame_set_in_samplerate(flags, int(config.SampleRate));
    lame_set_out_samplerate(flags, int(config.ReSampleRate));
    lame_set_mode(flags, MPEG_mode(config.Mode));
    lame_set_quality(flags, QualityOfPreset(config.Preset));
    lame_set_emphasis(flags, int(config.Emphasis));
    lame_set_extension(flags, config.Private ? 1 : 0);
    lame_set_error_protection(flags, config.CRC ? 1 : 0);
    lame_set_copyright(flags, config.Copyright ? 1 : 0);
    lame_set_original(flags, config.Original ? 1 : 0);
    lame_set_bWriteVbrTag(flags, config.WriteVBRHeader ? 1 : 0);
    if (config.EnableVBR) {
        lame_set_VBR(flags, vbr_default);
        lame_set_VBR_quality(flags, float(config.VBRQuality));
        lame_set_VBR_min_bitrate_kbps(flags, int(config.Bitrate));
        lame_set_VBR_max_bitrate_kbps(flags, int(config.MaxBitrate));
    } else {
        lame_set_VBR(flags, vbr_off);
        lame_set_brate(flags, int(config.Bitrate));
    }
    // The library falls back to the input rate for an output rate MP3 does not have.
    return lame_init_params(flags) >= 0
        && (config.ReSampleRate == 0 || lame_get_out_samplerate(flags) == int(config.ReSampleRate));
}

uint32_t ToErrorCode(int result)
{
    // lame returns -1 when the output buffer is too small; any other negative result counts as an
    // encoding failure.
    return result == -1 ? BE_ERR_BUFFER_TOO_SMALL : BE_ERR_ENCODING_FAILED;
}

} // namespace

struct LameStream {
    LamePtr flags;
    int channels = 2;
    uint32_t samplesPerChunk = 0;
    uint32_t bufferSize = 0;
};

BE_ERR beInitStream(const BE_CONFIG* config, uint32_t* samples, uint32_t* bufferSize, HBE_STREAM* stream)
{
    if (!config || !samples || !bufferSize || !stream)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    if (config->ConfigKind != BE_CONFIG_LAME || config->StructVersion != BE_CONFIG_STRUCT_VERSION)
        return BE_ERR_INVALID_FORMAT;
    // A zero input rate is refused here, while a ReSampleRate of 0 passes and lets the library
    // choose.
    if (config->SampleRate == 0 || config->Mode > BE_MODE_MONO || config->VBRQuality > 9)
        return BE_ERR_INVALID_FORMAT_PARAMETERS;
    LamePtr flags(lame_init());
    if (!flags)
        return BE_ERR_NO_MORE_HANDLES;
    // flags still owns the handle, so a failed configuration closes it on return.
    if (!Configure(flags.get(), *config))
        return BE_ERR_INVALID_FORMAT_PARAMETERS;

    auto created = std::make_unique<LameStream>();
    created->channels = lame_get_num_channels(flags.get());
    const uint32_t framesPerChunk = uint32_t(lame_get_framesize(flags.get()));
    // For example, a 44100 Hz stereo stream has 1152-sample frames, so a chunk holds 2304 values
    // and bufferSize is 1152*5/4+7200 = 8640 bytes.
    created->samplesPerChunk = framesPerChunk * uint32_t(created->channels);
    // The library's worst case for one chunk; it also holds the flush and the header frame.
    created->bufferSize = framesPerChunk * 5 / 4 + 7200;
    // The handle moves into the stream only after every check has passed, so each early return
    // above closed it.
    created->flags = std::move(flags);
    *samples = created->samplesPerChunk;
    *bufferSize = created->bufferSize;
    *stream = created.release();
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t samples, int16_t* pcm, uint8_t* output, uint32_t* outputBytes)
{
    if (!stream)
        return BE_ERR_INVALID_HANDLE;
    if (samples > stream->samplesPerChunk)
        return BE_ERR_BUFFER_TOO_SMALL;
    // samples counts values over all channels, so 2304 stereo values are 1152 frames.
    const int frames = int(samples) / stream->channels;
    // Mono passes the same buffer as left and right; with one channel the library reads only the
    // left.
    const int result = stream->channels == 1
        ? lame_encode_buffer(stream->flags.get(), pcm, pcm, frames, output, int(stream->bufferSize))
        : lame_encode_buffer_interleaved(stream->flags.get(), pcm, frames, output, int(stream->bufferSize));
    if (result < 0)
        return ToErrorCode(result);
    *outputBytes = uint32_t(result);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes)
{
    if (!stream)
        return BE_ERR_INVALID_HANDLE;
    // Writes out the samples the encoder still holds, at most bufferSize bytes; the stream stays
    // open for beInfoTag.
    const int result = lame_encode_flush(stream->flags.get(), output, int(stream->bufferSize));
    if (result < 0)
        return ToErrorCode(result);
    *outputBytes = uint32_t(result);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beInfoTag(HBE_STREAM stream, uint8_t* output, uint32_t bufferSize, uint32_t* outputBytes)
{
    if (!stream)
        return BE_ERR_INVALID_HANDLE;
    // When the buffer is too small the library returns the size it needs and copies nothing, so a
    // larger result means BUFFER_TOO_SMALL; 0 means no header frame.
    const size_t size = lame_get_lametag_frame(stream->flags.get(), output, bufferSize);
    if (size > bufferSize)
        return BE_ERR_BUFFER_TOO_SMALL;
    *outputBytes = uint32_t(size);
    return BE_ERR_SUCCESSFUL;
}

BE_ERR beCloseStream(HBE_STREAM stream)
{
    if (!stream)
        return BE_ERR_INVALID_HANDLE;
    // Deleting the stream destroys its LamePtr, which calls lame_close.
    delete stream;
    return BE_ERR_SUCCESSFUL;
}

void beVersion(BE_VERSION* version)
{
    if (!version)
        return;
    lame_version_t engine{};
    get_lame_version_numerical(&engine);
    *version = BE_VERSION{};
    // Only the engine numbers come from the library; the interface always reports 1.0.
    version->DLLMajorVersion = 1;
    version->DLLMinorVersion = 0;
    version->MajorVersion = uint8_t(engine.major);
    version->MinorVersion = uint8_t(engine.minor);
    version->AlphaLevel = uint8_t(engine.alpha);
    version->BetaLevel = uint8_t(engine.beta);
    // strncpy stops one byte short of the 129, and the zeroed record supplies the closing null.
    std::strncpy(version->Homepage, get_lame_url(), sizeof(version->Homepage) - 1);
}
