#include "mediainfo/Id3v2.h"

#include "mediainfo/StreamBytes.h"
#include "vcl/core/FileReplacement.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace {

constexpr int FrameHeaderSize = 10;
// Of a longer frame only this much is read.
constexpr int FrameReadLimit = 250;
constexpr int LanguageSize = 3;
constexpr int CopyChunk = 64 * 1024;
constexpr quint8 FooterFlag = 0x10;
constexpr quint8 UnsynchronisationFlag = 0x80;
constexpr quint8 ExtendedHeaderFlag = 0x40;
constexpr int ExtendedHeaderSizeBytes = 4;
constexpr quint8 Latin1Encoding = 0;
constexpr quint8 Utf16Encoding = 1;
constexpr quint8 Utf16BigEndianEncoding = 2;
constexpr quint8 Utf8Encoding = 3;
constexpr qint64 LargestTagBody = (qint64(1) << 28) - 1;

enum FrameIndex { TitleFrame, ArtistFrame, AlbumFrame, TrackFrame, YearFrame, GenreFrame, CommentFrame };
const char* const FrameIds[TagInfo::FrameCount] = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM"};

int FrameIndexOf(const QByteArray& id)
{
    for (int i = 0; i < TagInfo::FrameCount; ++i) {
        if (id == FrameIds[i])
            return i;
    }
    return -1;
}

bool IsUtf16(quint8 encoding) { return encoding == Utf16Encoding || encoding == Utf16BigEndianEncoding; }

// Where the string that starts the bytes ends: its terminating zero (two zero bytes on a
// character boundary in UTF-16); the bytes' size when it has none.
qsizetype TerminatorAt(quint8 encoding, const QByteArray& bytes)
{
    if (!IsUtf16(encoding)) {
        const qsizetype zero = bytes.indexOf('\0');
        return zero < 0 ? bytes.size() : zero;
    }
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return i;
    }
    return bytes.size();
}

int TerminatorSize(quint8 encoding) { return IsUtf16(encoding) ? 2 : 1; }

// UTF-16 whose byte-order mark, when there is one, overrides the given order.
QString DecodeUtf16(QByteArray bytes, bool bigEndian)
{
    if (bytes.startsWith("\xFE\xFF")) {
        bigEndian = true;
        bytes.remove(0, 2);
    } else if (bytes.startsWith("\xFF\xFE")) {
        bigEndian = false;
        bytes.remove(0, 2);
    }
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char* unit = bytes.constData() + 2 * i;
        text[i] = QChar(bigEndian ? qFromBigEndian<quint16>(unit) : qFromLittleEndian<quint16>(unit));
    }
    return text;
}

// The first string of the bytes in the frame's encoding: 0 ISO-8859-1, 1 UTF-16 with its
// byte-order mark, 2 UTF-16 big-endian, 3 UTF-8; an unknown encoding is not read.
QString DecodeString(quint8 encoding, const QByteArray& bytes)
{
    const QByteArray string = bytes.left(TerminatorAt(encoding, bytes));
    switch (encoding) {
    case Latin1Encoding:
        return QString::fromLatin1(string);
    case Utf16Encoding:
        return DecodeUtf16(string, false);
    case Utf16BigEndianEncoding:
        return DecodeUtf16(string, true);
    case Utf8Encoding:
        return QString::fromUtf8(string);
    default:
        return {};
    }
}

QString TextFrame(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    return StreamBytes::TrimBlanks(DecodeString(quint8(data[0]), data.mid(1)));
}

// The comment's text comes after its language and its content description.
QString CommentText(const QByteArray& data)
{
    if (data.size() <= 1 + LanguageSize)
        return {};
    const quint8 encoding = quint8(data[0]);
    const QByteArray described = data.mid(1 + LanguageSize);
    const qsizetype end = TerminatorAt(encoding, described);
    if (end >= described.size())
        return {};
    return StreamBytes::TrimBlanks(DecodeString(encoding, described.mid(end + TerminatorSize(encoding))));
}

QString GenreName(const QString& text)
{
    return text.mid(text.lastIndexOf(u')') + 1);
}

bool FitsLatin1(const QString& text)
{
    for (const QChar character : text) {
        if (character.unicode() > 0xFF)
            return false;
    }
    return true;
}

QByteArray Utf16WithMark(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar character : text) {
        char unit[2];
        qToLittleEndian<quint16>(character.unicode(), unit);
        bytes.append(unit, 2);
    }
    return bytes;
}

quint8 EncodingFor(const QString& text) { return FitsLatin1(text) ? Latin1Encoding : Utf16Encoding; }

QByteArray EncodedString(quint8 encoding, const QString& text)
{
    return encoding == Latin1Encoding ? text.toLatin1() : Utf16WithMark(text);
}

// The encoding byte and the text, without a terminating zero.
QByteArray TextPayload(const QString& text)
{
    const quint8 encoding = EncodingFor(text);
    return char(encoding) + EncodedString(encoding, text);
}

// Language "eng" and an empty content description before the text.
QByteArray CommentPayload(const QString& text)
{
    const quint8 encoding = EncodingFor(text);
    const QByteArray emptyDescription = encoding == Latin1Encoding ? QByteArray(1, '\0') : QByteArray("\xFF\xFE\0\0", 4);
    return char(encoding) + QByteArray("eng") + emptyDescription + EncodedString(encoding, text);
}

QByteArray FrameBytes(int index, const QByteArray& payload)
{
    char size[4];
    qToBigEndian<quint32>(quint32(payload.size()), size);
    return QByteArray(FrameIds[index]) + QByteArray(size, 4) + QByteArray(2, '\0') + payload;
}

QByteArray SyncSafe(qint64 size)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((size >> (21 - 7 * i)) & 0x7F);
    return bytes;
}

// The bytes of a tag after its header, read forward only, with the unsynchronisation undone
// when the tag has it: the zero written after every 0xFF is dropped again.
class TagBody {
public:
    TagBody(QIODevice& stream, qint64 start, qint64 end, bool unsynchronised)
        : m_stream(stream), m_rawAt(start), m_rawEnd(end), m_unsynchronised(unsynchronised)
    {
    }

    // The next count bytes; fewer at the body's end or when the stream fails.
    QByteArray Take(qint64 count)
    {
        while (Available() < count && Fill()) {
        }
        const QByteArray taken = m_pending.mid(m_pendingAt, std::min(count, Available()));
        m_pendingAt += taken.size();
        return taken;
    }

    // Passes over count bytes; false when the body ends first.
    bool Skip(qint64 count)
    {
        const qint64 buffered = std::min(count, Available());
        m_pendingAt += buffered;
        count -= buffered;
        if (!m_unsynchronised) {
            // Sizes count the bytes as stored: nothing to read on the way.
            m_rawAt += count;
            return m_rawAt <= m_rawEnd;
        }
        while (count > 0 && Fill()) {
            const qint64 passed = std::min(count, Available());
            m_pendingAt += passed;
            count -= passed;
        }
        return count == 0;
    }

private:
    qint64 Available() const { return m_pending.size() - m_pendingAt; }

    // Adds the next piece of the body to the pending bytes; false when none is left.
    bool Fill()
    {
        const qint64 count = std::min<qint64>(CopyChunk, m_rawEnd - m_rawAt);
        if (count <= 0 || !m_stream.seek(m_rawAt))
            return false;
        const QByteArray raw = m_stream.read(count);
        if (raw.isEmpty())
            return false;
        m_rawAt += raw.size();
        m_pending.remove(0, m_pendingAt);
        m_pendingAt = 0;
        if (m_unsynchronised)
            AppendResynchronised(raw);
        else
            m_pending += raw;
        return true;
    }

    void AppendResynchronised(const QByteArray& raw)
    {
        for (const char byte : raw) {
            if (m_afterFF && byte == '\0') {
                m_afterFF = false;
                continue;
            }
            m_pending += byte;
            m_afterFF = quint8(byte) == 0xFF;
        }
    }

    QIODevice& m_stream;
    qint64 m_rawAt;
    qint64 m_rawEnd;
    bool m_unsynchronised;
    bool m_afterFF = false; // the last byte read, across pieces
    QByteArray m_pending;
    qint64 m_pendingAt = 0;
};

// Its size counts the bytes after the size itself.
bool SkipExtendedHeader(TagBody& body)
{
    const QByteArray size = body.Take(ExtendedHeaderSizeBytes);
    return size.size() == ExtendedHeaderSizeBytes && body.Skip(qFromBigEndian<quint32>(size.constData()));
}

bool CopyRest(QFile& source, TFileReplacement& target)
{
    QByteArray chunk(CopyChunk, Qt::Uninitialized);
    while (true) {
        const qint64 got = source.read(chunk.data(), CopyChunk);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!target.Write(QByteArrayView(chunk.constData(), got)))
            return false;
    }
}

} // namespace

namespace Id3v2 {

qint64 TagLength(const char* header)
{
    if (QByteArrayView(header, 3) != "ID3")
        return 0;
    const auto byte = [header](int i) { return qint64(quint8(header[i])); };
    const qint64 footer = byte(3) == 4 && (byte(5) & FooterFlag) ? HeaderSize : 0;
    return (byte(6) << 21) + (byte(7) << 14) + (byte(8) << 7) + byte(9) + HeaderSize + footer;
}

} // namespace Id3v2

void TID3v2::ResetData() { *this = TID3v2(); }

void TID3v2::SetTitle(const QString& value) { m_title = StreamBytes::TrimTrailingBlanks(value); }
void TID3v2::SetArtist(const QString& value) { m_artist = StreamBytes::TrimTrailingBlanks(value); }
void TID3v2::SetAlbum(const QString& value) { m_album = StreamBytes::TrimTrailingBlanks(value); }
void TID3v2::SetYear(const QString& value) { m_year = StreamBytes::TrimTrailingBlanks(value); }
void TID3v2::SetGenre(const QString& value) { m_genre = StreamBytes::TrimTrailingBlanks(value); }
void TID3v2::SetComment(const QString& value) { m_comment = StreamBytes::TrimTrailingBlanks(value); }

bool TID3v2::ReadFromFile(const QString& path)
{
    ResetData();
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && ReadFromStream(file);
}

bool TID3v2::ReadFromStream(QIODevice& stream)
{
    ResetData();
    const qint64 start = stream.pos();
    char header[Id3v2::HeaderSize];
    if (!StreamBytes::ReadAt(stream, start, header, Id3v2::HeaderSize))
        return false;
    TagInfo info;
    info.ID = QByteArray(header, 3);
    info.Version = quint8(header[3]);
    info.Revision = quint8(header[4]);
    info.Flags = quint8(header[5]);
    std::copy(header + 6, header + 10, info.Size.begin());
    info.FileSize = stream.size() - start;
    if (info.ID != "ID3")
        return true;
    m_exists = true;
    m_versionID = info.Version;
    const qint64 length = Id3v2::TagLength(header);
    m_size = length <= info.FileSize ? length : 0;
    if (m_versionID == 3 && m_size > 0) {
        ReadFrames(stream, start, info);
        TakeFrames(info);
    }
    return true;
}

void TID3v2::ReadFrames(QIODevice& stream, qint64 start, TagInfo& info) const
{
    // Every step moves forward, and no frame reaches past the tag's end.
    TagBody body(stream, start + Id3v2::HeaderSize, start + m_size, info.Flags & UnsynchronisationFlag);
    if ((info.Flags & ExtendedHeaderFlag) && !SkipExtendedHeader(body))
        return;
    while (true) {
        const QByteArray header = body.Take(FrameHeaderSize);
        if (header.size() < FrameHeaderSize || header[0] < 'A' || header[0] > 'Z')
            return;
        const qint64 frameSize = qFromBigEndian<quint32>(header.constData() + 4);
        const int index = FrameIndexOf(header.left(4));
        qint64 taken = 0;
        if (index >= 0) {
            info.Frame[index] = body.Take(std::min(frameSize, qint64(FrameReadLimit)));
            taken = info.Frame[index].size();
        }
        if (!body.Skip(frameSize - taken))
            return;
    }
}

void TID3v2::TakeFrames(const TagInfo& info)
{
    m_title = TextFrame(info.Frame[TitleFrame]);
    m_artist = TextFrame(info.Frame[ArtistFrame]);
    m_album = TextFrame(info.Frame[AlbumFrame]);
    m_track = quint8(StreamBytes::TrackNumber(TextFrame(info.Frame[TrackFrame])));
    m_year = TextFrame(info.Frame[YearFrame]);
    m_genre = GenreName(TextFrame(info.Frame[GenreFrame]));
    m_comment = CommentText(info.Frame[CommentFrame]);
}

QByteArray TID3v2::TagBytes() const
{
    const QString texts[] = {m_title, m_artist, m_album, m_track > 0 ? QString::number(m_track) : QString(),
                             m_year, m_genre};
    QByteArray frames;
    for (int i = 0; i < CommentFrame; ++i) {
        if (!texts[i].isEmpty())
            frames += FrameBytes(i, TextPayload(texts[i]));
    }
    if (!m_comment.isEmpty())
        frames += FrameBytes(CommentFrame, CommentPayload(m_comment));
    return QByteArray("ID3\x03\0\0", 6) + SyncSafe(frames.size()) + frames;
}

bool TID3v2::SaveToFile(const QString& path) const
{
    const QByteArray tag = TagBytes();
    if (tag.size() - Id3v2::HeaderSize > LargestTagBody)
        return false;
    return Rebuild(path, tag);
}

bool TID3v2::RemoveFromFile(const QString& path) const { return Rebuild(path, std::nullopt); }

bool TID3v2::Rebuild(const QString& path, const std::optional<QByteArray>& newTag)
{
    QFile source(path);
    char header[Id3v2::HeaderSize];
    if (!source.open(QIODevice::ReadOnly) || !StreamBytes::ReadAt(source, 0, header, Id3v2::HeaderSize))
        return false;
    const qint64 oldTag = Id3v2::TagLength(header);
    if (!newTag && QByteArrayView(header, 3) != "ID3")
        return false;
    // A tag larger than the file is no tag to skip: the whole file goes behind the new one.
    const qint64 audioStart = oldTag <= source.size() ? oldTag : 0;
    // A read-only file is made writable for good: the save refuses to replace one.
    const QFileDevice::Permissions writable = source.permissions() | QFileDevice::WriteOwner;
    if (!source.permissions().testFlag(QFileDevice::WriteUser) && !source.setPermissions(writable))
        return false;
    // The new file is written beside the original, with its permissions, and renamed over it
    // only when complete.
    if (!source.seek(audioStart))
        return false;
    TFileReplacement target(path);
    if (newTag && !target.Write(*newTag))
        return false;
    if (!CopyRest(source, target))
        return false;
    source.close();
    return target.Commit();
}
