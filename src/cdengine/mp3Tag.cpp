#include "cdengine/mp3Tag.h"

#include "vcl/core/Exception.h"
#include "vcl/core/WriteAll.h"

#include <QFile>
#include <array>
#include <cstring>

namespace {

constexpr int TextWidth = 30;
constexpr int YearWidth = 4;
constexpr int V11CommentWidth = 28;
constexpr int ZeroByteOffset = 125;
constexpr int TrackOffset = 126;
constexpr int GenreOffset = 127;

const std::array<const char*, Tmp3Tag::GenreCount> GenreNames = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk/Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "Acapella",
    "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
    "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangs", "Heavy Metal", "Black Metal",
    "Crossover", "Contemporary Ch?", "Cristian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime",
    "JPop", "Synthpop",
    ""};

// Counted in characters, so a character outside the basic plane is never split.
QString CutToWidth(const QString& text, int width)
{
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= width)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), width);
}

// ISO-8859-1, one byte per character, "?" for what it cannot hold, padded with blanks.
QByteArray Latin1Field(const QString& text, int width)
{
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
    for (const char* name : GenreNames)
        m_genres.Add(QString::fromLatin1(name));
    m_genre = m_genres[0];
}

QString Tmp3Tag::About() const
{
    return QStringLiteral("Tmp3Tag: ID3v1 and ID3v1.1 tags");
}

void Tmp3Tag::SetText(QString& field, const QString& value, int width)
{
    const QString cut = CutToWidth(value, width);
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
    m_v1Tag = value == 0;
    m_tagModified = true;
}

void Tmp3Tag::SetGenreID(int value)
{
    if (value == m_genreID)
        return;
    m_genre = m_genres[value];
    m_genreID = value;
    m_tagModified = true;
}

void Tmp3Tag::SetGenre(const QString& value)
{
    if (value == m_genre)
        return;
    m_genre = value;
    m_genreID = m_genres.IndexOf(value);
    m_tagModified = true;
}

void Tmp3Tag::Save(char* buffer, int size)
{
    if (size < TagSize)
        throw Exception(QStringLiteral("TID3v1Tag.Save: Buffer too small"));
    QByteArray block = "TAG" + Latin1Field(m_title, TextWidth) + Latin1Field(m_artist, TextWidth)
        + Latin1Field(m_album, TextWidth) + Latin1Field(m_year, YearWidth) + Latin1Field(m_comment, TextWidth)
        + '\0';
    if (!m_v1Tag) {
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
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw EFOpenError(path);
    const qint64 size = file.size();
    QByteArray marker("NON");
    if (size >= TagSize && file.seek(size - TagSize))
        marker = file.read(3);
    char block[TagSize];
    Save(block, TagSize);
    if (!file.seek(marker == "TAG" ? size - TagSize : size) || WriteAll(file, block, TagSize) != TagSize)
        throw EWriteError(path, file.errorString());
}
