#pragma once
// The MP3 encoder's stream interface as the MP3 front end calls it: a configuration record
// and five functions (plus the VBR header frame), implemented on libmp3lame. Sample counts
// are 16-bit values over all channels, interleaved. One stream is used by one thread at a time.

#include <cstdint>

using BE_ERR = uint32_t;
inline constexpr BE_ERR BE_ERR_SUCCESSFUL = 0;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT = 1;
inline constexpr BE_ERR BE_ERR_INVALID_FORMAT_PARAMETERS = 2;
inline constexpr BE_ERR BE_ERR_NO_MORE_HANDLES = 3;
inline constexpr BE_ERR BE_ERR_INVALID_HANDLE = 4;
inline constexpr BE_ERR BE_ERR_BUFFER_TOO_SMALL = 5;
inline constexpr BE_ERR BE_ERR_ENCODING_FAILED = 6;

// The record kind and version the library understands.
inline constexpr uint32_t BE_CONFIG_LAME = 256;
inline constexpr uint32_t BE_CONFIG_STRUCT_VERSION = 1;
inline constexpr uint32_t BE_CONFIG_STRUCT_SIZE = 331;

// Mode numbers.
inline constexpr uint32_t BE_MODE_STEREO = 0;
inline constexpr uint32_t BE_MODE_JSTEREO = 1;
inline constexpr uint32_t BE_MODE_DUALCHANNEL = 2;
inline constexpr uint32_t BE_MODE_MONO = 3;

// Preset numbers: normal, low, high and voice quality.
inline constexpr uint32_t BE_PRESET_NORMAL = 0;
inline constexpr uint32_t BE_PRESET_LOW = 1;
inline constexpr uint32_t BE_PRESET_HIGH = 2;
inline constexpr uint32_t BE_PRESET_VOICE = 3;

struct BE_CONFIG {
    uint32_t ConfigKind = 0;
    uint32_t StructVersion = 0;
    uint32_t StructSize = 0;
    uint32_t SampleRate = 0;   // input rate in Hz
    uint32_t ReSampleRate = 0; // output rate in Hz, 0: the library decides
    uint32_t Mode = 0;
    uint32_t Bitrate = 0;      // kbit/s; the minimum with VBR
    uint32_t MaxBitrate = 0;   // kbit/s, VBR only
    uint32_t Preset = 0;
    uint32_t MpegVersion = 0;
    uint32_t PsyModel = 0;
    uint32_t Emphasis = 0;
    uint32_t Private = 0;
    uint32_t CRC = 0;
    uint32_t Copyright = 0;
    uint32_t Original = 0;
    uint32_t WriteVBRHeader = 0;
    uint32_t EnableVBR = 0;
    uint32_t VBRQuality = 0;   // 0 best to 9
};

struct BE_VERSION {
    uint8_t DLLMajorVersion = 0; // this interface
    uint8_t DLLMinorVersion = 0;
    uint8_t MajorVersion = 0;    // the encoder engine
    uint8_t MinorVersion = 0;
    uint8_t AlphaLevel = 0;
    uint8_t BetaLevel = 0;
    char Homepage[129] = {};
};

struct LameStream;
using HBE_STREAM = LameStream*;

// On success: samples is the number of 16-bit values one chunk may hold, bufferSize the
// output buffer every other call needs, stream the new stream.
BE_ERR beInitStream(const BE_CONFIG* config, uint32_t* samples, uint32_t* bufferSize, HBE_STREAM* stream);
// Encodes up to samples-per-chunk values; output must hold bufferSize bytes.
BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t samples, int16_t* pcm, uint8_t* output, uint32_t* outputBytes);
// Flushes what the encoder still holds.
BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes);
// The stream's VBR header frame with its final values, to be written over the first frame of
// the output once the flush is written; no bytes when the stream writes no header.
BE_ERR beInfoTag(HBE_STREAM stream, uint8_t* output, uint32_t bufferSize, uint32_t* outputBytes);
BE_ERR beCloseStream(HBE_STREAM stream);
void beVersion(BE_VERSION* version);
