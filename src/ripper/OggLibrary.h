#pragma once
// The Ogg encoder library as the ripper uses it: loaded by absolute path for one conversion and
// released when the object goes, with the settings it is handed worked out from the option
// boxes' texts. Any thread; an object is used by one thread.

#include "OggVorbis/OggVorbis.h"
#include "platform/dynlib/DynamicLibrary.h"

#include <QString>

// What loading the library gave.
enum class TOggLibraryState { Loaded, LibraryMissing, ConvertMissing };

class TOggLibrary {
public:
    explicit TOggLibrary(const QString& path);

    TOggLibraryState State() const { return m_state; }
    // Only when State() is Loaded; returns the library's result.
    int32_t Convert(const QString& wavPath, const QString& oggPath, const QString& tagPath, int32_t sampleRate,
                    int32_t bitrate, OggProgressCallback progress);
    // After a Convert that gave OGG_OUTPUT_FAILED: the system's error number.
    int OutputError() const { return m_outputError; }

private:
    DynamicLibrary m_library;
    decltype(&convert) m_convert = nullptr;
    TOggLibraryState m_state = TOggLibraryState::LibraryMissing;
    int m_outputError = 0;
};

// The Ogg file's rate from the frequency box: 44100 unless the text is a whole number.
int OggSampleRateFromText(const QString& frequencyText);
// The bit rate in bit/s from the bit-rate box (kbit/s, 128 unless a whole number), brought
// down to the nearest step the encoder is offered.
int OggBitrateFromText(const QString& bitRateText);
