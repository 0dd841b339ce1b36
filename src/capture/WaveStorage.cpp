/*
 * A WAVE image kept on a QIODevice, always in one of three states: ready, writing or reading.
 * Writing runs BeginRewrite, Write, EndRewrite, and declares the sizes at the start and again
 * about every m_declareEvery bytes. Reading runs BeginRead, Read, EndRead and stays inside the
 * data chunk. Outside writing, UpdateWaveInfo reads the format, size and offset from the stream
 * lazily, only when m_infoDirty is set. The edits read all the samples, change them in memory and
 * write a fresh image through Rewrite. TWaveStreamConverter routes the read and write paths
 * through a TPcmConverter, while TWaveData and the storage components copy whole images.
 */
#include "capture/WaveStorage.h"

#include "vcl/core/Exception.h"
#include "vcl/core/FileReplacement.h"
#include "vcl/core/WriteAll.h"

#include <QFileDevice>
#include <cstring>

namespace {

[[noreturn]] void RaiseWriteError(const QIODevice& stream)
{
    // A file device raises EWriteError with its name; any other stream raises a generic Exception.
    if (const auto* file = qobject_cast<const QFileDevice*>(&stream))
        throw EWriteError(file->fileName(), file->errorString());
    throw Exception(QStringLiteral("Stream write error. %1").arg(stream.errorString()));
}

// All of bytes at the stream's position, through a file's own buffer onto the disk; raises when
// the stream does not take them.
void WriteWhole(QIODevice& stream, const QByteArray& bytes)
{
    auto* file = qobject_cast<QFileDevice*>(&stream);
    // A file gets WriteAll; any other stream gets a single write call, and if that call is short
    // the error below is raised.
    const qint64 written = file ? WriteAll(*file, bytes.constData(), bytes.size()) : stream.write(bytes);
    // A failed flush of the file's buffer counts as a write error, even when write accepted every
    // byte.
    if (written != bytes.size() || (file && !file->flush()))
        RaiseWriteError(stream);
}

} // namespace

TWaveStreamAdapter::TWaveStreamAdapter(QIODevice* stream, TStreamOwnership ownership)
    : m_stream(stream), m_ownership(ownership)
{
}

TWaveStreamAdapter::~TWaveStreamAdapter()
{
    // Members of derived adapters are gone here: end with the base's own steps.
    if (m_state == wssWriting)
        TWaveStreamAdapter::EndRewrite();
    // The handle goes before the stream it works on can be deleted.
    m_handle.reset();
    if (m_ownership == soOwned)
        delete m_stream;
}

bool TWaveStreamAdapter::BeginRewrite(const TWaveFormatEx& format)
{
    // Only from ready: a second BeginRewrite while writing fails, and so does a call while
    // reading.
    if (m_state != wssReady)
        return false;
    m_handle = CreateStreamWaveAudio(*m_stream, format, m_riffChunk, m_dataChunk);
    // From the start the image declares what it holds: no samples yet.
    if (!m_handle || !DeclareWaveAudioSizes(*m_handle, m_riffChunk, m_dataChunk)) {
        m_handle.reset();
        return false;
    }
    m_state = wssWriting;
    // qMax keeps both at least 1, so the modulo in Write never divides by zero. Example: 16-bit
    // stereo at 44100 Hz gives a frame of 4 and declares the sizes about every 176400 bytes.
    m_writeAlign = qMax<qint64>(1, format.nBlockAlign);
    m_declareEvery = qMax<qint64>(1, format.nAvgBytesPerSec);
    m_declaredSize = 0;
    // The position just past the header, so Position() counts from the first sample while writing.
    m_dataOffset = m_handle->Position();
    DoChanging();
    return true;
}

bool TWaveStreamAdapter::BeginRewritePCM(TPCMFormat format)
{
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    return BeginRewrite(record);
}

qint64 TWaveStreamAdapter::Write(const char* data, qint64 size)
{
    if (m_state != wssWriting)
        return -1;
    const qint64 before = DataWritten();
    // A negative result from the handle counts as nothing written.
    const qint64 written = qMax<qint64>(0, m_handle->Write(data, size));
    if (written == size) {
        DeclareSizesWhenDue();
        return written;
    }
    // Taken before the seek below, which clears it.
    m_writeError = m_stream->errorString();
    // What a short write left of a frame is taken back, so the image holds whole frames; and an
    // odd byte of 8-bit mono, whose pad byte the full disk may not take either.
    const qint64 unit = m_writeAlign % 2 == 0 ? m_writeAlign : 2 * m_writeAlign;
    // Example: before 1000, written 7, unit 4: 1007 - 3 = 1004 kept, the stream is sought back to
    // the data offset plus 1004, and 4 is returned.
    const qint64 kept = (before + written) - (before + written) % unit;
    // DataWritten follows the handle's position, so this seek also sets the size that the next
    // declaration or EndRewrite writes.
    m_handle->Seek(m_dataChunk.DataOffset + kept);
    // Never negative, even when kept falls below the bytes that were already there.
    return qMax<qint64>(0, kept - before);
}

void TWaveStreamAdapter::DeclareSizesWhenDue()
{
    const qint64 dataSize = DataWritten();
    // Example: with a declaration interval of 176400, the sizes are written only once the data has
    // grown by that much since the last declaration.
    if (dataSize - m_declaredSize < m_declareEvery)
        return;
    // The samples reach the file before the sizes that count them.
    auto* file = qobject_cast<QFileDevice*>(m_stream);
    if (file)
        file->flush();
    // m_declaredSize moves only when the sizes were written, so a failed declaration is tried
    // again on the next write.
    if (DeclareWaveAudioSizes(*m_handle, m_riffChunk, m_dataChunk))
        m_declaredSize = dataSize;
    if (file)
        file->flush();
}

qint64 TWaveStreamAdapter::DataWritten() const
{
    return m_state == wssWriting ? m_handle->Position() - m_dataChunk.DataOffset : 0;
}

bool TWaveStreamAdapter::EndRewrite()
{
    if (m_state != wssWriting)
        return false;
    const qint64 dataSize = DataWritten();
    // The handle is moved into CloseWaveAudio, so m_handle is empty afterwards whatever the
    // result.
    const bool closed = CloseWaveAudio(std::move(m_handle), m_riffChunk, m_dataChunk);
    m_state = wssReady;
    m_infoDirty = true;
    // The state is already ready, so UpdateWaveInfo reads the finished header now instead of
    // returning the cached value.
    UpdateWaveInfo();
    // The image ends where the writing ended, whatever an older image left behind.
    const bool cut = SetStreamSize(*m_stream, m_dataChunk.DataOffset + dataSize + dataSize % 2);
    return closed && cut;
}

bool TWaveStreamAdapter::BeginRead()
{
    // Valid() runs UpdateWaveInfo first, so m_dataOffset is the offset just read from the stream.
    if (!Valid() || m_state != wssReady)
        return false;
    m_handle = OpenStreamWaveAudio(*m_stream);
    if (!m_handle || !m_handle->Seek(m_dataOffset)) {
        m_handle.reset();
        return false;
    }
    m_state = wssReading;
    return true;
}

qint64 TWaveStreamAdapter::Read(char* buffer, qint64 size)
{
    if (m_state != wssReading)
        return -1;
    // Example: offset 44, size 1000, handle at 1000: 44 bytes are left, so a request for 100 bytes
    // returns at most 44.
    const qint64 left = m_dataOffset + m_dataSize - m_handle->Position();
    return m_handle->Read(buffer, qBound<qint64>(0, size, left));
}

bool TWaveStreamAdapter::EndRead()
{
    if (m_state != wssReading)
        return false;
    m_handle.reset();
    m_state = wssReady;
    return true;
}

qint64 TWaveStreamAdapter::Position() const
{
    return m_state == wssReady ? -1 : m_handle->Position() - m_dataOffset;
}

void TWaveStreamAdapter::SetPosition(qint64 position)
{
    // Ignored when ready; the position is not checked against the data size.
    if (m_state != wssReady)
        m_handle->Seek(m_dataOffset + position);
}

bool TWaveStreamAdapter::UpdateWaveInfo()
{
    // While writing, or when nothing has changed, the cached m_valid is returned without touching
    // the stream.
    if (!m_infoDirty || m_state == wssWriting)
        return m_valid;
    m_infoDirty = false;
    TWaveFormatEx format;
    qint64 size = 0;
    qint64 offset = 0;
    m_valid = GetStreamWaveAudioInfo(*m_stream, format, size, offset);
    // On failure the format is cleared and the sizes are zeroed, and each getter below falls back
    // to its empty value.
    m_waveFormat = m_valid ? std::optional(format) : std::nullopt;
    m_dataSize = m_valid ? size : 0;
    m_dataOffset = m_valid ? offset : 0;
    DoChange();
    return m_valid;
}

std::optional<TWaveFormatEx> TWaveStreamAdapter::GetWaveFormat()
{
    // m_valid true means m_waveFormat holds a value, so each getter dereferences it only after
    // UpdateWaveInfo succeeds.
    return UpdateWaveInfo() ? m_waveFormat : std::nullopt;
}

TPCMFormat TWaveStreamAdapter::GetPCMFormat()
{
    return UpdateWaveInfo() ? GetPCMAudioFormat(*m_waveFormat) : nonePCM;
}

qint64 TWaveStreamAdapter::DataSize()
{
    return UpdateWaveInfo() ? m_dataSize : 0;
}

qint64 TWaveStreamAdapter::DataOffset()
{
    return UpdateWaveInfo() ? m_dataOffset : 0;
}

qint64 TWaveStreamAdapter::Length()
{
    return UpdateWaveInfo() ? GetWaveAudioLength(*m_waveFormat, m_dataSize) : 0;
}

qint64 TWaveStreamAdapter::BitRate()
{
    return UpdateWaveInfo() ? GetWaveAudioBitRate(*m_waveFormat) : 0;
}

QString TWaveStreamAdapter::AudioFormat()
{
    return UpdateWaveInfo() ? GetWaveAudioFormat(*m_waveFormat) : QString();
}

int TWaveStreamAdapter::PeakLevel()
{
    if (!UpdateWaveInfo())
        return -1;
    // The samples are read into memory whole on every call.
    const QByteArray data = ReadData();
    return GetWaveAudioPeakLevel(data.constData(), data.size(), *m_waveFormat);
}

qint64 TWaveStreamAdapter::MSecToByte(qint64 milliseconds)
{
    return UpdateWaveInfo() ? GetWaveDataPositionOffset(*m_waveFormat, milliseconds) : 0;
}

void TWaveStreamAdapter::DoChanging()
{
    // Only the first change since the info was last read clears m_valid and fires OnChanging;
    // later calls return here until UpdateWaveInfo clears the flag again.
    if (m_infoDirty)
        return;
    m_valid = false;
    m_infoDirty = true;
    if (OnChanging)
        OnChanging(this);
}

void TWaveStreamAdapter::DoChange()
{
    if (OnChange)
        OnChange(this);
}

bool TWaveStreamAdapter::LockData(char*& data, bool copy)
{
    if (!UpdateWaveInfo() || m_dataSize == 0)
        return false;
    auto* memory = qobject_cast<QBuffer*>(m_stream);
    // A direct pointer is given only when copy is false, the stream is a QBuffer and its buffer
    // holds the whole chunk; changes made through it go straight into that buffer.
    if (!copy && memory && memory->buffer().size() >= m_dataOffset + m_dataSize) {
        data = memory->buffer().data() + m_dataOffset;
        return true;
    }
    const QByteArray bytes = ReadData();
    if (bytes.size() != m_dataSize)
        return false;
    // The copy lives in m_lockedCopy until UnlockData; a second LockData replaces the first copy.
    m_lockedCopy = std::make_unique<char[]>(static_cast<size_t>(m_dataSize));
    std::memcpy(m_lockedCopy.get(), bytes.constData(), static_cast<size_t>(m_dataSize));
    data = m_lockedCopy.get();
    return true;
}

bool TWaveStreamAdapter::UnlockData(char* data, bool writeBack)
{
    if (!data)
        return false;
    // A pointer that is not the locked copy is the in-place memory pointer, so its changes are
    // already in the buffer and there is nothing to do.
    if (data != m_lockedCopy.get())
        return true;
    bool written = true;
    if (writeBack)
        written = m_stream->seek(m_dataOffset) && m_stream->write(data, m_dataSize) == m_dataSize;
    // The copy is freed whether or not it was written back.
    m_lockedCopy.reset();
    return written;
}

QByteArray TWaveStreamAdapter::ReadData()
{
    if (!UpdateWaveInfo() || m_dataSize == 0 || !m_stream->seek(m_dataOffset))
        return QByteArray();
    QByteArray data = m_stream->read(m_dataSize);
    // A short read gives an empty array, never part of the samples.
    return data.size() == m_dataSize ? data : QByteArray();
}

void TWaveStreamAdapter::LoadFromStream(QIODevice& source)
{
    DoChanging();
    m_handle.reset();
    // The source is read whole before this stream is touched.
    const QByteArray bytes = source.readAll();
    // Whatever a failed write left, the next question reads the stream again.
    m_state = wssReady;
    m_infoDirty = true;
    if (!m_stream->seek(0))
        RaiseWriteError(*m_stream);
    WriteWhole(*m_stream, bytes);
    // The stream is cut to the new length, so no tail of a longer old image remains.
    SetStreamSize(*m_stream, bytes.size());
    UpdateWaveInfo();
}

QByteArray TWaveStreamAdapter::WholeStream()
{
    return m_stream->seek(0) ? m_stream->readAll() : QByteArray();
}

void TWaveStreamAdapter::SaveToStream(QIODevice& target)
{
    // The image is written at the target's current position, not from its start.
    WriteWhole(target, WholeStream());
}

void TWaveStreamAdapter::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(fileName);
    LoadFromStream(file);
}

void TWaveStreamAdapter::SaveToFile(const QString& fileName)
{
    // The file keeps what it held until the whole image is on the disk.
    TFileReplacement target(fileName);
    if (!target.IsGood())
        throw EFCreateError(fileName, target.ErrorString());
    if (!target.Write(WholeStream()) || !target.Commit())
        throw EWriteError(fileName, target.ErrorString());
}

void TWaveStreamAdapter::Assign(TWaveStreamAdapter& source)
{
    // When the source cannot seek to its start, nothing is copied and no error is raised.
    if (source.m_stream->seek(0))
        LoadFromStream(*source.m_stream);
}

void TWaveStreamAdapter::Clear()
{
    DoChanging();
    m_handle.reset();
    // The stream is emptied; with the info marked dirty, the next question finds no valid image.
    SetStreamSize(*m_stream, 0);
    m_state = wssReady;
    m_infoDirty = true;
    DoChange();
}

bool TWaveStreamAdapter::SameWaveFormat(const std::optional<TWaveFormatEx>& format)
{
    // Formats are compared byte for byte; the result is false when either side has no valid
    // format.
    return UpdateWaveInfo() && format && format->Bytes() == m_waveFormat->Bytes();
}

bool TWaveStreamAdapter::Equals(TWaveStreamAdapter& other)
{
    // Format and size are checked before the samples of both sides are read whole and compared.
    return SameFormat(other) && DataSize() == other.DataSize() && ReadData() == other.ReadData();
}

void TWaveStreamAdapter::Crop()
{
    // Drops every byte after the data chunk; does nothing while writing or when the image is
    // invalid.
    if (m_state != wssWriting && UpdateWaveInfo())
        SetStreamSize(*m_stream, m_dataOffset + m_dataSize);
}

bool TWaveStreamAdapter::Invert()
{
    char* data = nullptr;
    if (!LockData(data, false))
        return false;
    const bool inverted = InvertWaveAudio(data, m_dataSize, *m_waveFormat);
    // The result is written back only when InvertWaveAudio succeeded, and true needs both steps to
    // succeed.
    return UnlockData(data, inverted) && inverted;
}

bool TWaveStreamAdapter::ChangeVolume(int percent)
{
    char* data = nullptr;
    if (!LockData(data, false))
        return false;
    const bool changed = ChangeWaveAudioVolume(data, m_dataSize, *m_waveFormat, percent);
    return UnlockData(data, changed) && changed;
}

bool TWaveStreamAdapter::ConvertTo(const TWaveFormatEx& format)
{
    // Same format: true without touching the stream.
    if (SameWaveFormat(format))
        return true;
    if (!UpdateWaveInfo())
        return false;
    QByteArray converted;
    // An unreadable image gives ReadData an empty array, which is converted and rewritten as it
    // is.
    return ConvertWaveFormat(*m_waveFormat, ReadData(), converted, format) && Rewrite(format, converted);
}

bool TWaveStreamAdapter::ConvertToPCM(TPCMFormat format)
{
    if (format == nonePCM)
        return false;
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    return ConvertTo(record);
}

qint64 TWaveStreamAdapter::CappedOffset(qint64 position)
{
    // Milliseconds to a byte offset, capped at the data size, so a position past the end appends.
    return qMin(MSecToByte(position), m_dataSize);
}

bool TWaveStreamAdapter::Delete(qint64 position, qint64 length)
{
    // Positions at or past Length() are refused; the end is capped at the data size, so an
    // overlong length deletes only up to the end.
    if (!UpdateWaveInfo() || length <= 0 || position >= Length())
        return false;
    const qint64 start = CappedOffset(position);
    const qint64 end = qMin(start + MSecToByte(length), m_dataSize);
    QByteArray data = ReadData();
    data.remove(start, end - start);
    return Rewrite(*m_waveFormat, data);
}

bool TWaveStreamAdapter::Insert(qint64 position, TWaveStreamAdapter& other)
{
    if (!SameFormat(other))
        return false;
    QByteArray data = ReadData();
    data.insert(CappedOffset(position), other.ReadData());
    return Rewrite(*m_waveFormat, data);
}

bool TWaveStreamAdapter::InsertSilence(qint64 position, qint64 length)
{
    if (!UpdateWaveInfo() || length <= 0)
        return false;
    QByteArray silence(MSecToByte(length), '\0');
    // SilenceWaveAudio fills in each format's silent value; zero bytes are not silence in every
    // format, 8-bit PCM among them.
    if (!SilenceWaveAudio(silence.data(), silence.size(), *m_waveFormat))
        return false;
    QByteArray data = ReadData();
    data.insert(CappedOffset(position), silence);
    return Rewrite(*m_waveFormat, data);
}

bool TWaveStreamAdapter::Rewrite(const TWaveFormatEx& format, const QByteArray& data)
{
    // A copy, because format can refer to m_waveFormat, which EndRewrite reassigns when it
    // re-reads the info.
    const TWaveFormatEx kept = format;
    // The base's steps are called explicitly, so in TWaveStreamConverter the edits write the
    // samples as they are, without buffer-format conversion.
    if (!TWaveStreamAdapter::BeginRewrite(kept))
        return false;
    const bool written = TWaveStreamAdapter::Write(data.constData(), data.size()) == data.size();
    return TWaveStreamAdapter::EndRewrite() && written;
}

TWaveStreamConverter::~TWaveStreamConverter()
{
    // Its own EndRewrite runs here, while the converter still exists, so the converter's remaining
    // bytes are written before the base destructor runs.
    if (State() == wssWriting)
        TWaveStreamConverter::EndRewrite();
}

void TWaveStreamConverter::SetBufferFormatPCM(TPCMFormat format)
{
    if (format == nonePCM) {
        SetBufferFormat(std::nullopt);
        return;
    }
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    SetBufferFormat(record);
}

bool TWaveStreamConverter::CanRewrite(const TWaveFormatEx& fileFormat)
{
    // With no buffer format, any file format is written as it is.
    return !m_bufferFormat || TPcmConverter::CanConvert(*m_bufferFormat, fileFormat);
}

bool TWaveStreamConverter::CanRewritePCM(TPCMFormat format)
{
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    return format != nonePCM && CanRewrite(record);
}

bool TWaveStreamConverter::CanRead()
{
    const std::optional<TWaveFormatEx> fileFormat = GetWaveFormat();
    return fileFormat && (!m_bufferFormat || TPcmConverter::CanConvert(*fileFormat, *m_bufferFormat));
}

bool TWaveStreamConverter::BeginRewrite(const TWaveFormatEx& fileFormat)
{
    if (State() != wssReady || !CanRewrite(fileFormat))
        return false;
    // A converter from the buffer format to the file format is made only when a buffer format is
    // set.
    if (m_bufferFormat)
        m_converter = std::make_unique<TPcmConverter>(*m_bufferFormat, fileFormat);
    if (TWaveStreamAdapter::BeginRewrite(fileFormat))
        return true;
    // Reset drops the converter when the base refuses to begin.
    Reset();
    return false;
}

qint64 TWaveStreamConverter::Write(const char* data, qint64 size)
{
    if (!m_converter)
        return TWaveStreamAdapter::Write(data, size);
    if (State() != wssWriting)
        return -1;
    const QByteArray converted = m_converter->Convert(QByteArray(data, size), false);
    // On success the caller's size is returned, not the converted count; a short write of the
    // converted bytes gives -1 instead of a partial count.
    return TWaveStreamAdapter::Write(converted.constData(), converted.size()) == converted.size() ? size : -1;
}

bool TWaveStreamConverter::EndRewrite()
{
    bool written = true;
    if (m_converter && State() == wssWriting) {
        // The final Convert call returns whatever bytes the converter still holds.
        const QByteArray rest = m_converter->Convert(QByteArray(), true);
        written = TWaveStreamAdapter::Write(rest.constData(), rest.size()) == rest.size();
    }
    // The converter is dropped before the base writes the sizes and cuts the stream.
    Reset();
    return TWaveStreamAdapter::EndRewrite() && written;
}

bool TWaveStreamConverter::BeginRead()
{
    if (!CanRead())
        return false;
    if (m_bufferFormat)
        m_converter = std::make_unique<TPcmConverter>(*GetWaveFormat(), *m_bufferFormat);
    if (TWaveStreamAdapter::BeginRead())
        return true;
    Reset();
    return false;
}

qint64 TWaveStreamConverter::Read(char* buffer, qint64 size)
{
    if (!m_converter)
        return TWaveStreamAdapter::Read(buffer, size);
    if (State() != wssReading)
        return -1;
    // Each pass reads at least max(size, 4096) source bytes and converts them, until enough
    // converted bytes are waiting or the source is ended.
    while (m_converted.size() < size && !m_sourceEnded) {
        QByteArray source(qMax<qint64>(size, 4096), '\0');
        const qint64 got = TWaveStreamAdapter::Read(source.data(), source.size());
        // A read of 0 or less ends the source; that same Convert call passes true to get out the
        // remaining bytes.
        m_sourceEnded = got <= 0;
        m_converted += m_converter->Convert(source.left(qMax<qint64>(got, 0)), m_sourceEnded);
    }
    const qint64 count = qMin<qint64>(size, m_converted.size());
    std::memcpy(buffer, m_converted.constData(), static_cast<size_t>(count));
    m_converted.remove(0, count);
    // Fewer than size only at the end of the samples, and 0 once everything has been handed out.
    return count;
}

bool TWaveStreamConverter::EndRead()
{
    Reset();
    return TWaveStreamAdapter::EndRead();
}

void TWaveStreamConverter::Reset()
{
    m_converter.reset();
    m_converted.clear();
    m_sourceEnded = false;
}

namespace {

QIODevice* OpenedMemory()
{
    auto* memory = new QBuffer;
    // Opened for read and write, so one adapter can both write and read the same image.
    memory->open(QIODevice::ReadWrite);
    return memory;
}

QIODevice* OpenedFile(const QString& fileName, QIODevice::OpenMode mode)
{
    // The unique_ptr frees the QFile when open fails and the error is raised.
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(mode))
        throw EFOpenError(fileName);
    return file.release();
}

} // namespace

TWave::TWave() : TWaveStreamAdapter(OpenedMemory(), soOwned) {}

TWaveFile::TWaveFile(const QString& fileName, QIODevice::OpenMode mode)
    : TWaveStreamAdapter(OpenedFile(fileName, mode), soOwned)
{
}

TWaveConverter::TWaveConverter() : TWaveStreamConverter(OpenedMemory(), soOwned) {}

TWaveFileConverter::TWaveFileConverter(const QString& fileName, QIODevice::OpenMode mode)
    : TWaveStreamConverter(OpenedFile(fileName, mode), soOwned)
{
}

void TWaveData::SetWave(TWaveStreamAdapter* wave)
{
    // The whole content is copied through Assign; a null wave clears instead.
    if (wave)
        m_wave->Assign(*wave);
    else
        m_wave->Clear();
}

QByteArray TWaveData::Data() const
{
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    m_wave->SaveToStream(target);
    return target.data();
}

void TWaveData::SetData(const QByteArray& data)
{
    QBuffer source;
    source.setData(data);
    source.open(QIODevice::ReadOnly);
    m_wave->LoadFromStream(source);
}

void TWaveStorage::Assign(TObject* source)
{
    if (auto* storage = dynamic_cast<TWaveStorage*>(source))
        SetWave(storage->Wave());
    else if (auto* item = dynamic_cast<TWaveItem*>(source))
        SetWave(item->Wave());
    else
        throw Exception(QStringLiteral("Cannot assign to a TWaveStorage"));
}

QIODevice* TWaveStorage::GetWaveStream(int index)
{
    // A single wave is held, so every index gives the same stream.
    Q_UNUSED(index);
    return Wave()->Stream();
}

bool TWaveStorage::Equals(TCustomWaveStorage* storage)
{
    auto* other = dynamic_cast<TWaveStorage*>(storage);
    // Only another TWaveStorage can be equal.
    return other && Wave()->Equals(*other->Wave());
}

void TWaveItem::Assign(TObject* source)
{
    if (auto* item = dynamic_cast<TWaveItem*>(source)) {
        SetWave(item->Wave());
        // Name and Tag are copied only from another item; from a storage, only the wave is copied.
        Name = item->Name;
        Tag = item->Tag;
    } else if (auto* storage = dynamic_cast<TWaveStorage*>(source)) {
        SetWave(storage->Wave());
    } else {
        throw Exception(QStringLiteral("Cannot assign to a TWaveItem"));
    }
}

QString TWaveItem::GetDisplayName() const
{
    TWave& wave = *Wave();
    QString description;
    // Empty is checked first, so a zero-length stream shows as Empty and not as Invalid Content.
    if (wave.Empty())
        description = QStringLiteral("Empty");
    else if (!wave.Valid())
        description = QStringLiteral("Invalid Content");
    else
        description = QStringLiteral("%1, %2 kbps, %3 sec.")
                          .arg(wave.AudioFormat())
                          .arg(wave.BitRate())
                          .arg(MS2Str(wave.Length(), msAh));
    return QStringLiteral("%1 (%2)").arg(Name, description);
}

TWaveItem* TWaveItems::Add()
{
    m_items.push_back(std::make_unique<TWaveItem>());
    return m_items.back().get();
}

void TWaveItems::Assign(const TWaveItems& source)
{
    // Self-assignment returns here, because clear would otherwise destroy the source's items
    // before they were copied.
    if (&source == this)
        return;
    m_items.clear();
    for (const auto& item : source.m_items)
        Add()->Assign(item.get());
}

QIODevice* TWaveCollection::GetWaveStream(int index)
{
    // Items uses at(), so an index out of range throws std::out_of_range.
    return m_waves.Items(index)->Wave()->Stream();
}

bool TWaveCollection::Equals(TCustomWaveStorage* storage)
{
    auto* other = dynamic_cast<TWaveCollection*>(storage);
    // The counts must match; the waves are then compared pairwise, in order.
    if (!other || other->m_waves.Count() != m_waves.Count())
        return false;
    for (int i = 0; i < m_waves.Count(); ++i)
        if (!m_waves.Items(i)->Wave()->Equals(*other->m_waves.Items(i)->Wave()))
            return false;
    return true;
}

int TWaveCollection::ExportWaveNames(TStrings& names) const
{
    for (int i = 0; i < m_waves.Count(); ++i)
        names.Add(m_waves.Items(i)->Name);
    return m_waves.Count();
}

int TWaveCollection::IndexOfName(const QString& name) const
{
    for (int i = 0; i < m_waves.Count(); ++i)
        if (m_waves.Items(i)->Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
