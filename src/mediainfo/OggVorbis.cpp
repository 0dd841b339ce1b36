#include "mediainfo/OggVorbis.h"

#include "mediainfo/OggPackets.h"
#include "mediainfo/StreamBytes.h"

#include <QFile>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int IdentificationSize = 30;
// Where a first page of one segment carries its packet.
constexpr qint64 IdentificationOffset = 28;
constexpr int PacketTypeSize = 7;
// Of a longer comment item only this many bytes are kept.
constexpr int ItemLimit = 250;
// The largest page: header, 255 lacing values and 255 full segments.
constexpr qint64 LargestPage = 27 + 255 + 255 * 255;
constexpr int PageHeaderSize = 27;
constexpr qint64 NoGranule = -1;

enum Field { TitleField, ArtistField, AlbumField, TrackField, DateField, GenreField, CommentField, FieldCount };
const char* const FieldNames[FieldCount] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT"};

// The working record of one read: the vendor and the seven fields.
struct HeaderInfo {
    QString Vendor;
    QString Fields[FieldCount];
};

// UTF-8, cut back to a whole character when the item was cut short.
QString DecodeItem(QByteArray bytes, bool cut)
{
    if (cut) {
        qsizetype end = bytes.size();
        while (end > 0 && (quint8(bytes[end - 1]) & 0xC0) == 0x80)
            --end;
        if (end > 0 && quint8(bytes[end - 1]) >= 0xC0)
            bytes.truncate(end - 1);
    }
    return QString::fromUtf8(bytes);
}

// An item of at most ItemLimit bytes; false where the packet ends first.
bool ReadItem(OggPacketReader& packet, QString& item)
{
    char lengthBytes[4];
    if (packet.Read(lengthBytes, 4) != 4)
        return false;
    const quint32 length = qFromLittleEndian<quint32>(lengthBytes);
    char bytes[ItemLimit];
    const qint64 kept = qMin<qint64>(length, ItemLimit);
    if (packet.Read(bytes, kept) != kept)
        return false;
    item = DecodeItem(QByteArray(bytes, kept), length > ItemLimit);
    const qint64 rest = length - kept;
    return packet.Read(nullptr, rest) == rest;
}

void TakeItem(const QString& item, HeaderInfo& info)
{
    const qsizetype equals = item.indexOf(u'=');
    if (equals < 0) {
        info.Vendor = item;
        return;
    }
    const QString name = item.left(equals).toUpper();
    for (int i = 0; i < FieldCount; ++i) {
        if (name == QLatin1String(FieldNames[i]))
            info.Fields[i] = item.mid(equals + 1);
    }
}

void ReadComments(OggPacketReader& packet, HeaderInfo& info)
{
    char type[PacketTypeSize];
    if (packet.Read(type, PacketTypeSize) != PacketTypeSize || QByteArrayView(type, PacketTypeSize) != "\x03vorbis")
        return;
    QString item;
    if (!ReadItem(packet, item))
        return;
    info.Vendor = item;
    char countBytes[4];
    if (packet.Read(countBytes, 4) != 4)
        return;
    const quint32 count = qFromLittleEndian<quint32>(countBytes);
    for (quint32 i = 0; i < count && ReadItem(packet, item); ++i)
        TakeItem(item, info);
}

} // namespace

void TOggVorbis::ResetData() { *this = TOggVorbis(); }

double TOggVorbis::GetDuration() const
{
    if (m_samples > 0)
        return m_sampleRate > 0 ? double(m_samples) / m_sampleRate : 0;
    if (m_bitRateNominal > 0)
        return double(m_fileSize) / (m_bitRateNominal * 125.0);
    return 0;
}

qint64 TOggVorbis::GetBitRate() const
{
    const double duration = GetDuration();
    return duration > 0 ? std::llround(m_fileSize / duration / 125) : 0;
}

bool TOggVorbis::ReadFromFile(const QString& path)
{
    ResetData();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ReadFromStream(file);
}

bool TOggVorbis::ReadFromStream(QIODevice& stream)
{
    ResetData();
    const qint64 start = stream.pos();
    const qint64 fileSize = stream.size() - start;
    // The file counts as read when it is long enough to hold a first page's identification
    // packet, Ogg or not; whether it is one decides Valid.
    char firstPacket[IdentificationSize];
    if (!StreamBytes::ReadAt(stream, start + IdentificationOffset, firstPacket, IdentificationSize))
        return false;
    OggPacketReader packets(stream, start);
    QByteArray identification(IdentificationSize, '\0');
    if (packets.Read(identification.data(), IdentificationSize) != IdentificationSize
        || !identification.startsWith("\x01vorbis"))
        return true;
    TakeIdentification(identification, fileSize);
    HeaderInfo info;
    if (packets.NextPacket())
        ReadComments(packets, info);
    m_title = info.Fields[TitleField];
    m_artist = info.Fields[ArtistField];
    m_album = info.Fields[AlbumField];
    m_date = info.Fields[DateField];
    m_genre = info.Fields[GenreField];
    m_comment = info.Fields[CommentField];
    m_vendor = info.Vendor;
    m_track = StreamBytes::TrackNumber(info.Fields[TrackField]);
    ReadLastGranule(stream, start, fileSize);
    return true;
}

void TOggVorbis::TakeIdentification(const QByteArray& packet, qint64 fileSize)
{
    const char* bytes = packet.constData();
    const int channels = quint8(bytes[11]);
    const quint32 rate = qFromLittleEndian<quint32>(bytes + 12);
    const quint32 nominal = qFromLittleEndian<quint32>(bytes + 20) / 1000;
    m_valid = true;
    m_fileSize = fileSize;
    m_channelModeID = channels == 1 || channels == 2 ? channels : 0;
    m_sampleRate = rate >= 8000 && rate <= 192000 ? int(rate) : 0;
    m_bitRateNominal = nominal >= 16 && nominal <= 350 ? int(nominal) : 0;
}

// The last page that carries a granule position, searched back from the end over the length
// of the largest page.
void TOggVorbis::ReadLastGranule(QIODevice& stream, qint64 start, qint64 fileSize)
{
    const qint64 tailSize = qMin(fileSize, LargestPage);
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (!StreamBytes::ReadAt(stream, start + fileSize - tailSize, tail.data(), tailSize))
        return;
    for (qint64 at = tailSize - PageHeaderSize; at >= 0; --at) {
        const char* page = tail.constData() + at;
        if (QByteArrayView(page, 4) != "OggS" || page[4] != 0)
            continue;
        const qint64 granule = qFromLittleEndian<qint64>(page + 6);
        if (granule != NoGranule) {
            m_samples = granule;
            return;
        }
    }
}
