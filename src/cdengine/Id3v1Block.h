#pragma once
// The 128-byte ID3v1 / ID3v1.1 block at the end of a file and the genre list it numbers:
// one parser for every reader of the block. Plain values; no state.

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>

struct TId3v1Fields {
    bool TagPresent = false;
    // True: plain ID3v1; false: ID3v1.1 with a track byte.
    bool v1Tag = true;
    QString Title;
    QString Artist;
    QString Album;
    QString Year;
    QString Comment;
    int Track = 0;
    int GenreID = 0;
};

namespace Id3v1 {

constexpr int BlockSize = 128;
// The genre names by number (0 to 147), then the empty name 148.
constexpr int GenreNameCount = 149;
extern const std::array<const char*, GenreNameCount> GenreNames;

// The names of GenreNames, made once and shared.
const QStringList& GenreNameList();
// The name of genre number id; empty for a number the list does not name.
QString GenreName(int id);
// Parses a block of BlockSize bytes; anything else, or a block without "TAG", is no tag.
TId3v1Fields ParseBlock(const QByteArray& block);
// Parses the last BlockSize bytes of the size bytes from the stream's position (at most to the
// stream's end); no tag when the range is shorter or cannot be read.
TId3v1Fields ReadFromStream(QIODevice& stream, qint64 size);

} // namespace Id3v1
