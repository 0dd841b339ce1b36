#pragma once
// Reads the ID3v1 / ID3v1.1 block at the end of a file for the information panel; a plain
// object for one thread. A read without a tag leaves every field empty.

#include "cdengine/Id3v1Block.h"

#include <QIODevice>
#include <QString>

class TID3v1Tag {
public:
    bool TagPresent() const { return m_fields.TagPresent; }
    // True: plain ID3v1; false: ID3v1.1.
    bool v1Tag() const { return m_fields.v1Tag; }
    QString Title() const { return m_fields.Title; }
    QString Artist() const { return m_fields.Artist; }
    QString Album() const { return m_fields.Album; }
    int Track() const { return m_fields.Track; }
    QString Comment() const { return m_fields.Comment; }
    QString Year() const { return m_fields.Year; }
    int GenreID() const { return m_fields.GenreID; }
    // The name of GenreID, empty when the list has none for it.
    QString Genre() const { return m_genre; }

    // Reads the last 128 of the size bytes from the stream's position.
    void ReadFromStream(QIODevice& stream, qint64 size);

private:
    TId3v1Fields m_fields;
    QString m_genre;
};
