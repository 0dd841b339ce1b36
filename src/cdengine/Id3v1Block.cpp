/*
 * Parses the fixed 128-byte ID3v1 block. ParseBlock checks the "TAG" marker, reads each
 * fixed-width text field up to its first zero byte and without trailing blanks, and tells v1 from
 * v1.1 by the zero byte before the track byte. ReadFromStream finds the block at the end of a byte
 * range of a stream and falls back to the stream's end when the range runs past it. GenreNameList
 * builds its QStringList on the first call and hands out the same list afterwards.
 */
#include "cdengine/Id3v1Block.h"

namespace {

// The text fields sit at offsets 3, 33, 63 and 97, with the 4-byte year at 93. The comment's 30
// bytes include bytes 125 and 126, so in a v1.1 block the zero at 125 ends the comment before the
// track byte.
constexpr int TextWidth = 30;
constexpr int YearWidth = 4;
constexpr int V11ZeroByte = 125;
constexpr int V11TrackByte = 126;
constexpr int GenreByte = 127;

// ISO-8859-1 bytes cut at the first zero, without trailing blanks and control characters.
QString Field(const QByteArray& block, int offset, int width)
{
    // A view over the block without copying it; the caller must keep offset plus width inside the
    // block, which ParseBlock's size check ensures.
    QByteArrayView bytes(block.constData() + offset, width);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes = bytes.first(zero);
    // The cast to quint8 keeps Latin-1 letters at 0x80 and above. Only bytes up to 0x20 are
    // dropped, so "Abc \t" becomes "Abc".
    while (!bytes.isEmpty() && quint8(bytes.back()) <= ' ')
        bytes.chop(1);
    return QString::fromLatin1(bytes);
}

bool ReadBlockAt(QIODevice& stream, qint64 offset, TId3v1Fields& fields)
{
    char block[Id3v1::BlockSize];
    // On a failed seek or a short read, fields is left untouched and the result is false. The
    // stream's position is not restored either way.
    if (!stream.seek(offset) || stream.read(block, Id3v1::BlockSize) != Id3v1::BlockSize)
        return false;
    // fromRawData wraps the stack buffer without a copy, which holds only because ParseBlock
    // builds its QStrings before the buffer goes out of scope.
    fields = Id3v1::ParseBlock(QByteArray::fromRawData(block, Id3v1::BlockSize));
    return true;
}

} // namespace

namespace Id3v1 {

const std::array<const char*, GenreNameCount> GenreNames = {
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

const QStringList& GenreNameList()
{
    // The lambda runs once, on the first call; static initialisation in C++ happens only once even
    // when several threads call.
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : GenreNames)
            list << QString::fromLatin1(name);
        return list;
    }();
    return names;
}

QString GenreName(int id)
{
    // GenreID comes from one unsigned byte (0 to 255), so ids 149 to 255 give an empty name here.
    if (id < 0 || id >= GenreNameCount)
        return {};
    return GenreNameList()[id];
}

TId3v1Fields ParseBlock(const QByteArray& block)
{
    TId3v1Fields fields;
    // A wrong size or a missing marker returns the default fields, with TagPresent false.
    if (block.size() != BlockSize || !block.startsWith("TAG"))
        return fields;
    fields.TagPresent = true;
    fields.Title = Field(block, 3, TextWidth);
    fields.Artist = Field(block, 33, TextWidth);
    fields.Album = Field(block, 63, TextWidth);
    fields.Year = Field(block, 93, YearWidth);
    fields.Comment = Field(block, 97, TextWidth);
    const quint8 trackByte = quint8(block[V11TrackByte]);
    // The block is v1.1 only when byte 125 is zero and byte 126 is not. For example, bytes 0 and 7
    // give Track 7, while a zero track byte means plain v1 with Track 0.
    fields.v1Tag = block[V11ZeroByte] != 0 || trackByte == 0;
    fields.Track = fields.v1Tag ? 0 : trackByte;
    fields.GenreID = quint8(block[GenreByte]);
    return fields;
}

TId3v1Fields ReadFromStream(QIODevice& stream, qint64 size)
{
    const qint64 start = stream.pos();
    TId3v1Fields fields;
    // The size is counted from the current position: from position 0 with size 5000, the block is
    // read at 4872.
    if (size >= BlockSize && ReadBlockAt(stream, start + size - BlockSize, fields))
        return fields;
    // A range reaching past the stream's end ends with the stream.
    const qint64 remaining = stream.size() - start;
    // If the range fits the stream but the read fails, remaining is not below size and nothing
    // more is tried. For example, start 0 with size 10000 on a 6000-byte stream reads the block at
    // 5872.
    if (size > remaining && remaining >= BlockSize)
        ReadBlockAt(stream, start + remaining - BlockSize, fields);
    return fields;
}

} // namespace Id3v1
