/*
 * Reads an ASF file's header object: it walks the objects inside it and picks out four kinds by
 * GUID. These are the file properties (maximum bit rate), the stream properties (channels, sample
 * rate, byte rate), the content description and the extended content descriptors. HeaderReader
 * does the sequential little-endian reads and stays failed after its first short read or bad seek,
 * so the walkers check Ok only where a result is used. Values land in a FileData. TWMAfile takes
 * them only when IsValid accepts the ranges, and then derives duration and bit rate.
 */
#include "mediainfo/WMAfile.h"

#include "mediainfo/StreamBytes.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int GuidSize = 16;
constexpr int ObjectHeaderSize = GuidSize + 8;
// The first inner object follows the 16-byte GUID, the 8-byte size, the 4-byte object count and
// two more bytes.
constexpr int HeaderObjectsAt = 30;
// Offset of the 32-bit maximum bit rate, counted from the start of the file properties object.
constexpr qint64 MaxBitrateAt = 100;
// From the start of the stream properties object; the 10 bytes read there are channels (2), sample
// rate (4) and byte rate (4).
constexpr qint64 StreamFormatAt = 80;
constexpr int StreamFormatSize = 10;
// Of a longer string only this many characters are read.
constexpr int StringCharLimit = 250;
// A string longer than 501 bytes has only 250 characters read; for example, 600 bytes reads 500
// and skips 100.
constexpr qint64 LongStringBytes = 501;
// The descriptor value type that marks a UTF-16 string.
constexpr quint16 StringValue = 0;
// Keeps offset arithmetic far from overflow; no real header comes near it.
constexpr quint64 LargestHeader = quint64(1) << 48;

// The GUIDs as the file stores them: the first three groups little-endian.
const QByteArray HeaderGuid = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
const QByteArray FilePropertiesGuid = QByteArray::fromHex("A1DCAB8C47A9CF118EE400C00C205365");
const QByteArray StreamPropertiesGuid = QByteArray::fromHex("9107DCB7B7A9CF118EE600C00C205365");
const QByteArray ContentDescriptionGuid = QByteArray::fromHex("3326B2758E66CF11A6D900AA0062CE6C");
const QByteArray ExtendedContentGuid = QByteArray::fromHex("40A4D0D207E3D21197F000A0C95EA850");

enum Field { TitleField, ArtistField, AlbumField, TrackField, YearField, GenreField, CommentField, FieldCount };

// The working record of one read.
struct FileData {
    quint32 MaxBitrate = 0;
    quint16 Channels = 0;
    quint32 SampleRate = 0;
    quint32 ByteRate = 0;
    QString Texts[FieldCount];

    bool IsValid() const
    {
        // A ByteRate of at most 40000 bytes/s is 320 kbit/s. Any value outside these ranges leaves
        // the file not valid.
        return MaxBitrate >= 1 && MaxBitrate <= 320000 && Channels >= 1 && Channels <= 2 && SampleRate >= 8000
            && SampleRate <= 96000 && ByteRate >= 1 && ByteRate <= 40000;
    }
};

struct DescriptorName {
    const char* name;
    Field field;
};
const DescriptorName DescriptorNames[] = {
    {"WM/TITLE", TitleField},   {"WM/AUTHOR", ArtistField}, {"WM/ALBUMTITLE", AlbumField},
    {"WM/TRACK", TrackField},   {"WM/YEAR", YearField},     {"WM/GENRE", GenreField},
    {"WM/DESCRIPTION", CommentField},
};

// Sequential reads that remember whether one failed.
class HeaderReader {
public:
    // Once m_ok is false, every later call does nothing, Bytes returns empty and Number returns 0.
    explicit HeaderReader(QIODevice& stream) : m_stream(stream) {}
    bool Ok() const { return m_ok; }

    bool Seek(qint64 position)
    {
        m_ok = m_ok && position >= 0 && m_stream.seek(position);
        return m_ok;
    }
    QByteArray Bytes(qint64 count)
    {
        QByteArray bytes = m_ok ? m_stream.read(count) : QByteArray();
        m_ok = m_ok && bytes.size() == count;
        return bytes;
    }
    template <typename T> T Number()
    {
        const QByteArray bytes = Bytes(sizeof(T));
        return m_ok ? qFromLittleEndian<T>(bytes.constData()) : T(0);
    }
    // Moves relative to the current position; this is also how strings and values that are not
    // used are stepped over.
    void Skip(qint64 count) { Seek(m_stream.pos() + count); }
    // A UTF-16 string of byteLength bytes, of which only the first characters of a long one
    // are read.
    QString String(qint64 byteLength)
    {
        const qint64 characters = byteLength > LongStringBytes ? StringCharLimit : byteLength / 2;
        const QByteArray bytes = Bytes(characters * 2);
        // The remainder is skipped so that the next read starts after the string; for example, an
        // odd length of 5 reads 2 characters and skips 1 byte.
        Skip(byteLength - characters * 2);
        if (!m_ok)
            return {};
        QString text(characters, Qt::Uninitialized);
        for (qint64 i = 0; i < characters; ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
        return text;
    }

private:
    QIODevice& m_stream;
    bool m_ok = true;
};

void ReadStreamFormat(HeaderReader& reader, qint64 objectStart, FileData& data)
{
    reader.Seek(objectStart + StreamFormatAt);
    const QByteArray format = reader.Bytes(StreamFormatSize);
    if (!reader.Ok())
        return;
    data.Channels = qFromLittleEndian<quint16>(format.constData());
    data.SampleRate = qFromLittleEndian<quint32>(format.constData() + 2);
    data.ByteRate = qFromLittleEndian<quint32>(format.constData() + 6);
}

// Title, author, copyright, description, rating; copyright and rating are dropped.
void ReadContentDescription(HeaderReader& reader, qint64 objectStart, FileData& data)
{
    // The five 16-bit lengths come first, and then the five strings in the same order.
    reader.Seek(objectStart + ObjectHeaderSize);
    quint16 lengths[5];
    for (quint16& length : lengths)
        length = reader.Number<quint16>();
    // A -1 marks a string that is still read, so the position moves past it, but is not kept.
    const int fields[5] = {TitleField, ArtistField, -1, CommentField, -1};
    for (int i = 0; i < 5 && reader.Ok(); ++i) {
        if (lengths[i] == 0)
            continue;
        const QString text = reader.String(lengths[i]);
        if (fields[i] >= 0)
            data.Texts[fields[i]] = text;
    }
}

int FieldOfDescriptor(const QString& name)
{
    const QString key = StreamBytes::TrimBlanks(name).toUpper();
    for (const DescriptorName& known : DescriptorNames) {
        if (key == QLatin1String(known.name))
            return known.field;
    }
    return -1;
}

// Only string values are taken; values of other types are skipped.
void ReadExtendedContent(HeaderReader& reader, qint64 objectStart, FileData& data)
{
    reader.Seek(objectStart + ObjectHeaderSize);
    const quint16 count = reader.Number<quint16>();
    for (int i = 0; i < count && reader.Ok(); ++i) {
        // Each descriptor is a name length, the name, the value type, the value length and the
        // value.
        const QString name = reader.String(reader.Number<quint16>());
        const quint16 type = reader.Number<quint16>();
        const quint16 valueLength = reader.Number<quint16>();
        if (type != StringValue) {
            reader.Skip(valueLength);
            continue;
        }
        const QString value = reader.String(valueLength);
        const int field = FieldOfDescriptor(name);
        // A later descriptor with the same name, or one read after the content description,
        // overwrites the earlier text.
        if (field >= 0 && reader.Ok())
            data.Texts[field] = value;
    }
}

void ReadObject(HeaderReader& reader, const QByteArray& guid, qint64 objectStart, FileData& data)
{
    if (guid == FilePropertiesGuid) {
        reader.Seek(objectStart + MaxBitrateAt);
        data.MaxBitrate = reader.Number<quint32>();
    } else if (guid == StreamPropertiesGuid) {
        ReadStreamFormat(reader, objectStart, data);
    } else if (guid == ContentDescriptionGuid) {
        ReadContentDescription(reader, objectStart, data);
    } else if (guid == ExtendedContentGuid) {
        ReadExtendedContent(reader, objectStart, data);
    }
}

// Walks the objects inside the header object; an object too small to hold its own header or
// reaching past the header ends the walk.
bool ReadHeaderObjects(QIODevice& stream, qint64 start, FileData& data)
{
    HeaderReader reader(stream);
    reader.Seek(start + GuidSize);
    // Clamped so that start + offset stays well inside qint64.
    const quint64 headerSize = qMin(reader.Number<quint64>(), LargestHeader);
    const quint32 objectCount = reader.Number<quint32>();
    quint64 offset = HeaderObjectsAt;
    // The loop condition keeps offset ≤ headerSize, so headerSize - offset below cannot wrap.
    for (quint32 i = 0; i < objectCount && reader.Ok() && offset <= headerSize; ++i) {
        reader.Seek(start + qint64(offset));
        const QByteArray guid = reader.Bytes(GuidSize);
        const quint64 size = reader.Number<quint64>();
        // A size under 24 would make the walk step back or stand still; a size past the header
        // would leave it.
        if (!reader.Ok() || size < ObjectHeaderSize || size > headerSize - offset)
            break;
        ReadObject(reader, guid, start + qint64(offset), data);
        offset += size;
    }
    // Stopping on a bad object size still counts as read; only a failed seek or read gives false.
    return reader.Ok();
}

} // namespace

void TWMAfile::ResetData() { *this = TWMAfile(); }

bool TWMAfile::ReadFromFile(const QString& path)
{
    ResetData();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ReadFromStream(file);
}

bool TWMAfile::ReadFromStream(QIODevice& stream)
{
    ResetData();
    const qint64 start = stream.pos();
    const qint64 fileSize = stream.size() - start;
    FileData data;
    const QByteArray guid = stream.read(GuidSize);
    if (guid.size() != GuidSize)
        return false;
    // A file that is not ASF counts as read but stays not valid.
    if (guid != HeaderGuid)
        return true;
    if (!ReadHeaderObjects(stream, start, data))
        return false;
    if (!data.IsValid())
        return true;
    m_valid = true;
    m_fileSize = fileSize;
    m_channels = data.Channels;
    m_sampleRate = int(data.SampleRate);
    // IsValid ensures MaxBitrate ≥ 1. For example, 4,000,000 bytes at 128000 bit/s gives 250
    // seconds.
    m_duration = double(fileSize) * 8 / data.MaxBitrate;
    // Bytes per second to kbit/s: 16000 gives 128.
    m_bitRate = int(data.ByteRate * 8 / 1000);
    m_title = StreamBytes::TrimBlanks(data.Texts[TitleField]);
    m_artist = StreamBytes::TrimBlanks(data.Texts[ArtistField]);
    m_album = StreamBytes::TrimBlanks(data.Texts[AlbumField]);
    // Any integer text is taken as it stands, and text that is not a number gives 0.
    m_track = StreamBytes::TrimBlanks(data.Texts[TrackField]).toInt();
    m_year = StreamBytes::TrimBlanks(data.Texts[YearField]);
    m_genre = StreamBytes::TrimBlanks(data.Texts[GenreField]);
    m_comment = StreamBytes::TrimBlanks(data.Texts[CommentField]);
    return true;
}
