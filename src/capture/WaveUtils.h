#pragma once
// The vocabulary of the capture library and its stateless helpers: the PCM capture formats and
// their format records, buffer and position arithmetic (64-bit throughout), display texts, peak
// level and simple sample operations, the RIFF/WAVE writer and reader over any QIODevice, the
// PCM-to-PCM conversion, and the time formatter.

#include "vcl/core/Exception.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <set>

enum TPCMChannel { cMono, cStereo };
enum TPCMSamplesPerSec { ss8000Hz, ss11025Hz, ss22050Hz, ss44100Hz, ss48000Hz };
enum TPCMBitsPerSample { bs8Bit, bs16Bit };

enum TPCMFormat {
    nonePCM,
    Mono8Bit8000Hz, Stereo8bit8000Hz, Mono16bit8000Hz, Stereo16bit8000Hz,
    Mono8bit11025Hz, Stereo8bit11025Hz, Mono16bit11025Hz, Stereo16bit11025Hz,
    Mono8bit22050Hz, Stereo8bit22050Hz, Mono16bit22050Hz, Stereo16bit22050Hz,
    Mono8bit44100Hz, Stereo8bit44100Hz, Mono16bit44100Hz, Stereo16bit44100Hz,
    Mono8bit48000Hz, Stereo8bit48000Hz, Mono16bit48000Hz, Stereo16bit48000Hz
};
using TWaveDeviceFormats = std::set<TPCMFormat>;

// Declared for playback devices, which this library does not offer.
enum TWaveOutDeviceSupport { dsVolume, dsStereoVolume, dsPitch, dsPlaybackRate, dsPosition, dsAsynchronize, dsDirectSound };
using TWaveOutDeviceSupports = std::set<TWaveOutDeviceSupport>;
enum TWaveOutOption { woSetVolume, woSetPitch, woSetPlaybackRate };
using TWaveOutOptions = std::set<TWaveOutOption>;

enum TStreamOwnership { soReference, soOwned };
enum TWaveStreamState { wssReady, wssReading, wssWriting, wssWritingEx };
enum TMS2StrFormat { msHMSh, msHMS, msMSh, msMS, msSh, msS, msAh, msA };

inline constexpr quint16 WAVE_FORMAT_PCM = 1;

// A wave format record: the 18 bytes of the RIFF "fmt " chunk and its extra bytes.
struct TWaveFormatEx {
    quint16 wFormatTag = 0;
    quint16 nChannels = 0;
    quint32 nSamplesPerSec = 0;
    quint32 nAvgBytesPerSec = 0;
    quint16 nBlockAlign = 0;
    quint16 wBitsPerSample = 0;
    QByteArray Extra; // cbSize bytes

    quint16 cbSize() const { return static_cast<quint16>(Extra.size()); }
    // The record's bytes as the "fmt " chunk holds them (18 + cbSize).
    QByteArray Bytes() const;
    // From a "fmt " chunk of 14 bytes or more; missing fields are 0.
    static TWaveFormatEx FromBytes(const QByteArray& bytes);
    bool operator==(const TWaveFormatEx&) const = default;
};

class EWaveAudioError : public Exception {
public:
    using Exception::Exception;
};
// A device error; its message is the device's error text.
class EWaveAudioSysError : public EWaveAudioError {
public:
    using EWaveAudioError::EWaveAudioError;
};
// An operation in the wrong state.
class EWaveAudioInvalidOperation : public EWaveAudioError {
public:
    using EWaveAudioError::EWaveAudioError;
};

// Format records.
void SetPCMAudioFormat(TWaveFormatEx& format, TPCMChannel channel, TPCMSamplesPerSec rate, TPCMBitsPerSample bits);
// nonePCM or a value outside the table leaves format as it is.
void SetPCMAudioFormatS(TWaveFormatEx& format, TPCMFormat pcm);
TPCMFormat GetPCMAudioFormat(const TWaveFormatEx& format);
QString GetAudioFormat(quint16 formatTag);
QString GetWaveAudioFormat(const TWaveFormatEx& format);

// Arithmetic.
qint64 CalcWaveBufferSize(const TWaveFormatEx& format, qint64 milliseconds);
qint64 GetWaveDataPositionOffset(const TWaveFormatEx& format, qint64 milliseconds);
qint64 GetWaveAudioLength(const TWaveFormatEx& format, qint64 dataSize);
qint64 GetWaveAudioBitRate(const TWaveFormatEx& format);

// Sample operations on PCM of 8 or 16 bits; others give -1 or false.
int GetWaveAudioPeakLevel(const char* data, qint64 size, const TWaveFormatEx& format);
// Reverses the order of the frames.
bool InvertWaveAudio(char* data, qint64 size, const TWaveFormatEx& format);
bool SilenceWaveAudio(char* data, qint64 size, const TWaveFormatEx& format);
bool ChangeWaveAudioVolume(char* data, qint64 size, const TWaveFormatEx& format, int percent);
// PCM to PCM; false (target untouched) for any other format.
bool ConvertWaveFormat(const TWaveFormatEx& sourceFormat, const QByteArray& source, QByteArray& target,
                       const TWaveFormatEx& targetFormat);

// RIFF/WAVE over a stream. The handle keeps its own position in the stream.
class TWaveAudioHandle {
public:
    explicit TWaveAudioHandle(QIODevice& stream) : m_stream(stream) {}
    QIODevice& Stream() const { return m_stream; }
    qint64 Position() const { return m_position; }
    bool Seek(qint64 position);
    qint64 Read(char* data, qint64 size);
    qint64 Write(const char* data, qint64 size);

private:
    QIODevice& m_stream;
    qint64 m_position = 0;
};
using HWaveAudio = std::unique_ptr<TWaveAudioHandle>;

// A chunk being written: where its size field is and where its contents start.
struct TRiffChunk {
    qint64 SizeOffset = 0;
    qint64 DataOffset = 0;
};

// The largest "data" size whose RIFF size still fits its 32 bits, for a format of 18 bytes.
inline constexpr qint64 MaxWaveDataSize = 0xFFFFFFFFLL - 4 - 26 - 8 - 1;

HWaveAudio OpenStreamWaveAudio(QIODevice& stream);
bool CreateWaveAudio(TWaveAudioHandle& handle, const TWaveFormatEx& format, TRiffChunk& riff, TRiffChunk& data);
// Empties the stream and writes the chunks; null on failure.
HWaveAudio CreateStreamWaveAudio(QIODevice& stream, const TWaveFormatEx& format, TRiffChunk& riff, TRiffChunk& data);
// Ends the data chunk at the handle's position (with its pad byte) and the RIFF chunk after it,
// writing both sizes; false when a write failed.
bool CloseWaveAudio(HWaveAudio handle, const TRiffChunk& riff, const TRiffChunk& data);
// Writes both sizes for an image that ends at the handle's position, which it keeps, so the
// image holds what was written so far should the writing never end; false when a write failed.
bool DeclareWaveAudioSizes(TWaveAudioHandle& handle, const TRiffChunk& riff, const TRiffChunk& data);
// The format (zero-filled to 18 bytes), data size and offset; the stream position is kept.
bool GetWaveAudioInfo(TWaveAudioHandle& handle, TWaveFormatEx& format, qint64& dataSize, qint64& dataOffset);
bool GetStreamWaveAudioInfo(QIODevice& stream, TWaveFormatEx& format, qint64& dataSize, qint64& dataOffset);
// Sets the size of a file or buffer stream; other streams only pass when no longer than size.
bool SetStreamSize(QIODevice& stream, qint64 size);

QString MS2Str(qint64 milliseconds, TMS2StrFormat format);
