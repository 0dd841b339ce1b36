/*
 * Works with PCM wave formats and RIFF/WAVE images on a QIODevice: it fills and names format
 * records, converts between durations, byte counts and positions, measures and edits 8- and 16-bit
 * sample buffers, and writes and reads the chunk layout. A writer calls CreateStreamWaveAudio,
 * which leaves the handle at the start of the "data" contents with both chunk sizes still 0. It
 * then appends samples through the handle, may call DeclareWaveAudioSizes to make the image
 * readable so far, and ends with CloseWaveAudio, which pads and writes the final sizes.
 * TWaveAudioHandle seeks the stream to its own position before each read and write, so other users
 * moving the stream do not disturb it. Format arithmetic goes through MulDiv, which rounds halves
 * away from zero.
 */
#include "capture/WaveUtils.h"

#include "capture/PcmConverter.h"
#include "cdengine/WavChunks.h"

#include <QBuffer>
#include <QFileDevice>
#include <QLocale>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Indexed by TPCMSamplesPerSec, whose five values follow this order.
constexpr std::array<quint32, 5> Rates = {8000, 11025, 22050, 44100, 48000};
// The fixed part of a format record: seven fields ending with cbSize, after which the extra bytes
// follow.
constexpr qsizetype FormatRecordSize = 18;

// Rounding multiply-divide, which the format arithmetic uses throughout. A file's header may
// hold any values, so the product is taken in 128 bits and a quotient beyond 64 bits is capped.
qint64 MulDiv(qint64 value, qint64 multiplier, qint64 divisor)
{
    // A zero divisor gives -1 rather than dividing.
    if (divisor == 0)
        return -1;
    using Wide = __int128;
    const Wide product = Wide(value) * multiplier;
    const Wide half = divisor / 2;
    // Example: MulDiv(1, 3, 2) gives (3 + 1) / 2 = 2 and MulDiv(-1, 3, 2) gives (-3 - 1) / 2 = -2,
    // so halves round away from zero.
    const Wide quotient = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    return qint64(std::clamp<Wide>(quotient, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()));
}

bool IsPcm8Or16(const TWaveFormatEx& format)
{
    // The sample operations below handle only these formats; any other tag or depth makes them
    // return -1 or false.
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16);
}

qint16 Sample16(const char* data) { return qFromLittleEndian<qint16>(data); }
void PutSample16(char* data, qint16 value) { qToLittleEndian(value, data); }

void PutWord(QByteArray& bytes, quint16 value)
{
    char field[2];
    qToLittleEndian(value, field);
    bytes.append(field, 2);
}

void PutDWord(QByteArray& bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

// Leaves the handle's position just past the field, so a caller that goes on writing elsewhere
// must seek back.
bool WriteDWordAt(TWaveAudioHandle& handle, qint64 offset, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    return handle.Seek(offset) && handle.Write(field, 4) == 4;
}

// The sizes of a data chunk whose contents end at dataEnd and of a RIFF chunk ending at riffEnd.
bool WriteChunkSizes(TWaveAudioHandle& handle, const TRiffChunk& riff, const TRiffChunk& data, qint64 dataEnd,
                     qint64 riffEnd)
{
    // Both writes are attempted even when the first fails, and the result is false if either
    // failed.
    const bool dataWritten = WriteDWordAt(handle, data.SizeOffset, static_cast<quint32>(dataEnd - data.DataOffset));
    return WriteDWordAt(handle, riff.SizeOffset, static_cast<quint32>(riffEnd - riff.DataOffset)) && dataWritten;
}

// Writes a chunk header with a size of 0 and returns where the size and contents lie.
bool BeginChunk(TWaveAudioHandle& handle, const char* id, TRiffChunk& chunk)
{
    // Offsets are taken before the write moves the position: the size field lies 4 bytes in and
    // the contents 8.
    chunk.SizeOffset = handle.Position() + 4;
    chunk.DataOffset = handle.Position() + 8;
    QByteArray header(id, 4);
    PutDWord(header, 0);
    return handle.Write(header.constData(), header.size()) == header.size();
}

} // namespace

QByteArray TWaveFormatEx::Bytes() const
{
    QByteArray bytes;
    PutWord(bytes, wFormatTag);
    PutWord(bytes, nChannels);
    PutDWord(bytes, nSamplesPerSec);
    PutDWord(bytes, nAvgBytesPerSec);
    PutWord(bytes, nBlockAlign);
    PutWord(bytes, wBitsPerSample);
    // cbSize comes from Extra's length, so the written record always agrees with the bytes
    // appended after it.
    PutWord(bytes, cbSize());
    return bytes + Extra;
}

TWaveFormatEx TWaveFormatEx::FromBytes(const QByteArray& bytes)
{
    QByteArray record = bytes;
    // Short input is zero-filled up to 18 bytes so every field read below stays inside the array.
    // Extra is then cut to cbSize, but it can be shorter when the input holds fewer bytes than
    // cbSize declares.
    if (record.size() < FormatRecordSize)
        record.append(FormatRecordSize - record.size(), '\0');
    const char* field = record.constData();
    TWaveFormatEx format;
    format.wFormatTag = qFromLittleEndian<quint16>(field);
    format.nChannels = qFromLittleEndian<quint16>(field + 2);
    format.nSamplesPerSec = qFromLittleEndian<quint32>(field + 4);
    format.nAvgBytesPerSec = qFromLittleEndian<quint32>(field + 8);
    format.nBlockAlign = qFromLittleEndian<quint16>(field + 12);
    format.wBitsPerSample = qFromLittleEndian<quint16>(field + 14);
    const quint16 extra = qFromLittleEndian<quint16>(field + 16);
    format.Extra = record.mid(FormatRecordSize, extra);
    return format;
}

void SetPCMAudioFormat(TWaveFormatEx& format, TPCMChannel channel, TPCMSamplesPerSec rate, TPCMBitsPerSample bits)
{
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channel == cMono ? 1 : 2;
    format.nSamplesPerSec = Rates[rate];
    format.wBitsPerSample = bits == bs8Bit ? 8 : 16;
    // Block align is whole bytes per frame: stereo at 16 bits gives 2 * 16 / 8 = 4, so 44100 Hz
    // averages 4 * 44100 = 176400 bytes per second.
    format.nBlockAlign = static_cast<quint16>(MulDiv(format.nChannels, format.wBitsPerSample, 8));
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    format.Extra.clear();
}

void SetPCMAudioFormatS(TWaveFormatEx& format, TPCMFormat pcm)
{
    if (pcm < Mono8Bit8000Hz || pcm > Stereo16bit48000Hz)
        return;
    // Values count from 1 in groups of four per rate, ordered mono 8, stereo 8, mono 16, stereo
    // 16. Stereo16bit44100Hz is 16, so index 15 has kind 3 (stereo, 16 bits) and 15 / 4 = 3 picks
    // 44100 Hz.
    const int index = pcm - 1;
    const int kind = index % 4;
    SetPCMAudioFormat(format, kind % 2 == 0 ? cMono : cStereo, static_cast<TPCMSamplesPerSec>(index / 4),
                      kind < 2 ? bs8Bit : bs16Bit);
}

TPCMFormat GetPCMAudioFormat(const TWaveFormatEx& format)
{
    if (format.wFormatTag != WAVE_FORMAT_PCM)
        return nonePCM;
    // Only rate, channels and bit depth are compared; the record's block align and average rate
    // are not checked.
    for (int value = Mono8Bit8000Hz; value <= Stereo16bit48000Hz; ++value) {
        TWaveFormatEx candidate;
        SetPCMAudioFormatS(candidate, static_cast<TPCMFormat>(value));
        if (candidate.nSamplesPerSec == format.nSamplesPerSec && candidate.nChannels == format.nChannels
            && candidate.wBitsPerSample == format.wBitsPerSample)
            return static_cast<TPCMFormat>(value);
    }
    return nonePCM;
}

QString GetAudioFormat(quint16 formatTag)
{
    switch (formatTag) {
    case 1: return QStringLiteral("PCM");
    case 2: return QStringLiteral("Microsoft ADPCM");
    case 3: return QStringLiteral("PCM IEEE");
    case 4: return QStringLiteral("VSELP");
    case 5: return QStringLiteral("CSVD");
    case 6: return QStringLiteral("A-Law");
    case 7: return QStringLiteral("u-Law");
    case 8: return QStringLiteral("DTS");
    case 17: return QStringLiteral("IMA ADPCM");
    case 49: return QStringLiteral("GSM 6.10");
    case 67: return QStringLiteral("Microsoft G.723.1");
    case 80: return QStringLiteral("MPEG");
    case 85: return QStringLiteral("MPEG Layer-3");
    default: return QString();
    }
}

QString GetWaveAudioFormat(const TWaveFormatEx& format)
{
    // Three decimals in the user's locale, so a PCM stereo 16-bit record at 44100 Hz reads "PCM:
    // 44.100 kHz, 16 Bit, Stereo" where the decimal point is a period.
    const QString kHz = QLocale().toString(format.nSamplesPerSec / 1000.0, 'f', 3) + QStringLiteral(" kHz");
    const bool monoOrStereo = format.nChannels == 1 || format.nChannels == 2;
    const QString channels = monoOrStereo ? QString::fromLatin1(format.nChannels == 1 ? "Mono" : "Stereo")
                                          : QStringLiteral("%1 Ch").arg(format.nChannels);
    // A bit depth of 0 drops the bits part.
    QString text = format.wBitsPerSample != 0
        ? QStringLiteral("%1, %2 Bit, %3").arg(kHz).arg(format.wBitsPerSample).arg(channels)
        : QStringLiteral("%1, %2").arg(kHz, channels);
    const QString name = GetAudioFormat(format.wFormatTag);
    // Unknown tags give an empty name and so the text alone.
    return name.isEmpty() ? text : name + QStringLiteral(": ") + text;
}

qint64 CalcWaveBufferSize(const TWaveFormatEx& format, qint64 milliseconds)
{
    // Rounds up to whole frames, where GetWaveDataPositionOffset rounds down. Stereo 16-bit at
    // 11025 Hz averages 44100 bytes per second, so 7 ms is 308.7, rounded to 309, and 309 % 4 = 1
    // makes a buffer of 312.
    qint64 size = MulDiv(milliseconds, format.nAvgBytesPerSec, 1000);
    const qint64 align = format.nBlockAlign;
    if (align > 1 && size % align != 0)
        size += align - size % align;
    return size;
}

qint64 GetWaveDataPositionOffset(const TWaveFormatEx& format, qint64 milliseconds)
{
    qint64 offset = MulDiv(format.nAvgBytesPerSec, milliseconds, 1000);
    const qint64 align = format.nBlockAlign;
    // The same 7 ms gives 309 - 1 = 308 here, the start of a whole frame; an align of 0 or 1
    // leaves the rounded offset as it is.
    if (align >= 2)
        offset -= offset % align;
    return offset;
}

qint64 GetWaveAudioLength(const TWaveFormatEx& format, qint64 dataSize)
{
    // Milliseconds of audio in dataSize bytes: 176400 bytes at 176400 bytes per second give 1000.
    // A zero average rate gives 0 instead of MulDiv's -1.
    return format.nAvgBytesPerSec == 0 ? 0 : MulDiv(1000, dataSize, format.nAvgBytesPerSec);
}

qint64 GetWaveAudioBitRate(const TWaveFormatEx& format)
{
    // In kilobits per second from the format fields rather than nAvgBytesPerSec: 44100 * 2 * 16 /
    // 1000 = 1411.2, rounded to 1411.
    return MulDiv(qint64(format.nSamplesPerSec) * format.nChannels, format.wBitsPerSample, 1000);
}

int GetWaveAudioPeakLevel(const char* data, qint64 size, const TWaveFormatEx& format)
{
    if (!IsPcm8Or16(format))
        return -1;
    // The meter follows the upper half of the wave: real audio reaches both halves alike.
    if (format.wBitsPerSample == 8) {
        int largest = 0;
        for (qint64 i = 0; i < size; ++i)
            largest = std::max(largest, int(static_cast<quint8>(data[i])));
        // Eight-bit samples are unsigned around 128, so 255 gives 100 and anything at or below 128
        // gives 0.
        return largest >= 128 ? (largest - 128) * 100 / 127 : 0;
    }
    int largest = 0;
    // Negative 16-bit samples never raise largest above 0, and a trailing odd byte is skipped; a
    // peak of 16384 gives 50.
    for (qint64 i = 0; i + 1 < size; i += 2)
        largest = std::max(largest, int(Sample16(data + i)));
    return largest * 100 / 32767;
}

bool InvertWaveAudio(char* data, qint64 size, const TWaveFormatEx& format)
{
    if (!IsPcm8Or16(format) || format.nBlockAlign == 0)
        return false;
    const qint64 frame = format.nBlockAlign;
    // Only whole frames move: a trailing partial frame stays where it is, and fewer than two
    // frames leave the data unchanged.
    const qint64 frames = size / frame;
    std::vector<char> swap(static_cast<size_t>(frame));
    for (qint64 low = 0, high = frames - 1; low < high; ++low, --high) {
        char* first = data + low * frame;
        char* last = data + high * frame;
        std::memcpy(swap.data(), first, static_cast<size_t>(frame));
        std::memcpy(first, last, static_cast<size_t>(frame));
        std::memcpy(last, swap.data(), static_cast<size_t>(frame));
    }
    return true;
}

bool SilenceWaveAudio(char* data, qint64 size, const TWaveFormatEx& format)
{
    if (!IsPcm8Or16(format))
        return false;
    // The silent value is the midpoint, 128 for unsigned 8-bit and 0 for signed 16-bit. Every byte
    // up to size is set, a partial frame included.
    std::memset(data, format.wBitsPerSample == 8 ? 128 : 0, static_cast<size_t>(size));
    return true;
}

bool ChangeWaveAudioVolume(char* data, qint64 size, const TWaveFormatEx& format, int percent)
{
    if (!IsPcm8Or16(format))
        return false;
    if (format.wBitsPerSample == 8) {
        // Unsigned samples swing around 128.
        for (qint64 i = 0; i < size; ++i) {
            const qint64 v = int(static_cast<quint8>(data[i])) - 128;
            // percent is a change, not a level: 0 keeps the sample, -100 silences it and 100
            // doubles it, clamped to the byte range.
            data[i] = static_cast<char>(std::clamp<qint64>(128 + v + v * percent / 100, 0, 255));
        }
    } else {
        for (qint64 i = 0; i + 1 < size; i += 2) {
            const qint64 v = Sample16(data + i);
            // Example: 20000 with percent 100 gives 40000, clamped to 32767. The clamp is
            // symmetric, so -32768 is never written.
            PutSample16(data + i, static_cast<qint16>(std::clamp<qint64>(v + v * percent / 100, -32767, 32767)));
        }
    }
    return true;
}

bool ConvertWaveFormat(const TWaveFormatEx& sourceFormat, const QByteArray& source, QByteArray& target,
                       const TWaveFormatEx& targetFormat)
{
    // When the converter refuses the pair of formats, target is left as it was.
    if (!TPcmConverter::CanConvert(sourceFormat, targetFormat))
        return false;
    TPcmConverter converter(sourceFormat, targetFormat);
    target = converter.Convert(source, true);
    return true;
}

bool TWaveAudioHandle::Seek(qint64 position)
{
    // A refused or failed seek leaves the handle's position unchanged.
    if (position < 0 || !m_stream.seek(position))
        return false;
    m_position = position;
    return true;
}

qint64 TWaveAudioHandle::Read(char* data, qint64 size)
{
    // Seeks to the handle's own position first, since someone else may have moved the stream.
    if (!m_stream.seek(m_position))
        return -1;
    const qint64 count = m_stream.read(data, size);
    // An error (-1) or the end of data (0) leaves the position where it was.
    if (count > 0)
        m_position += count;
    return count;
}

qint64 TWaveAudioHandle::Write(const char* data, qint64 size)
{
    if (!m_stream.seek(m_position))
        return -1;
    // A write the system cut short is tried again for the rest: only a write that fails outright
    // leaves the system's reason (a full disk) on the stream.
    qint64 written = 0;
    while (written < size) {
        const qint64 count = m_stream.write(data + written, size - written);
        // A failure on the first try returns the stream's 0 or -1 unchanged. A failure after some
        // bytes returns the partial count, and the position advances by what was written.
        if (count <= 0) {
            if (written == 0)
                return count;
            break;
        }
        written += count;
    }
    m_position += written;
    return written;
}

HWaveAudio OpenStreamWaveAudio(QIODevice& stream)
{
    if (!stream.isOpen())
        return nullptr;
    auto handle = std::make_unique<TWaveAudioHandle>(stream);
    handle->Seek(0);
    return handle;
}

bool CreateWaveAudio(TWaveAudioHandle& handle, const TWaveFormatEx& format, TRiffChunk& riff, TRiffChunk& data)
{
    // Layout: a RIFF header, "WAVE", a "fmt " chunk holding the record, then the "data" header.
    // With an 18-byte record the fmt contents start at 20, the data header at 38 and its contents
    // at 46.
    if (!handle.Seek(0) || !BeginChunk(handle, "RIFF", riff) || handle.Write("WAVE", 4) != 4)
        return false;
    TRiffChunk fmt;
    const QByteArray record = format.Bytes();
    // The fmt size is written at once since the record's length is known; that write leaves the
    // position at the end of the size field.
    if (!BeginChunk(handle, "fmt ", fmt) || handle.Write(record.constData(), record.size()) != record.size()
        || !WriteDWordAt(handle, fmt.SizeOffset, static_cast<quint32>(record.size())))
        return false;
    // Chunks are padded to even length, so an odd record (odd cbSize) gets one zero byte after it,
    // not counted in the fmt size.
    if (record.size() % 2 != 0 && (!handle.Seek(fmt.DataOffset + record.size()) || handle.Write("", 1) != 1))
        return false;
    // Seeks past record and pad explicitly because WriteDWordAt left the position at the fmt size
    // field.
    return handle.Seek(fmt.DataOffset + record.size() + record.size() % 2) && BeginChunk(handle, "data", data);
}

HWaveAudio CreateStreamWaveAudio(QIODevice& stream, const TWaveFormatEx& format, TRiffChunk& riff, TRiffChunk& data)
{
    HWaveAudio handle = OpenStreamWaveAudio(stream);
    // The stream is cut to 0 first so no bytes of an older, longer image remain past the new one.
    if (!handle || !SetStreamSize(stream, 0) || !CreateWaveAudio(*handle, format, riff, data))
        return nullptr;
    return handle;
}

bool CloseWaveAudio(HWaveAudio handle, const TRiffChunk& riff, const TRiffChunk& data)
{
    if (!handle)
        return false;
    const qint64 end = handle->Position();
    const qint64 dataSize = end - data.DataOffset;
    bool written = true;
    qint64 riffEnd = end;
    // Example: with contents from 46 and the position at 147, the data size is 101, which is odd.
    // A pad byte goes to 147, so the RIFF ends at 148 with size 148 - 8 = 140, while the data size
    // stays 101.
    if (dataSize % 2 != 0) {
        written = handle->Write("", 1) == 1;
        ++riffEnd;
    }
    written = WriteChunkSizes(*handle, riff, data, end, riffEnd) && written;
    // Leaves the stream at the image's end; this seek's result is not part of the returned value.
    handle->Seek(riffEnd);
    return written;
}

bool DeclareWaveAudioSizes(TWaveAudioHandle& handle, const TRiffChunk& riff, const TRiffChunk& data)
{
    const qint64 end = handle.Position();
    // No pad byte is written here: writing may go on from end, so the sizes describe the image
    // exactly as far as it goes.
    const bool written = WriteChunkSizes(handle, riff, data, end, end);
    return handle.Seek(end) && written;
}

bool GetWaveAudioInfo(TWaveAudioHandle& handle, TWaveFormatEx& format, qint64& dataSize, qint64& dataOffset)
{
    QIODevice& stream = handle.Stream();
    // IsWavFile and FindWavChunks move the stream, so the handle's position is restored afterward,
    // whether the chunks were found or not.
    const qint64 kept = handle.Position();
    TWavChunks chunks;
    const bool found = IsWavFile(stream) && FindWavChunks(stream, chunks);
    handle.Seek(kept);
    if (!found)
        return false;
    format = TWaveFormatEx::FromBytes(chunks.Format);
    dataSize = chunks.DataSize;
    dataOffset = chunks.DataOffset;
    return true;
}

bool GetStreamWaveAudioInfo(QIODevice& stream, TWaveFormatEx& format, qint64& dataSize, qint64& dataOffset)
{
    // An empty stream returns false before any handle is made.
    if (stream.size() == 0)
        return false;
    HWaveAudio handle = OpenStreamWaveAudio(stream);
    return handle && GetWaveAudioInfo(*handle, format, dataSize, dataOffset);
}

bool SetStreamSize(QIODevice& stream, qint64 size)
{
    if (auto* file = qobject_cast<QFileDevice*>(&stream))
        return file->resize(size);
    if (auto* buffer = qobject_cast<QBuffer*>(&stream)) {
        // Growing fills the new bytes with zeros.
        buffer->buffer().resize(size, '\0');
        return true;
    }
    // Other streams cannot be cut: fine when they already end there.
    return stream.size() <= size;
}

QString MS2Str(qint64 milliseconds, TMS2StrFormat format)
{
    const QLocale locale;
    const QString time = QStringLiteral(":");
    const QString decimal = locale.decimalPoint();
    const qint64 totalSeconds = milliseconds / 1000;
    const qint64 totalMinutes = totalSeconds / 60;
    const qint64 hours = totalMinutes / 60;
    // Hundredths are truncated, not rounded: 3725430 ms gives 3725 seconds, 62 minutes, 1 hour and
    // 43 hundredths.
    const qint64 hundredths = (milliseconds / 10) % 100;
    const auto two = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    // The automatic formats pick the largest nonzero unit, so 3725430 ms under msAh becomes msHMSh
    // and reads "1:02:05.43" where the decimal point is a period.
    if (format == msAh)
        format = hours > 0 ? msHMSh : totalMinutes > 0 ? msMSh : msSh;
    else if (format == msA)
        format = hours > 0 ? msHMS : totalMinutes > 0 ? msMS : msS;
    switch (format) {
    case msHMSh: return QString::number(hours) + time + two(totalMinutes % 60) + time + two(totalSeconds % 60) + decimal + two(hundredths);
    case msHMS: return QString::number(hours) + time + two(totalMinutes % 60) + time + two(totalSeconds % 60);
    // Minutes are not wrapped here, so 62 minutes under msMSh read "62:05.43".
    case msMSh: return QString::number(totalMinutes) + time + two(totalSeconds % 60) + decimal + two(hundredths);
    case msMS: return QString::number(totalMinutes) + time + two(totalSeconds % 60);
    case msSh: return QString::number(totalSeconds) + decimal + two(hundredths);
    case msS: return QString::number(totalSeconds);
    // Any other value gives the raw milliseconds.
    default: return QString::number(milliseconds);
    }
}
