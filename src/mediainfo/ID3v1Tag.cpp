/*
 * Reads through the shared block reader and names a genre only when a tag was found.
 */
#include "mediainfo/ID3v1Tag.h"

void TID3v1Tag::ReadFromStream(QIODevice& stream, qint64 size)
{
    m_fields = Id3v1::ReadFromStream(stream, size);
    m_genre = m_fields.TagPresent ? Id3v1::GenreName(m_fields.GenreID) : QString();
}
