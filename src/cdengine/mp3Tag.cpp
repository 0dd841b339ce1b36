/*
 * Holds the fields of an ID3v1 or ID3v1.1 tag, reads them from the last 128 bytes of a file and
 * writes them back there. Setters cut each text to its field's width in characters and set
 * m_tagModified only on a real change. Save packs the fields into a 128-byte block and clears the
 * flag. The track number decides the layout: 0 makes a plain v1 tag with a 30-byte comment, and
 * any other value makes a v1.1 tag whose comment gives its last two bytes to a zero byte and the
 * track.
 */
#include "cdengine/mp3Tag.h"

#include "cdengine/Id3v1Block.h"
#include "vcl/core/Exception.h"
#include "vcl/core/WriteAll.h"

#include <QFile>
#include <cstring>

namespace {

constexpr int TextWidth = 30;
constexpr int YearWidth = 4;
constexpr int V11CommentWidth = 28;
// "TAG", three 30-byte fields and the 4-byte year put the comment at byte 97; its 29th byte, 97 +
// 28 = 125, is the v1.1 zero marker, and the byte after it holds the track.
constexpr int ZeroByteOffset = 125;
constexpr int TrackOffset = 126;
constexpr int GenreOffset = 127;

// Counted in characters, so a character outside the basic plane is never split.
QString CutToWidth(const QString& text, int width)
{
    // For example, a 35-character title cut to width 30 keeps its first 30 characters; a shorter
    // text comes back unchanged.
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= width)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), width);
}

// ISO-8859-1, one byte per character, "?" for what it cannot hold, padded with blanks.
QByteArray Latin1Field(const QString& text, int width)
{
    // For example, the year "99" becomes "99" followed by two blanks; characters past the width
    // are dropped.
    QByteArray field(width, ' ');
    int at = 0;
    for (const uint character : text.toUcs4()) {
        if (at == width)
            break;
        field[at++] = character <= 0xFF ? char(character) : '?';
    }
    return field;
}

} // namespace

Tmp3Tag::Tmp3Tag(QObject* owner) : QObject(owner)
{
    m_genre = Id3v1::GenreName(0);
}

const TStringList& Tmp3Tag::Genres() const
{
    // Built on first use: the player makes a component for every file it reads.
    if (m_genres.Count() == 0) {
        for (const QString& name : Id3v1::GenreNameList())
            m_genres.Add(name);
    }
    return m_genres;
}

QString Tmp3Tag::About() const
{
    return QStringLiteral("Tmp3Tag: ID3v1 and ID3v1.1 tags");
}

void Tmp3Tag::SetText(QString& field, const QString& value, int width)
{
    const QString cut = CutToWidth(value, width);
    // The comparison is made after cutting, so a value that differs only past the width leaves the
    // tag unmodified.
    if (cut == field)
        return;
    field = cut;
    m_tagModified = true;
}

void Tmp3Tag::SetTitle(const QString& value) { SetText(m_title, value, TextWidth); }
void Tmp3Tag::SetArtist(const QString& value) { SetText(m_artist, value, TextWidth); }
void Tmp3Tag::SetAlbum(const QString& value) { SetText(m_album, value, TextWidth); }
void Tmp3Tag::SetYear(const QString& value) { SetText(m_year, value, YearWidth); }

void Tmp3Tag::SetComment(const QString& value)
{
    // A v1.1 tag keeps 28 comment characters, because bytes 125 and 126 of the block hold the zero
    // marker and the track.
    SetText(m_comment, value, m_v1Tag ? TextWidth : V11CommentWidth);
}

void Tmp3Tag::SetV1Tag(bool value)
{
    if (value == m_v1Tag)
        return;
    m_v1Tag = value;
    m_tagModified = true;
}

void Tmp3Tag::SetTrack(int value)
{
    if (value == m_track)
        return;
    m_track = value;
    // Any track other than 0 turns the tag into v1.1; setting 0 turns it back into plain v1.
    m_v1Tag = value == 0;
    m_tagModified = true;
}

void Tmp3Tag::SetGenreID(int value)
{
    if (value == m_genreID)
        return;
    // The name is taken by position from the genre list, which Genres builds on first use.
    m_genre = Genres()[value];
    m_genreID = value;
    m_tagModified = true;
}

void Tmp3Tag::SetGenre(const QString& value)
{
    if (value == m_genre)
        return;
    m_genre = value;
    // The id is the name's position in the genre list.
    m_genreID = Genres().IndexOf(value);
    m_tagModified = true;
}

void Tmp3Tag::Save(char* buffer, int size)
{
    if (size < TagSize)
        throw Exception(QStringLiteral("TID3v1Tag.Save: Buffer too small"));
    // The block is 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes; the trailing byte is the genre's
    // place.
    QByteArray block = "TAG" + Latin1Field(m_title, TextWidth) + Latin1Field(m_artist, TextWidth)
        + Latin1Field(m_album, TextWidth) + Latin1Field(m_year, YearWidth) + Latin1Field(m_comment, TextWidth)
        + '\0';
    if (!m_v1Tag) {
        // For v1.1, the comment's last two bytes give way to the zero marker and the low byte of
        // the track number.
        block[ZeroByteOffset] = 0;
        block[TrackOffset] = char(m_track & 0xFF);
    }
    block[GenreOffset] = char(m_genreID & 0xFF);
    std::memcpy(buffer, block.constData(), TagSize);
    m_tagModified = false;
}

void Tmp3Tag::SaveToStream(QIODevice& stream)
{
    char block[TagSize];
    Save(block, TagSize);
    if (stream.write(block, TagSize) != TagSize)
        throw Exception(QStringLiteral("Stream write error"));
}

void Tmp3Tag::SaveToFile(const QString& path)
{
    // Unbuffered, so a failed write raises here rather than vanishing at close.
    QFile file(path);
    // With ExistingOnly, a missing file raises EFOpenError instead of being created.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw EFOpenError(path, file.errorString());
    const qint64 size = file.size();
    QByteArray oldBlock;
    if (size >= TagSize && file.seek(size - TagSize))
        oldBlock = file.read(TagSize);
    // A block that starts with "TAG" in the file's last 128 bytes is replaced in place; otherwise
    // the new block is appended. For example, a 5000-byte file with a tag is written at 4872 and
    // keeps its size, while one without a tag grows to 5128.
    const bool replacing = oldBlock.size() == TagSize && oldBlock.startsWith("TAG");
    const qint64 blockStart = replacing ? size - TagSize : size;
    char block[TagSize];
    Save(block, TagSize);
    if (file.seek(blockStart) && WriteAll(file, block, TagSize) == TagSize)
        return;
    // A failed save leaves the file as it was: the old block back, or the file's old end.
    const QString reason = file.errorString();
    if (replacing) {
        if (file.seek(blockStart))
            WriteAll(file, oldBlock.constData(), TagSize);
    } else {
        file.resize(size);
    }
    throw EWriteError(path, reason);
}

void Tmp3Tag::ResetData()
{
    m_tagPresent = false;
    m_tagModified = false;
    m_genreID = UnknownGenreID;
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    m_year.clear();
    m_comment.clear();
    m_genre.clear();
    m_track = 0;
}

void Tmp3Tag::ReadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EFOpenError(path, file.errorString());
    // ReadFromStream is given the whole file's size, so the tag is sought at the file's end.
    ReadFromStream(file, file.size());
}

void Tmp3Tag::ReadFromStream(QIODevice& stream, qint64 size)
{
    // Resetting first means a file without a tag leaves empty fields and m_tagPresent false.
    ResetData();
    const TId3v1Fields fields = Id3v1::ReadFromStream(stream, size);
    if (!fields.TagPresent)
        return;
    m_tagPresent = true;
    m_v1Tag = fields.v1Tag;
    m_title = fields.Title;
    m_artist = fields.Artist;
    m_album = fields.Album;
    m_year = fields.Year;
    m_comment = fields.Comment;
    m_track = fields.Track;
    m_genreID = fields.GenreID;
    // The name comes from the id that was read, not from the list Genres builds.
    m_genre = Id3v1::GenreName(fields.GenreID);
}
