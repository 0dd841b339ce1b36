#pragma once
// The interface of the Ogg encoder library: one C function that converts a 16-bit PCM WAV file
// and a tag text file of NAME=value lines into an Ogg Vorbis file. It runs on the calling
// thread and calls progress there.

#include <cstdint>

extern "C" {

// Takes a percentage from 0 to 100 and returns it.
typedef int32_t (*OggProgressCallback)(int32_t percent);

// Results of convert.
enum OggConvertResult : int32_t {
    OGG_OK = 0,
    OGG_WAV_UNREADABLE = 1,  // missing, not a RIFF/WAVE file, or no audio chunk
    OGG_WAV_UNSUPPORTED = 2, // not 16-bit integer PCM
    OGG_TAG_UNREADABLE = 3,
    OGG_NOT_ENCODABLE = 4,   // no bit rate the encoder accepts at that rate
    OGG_OUTPUT_FAILED = 5,   // the Ogg file could not be created or written
    OGG_INTERNAL_ERROR = 6,
};

// sampleRate is the rate of the Ogg file (the audio is resampled when it differs from the
// WAV's, 0 keeps the WAV's); bitrate in bit/s is brought to the nearest the encoder accepts
// at that rate; reserved is 0; progress may be null. An empty tagPath writes no comments.
// On failure no Ogg file is left behind; after OGG_OUTPUT_FAILED, errno tells why.
int32_t convert(const char* wavPath, const char* oggPath, const char* tagPath, int32_t sampleRate,
                int32_t bitrate, int32_t reserved, OggProgressCallback progress);
}
