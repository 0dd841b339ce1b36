#pragma once
// Tmp3Tag holds one ID3v1 or ID3v1.1 tag, writes it as the 128-byte block at the end of an
// audio file, texts in ISO-8859-1, and reads it back. One thread uses an instance at a time;
// it owns its genre list.

#include "vcl/core/StringList.h"

#include <QObject>
#include <QString>

class QIODevice;

class Tmp3Tag : public QObject {
    Q_OBJECT
public:
    static constexpr int TagSize = 128;
    // The genre names, numbered by their index; the last one is empty.
    static constexpr int GenreCount = 149;
    // The genre number a tag-less read leaves.
    static constexpr int UnknownGenreID = 94;

    explicit Tmp3Tag(QObject* owner = nullptr);

    bool TagPresent() const { return m_tagPresent; }
    void SetTagPresent(bool value) { m_tagPresent = value; }
    bool TagModified() const { return m_tagModified; }
    // True: plain ID3v1 with a 30-byte comment; false: ID3v1.1 with a track byte.
    bool v1Tag() const { return m_v1Tag; }
    void SetV1Tag(bool value);
    QString Title() const { return m_title; }
    void SetTitle(const QString& value);
    QString Artist() const { return m_artist; }
    void SetArtist(const QString& value);
    QString Year() const { return m_year; }
    void SetYear(const QString& value);
    QString Album() const { return m_album; }
    void SetAlbum(const QString& value);
    int Track() const { return m_track; }
    // 0 makes the tag plain ID3v1, any other number ID3v1.1.
    void SetTrack(int value);
    QString Comment() const { return m_comment; }
    void SetComment(const QString& value);
    int GenreID() const { return m_genreID; }
    // Raises the list-index error outside 0 to 148.
    void SetGenreID(int value);
    QString Genre() const { return m_genre; }
    // The number of the first name equal without regard to case, -1 for an unknown name.
    void SetGenre(const QString& value);
    const TStringList& Genres() const;
    QString About() const;

    // Fills the first 128 bytes of buffer; raises Exception for a smaller buffer.
    void Save(char* buffer, int size);
    // Writes the block at the device's position; raises Exception when it cannot.
    void SaveToStream(QIODevice& stream);
    // Overwrites the file's tag in place, or appends one when it has none. Raises EFOpenError
    // or EWriteError; a failed write leaves the file as it was.
    void SaveToFile(const QString& path);

    // No tag: empty texts, track 0, genre number 94.
    void ResetData();
    // Reads the tag at the end of the file; raises EFOpenError when it cannot be opened.
    void ReadFromFile(const QString& path);
    // Reads the tag in the last 128 of the size bytes from the stream's position; never raises.
    void ReadFromStream(QIODevice& stream, qint64 size);

private:
    void SetText(QString& field, const QString& value, int width);

    bool m_tagPresent = false;
    bool m_tagModified = false;
    bool m_v1Tag = false;
    QString m_title;
    QString m_artist;
    QString m_year;
    QString m_album;
    int m_track = 0;
    QString m_comment;
    int m_genreID = 0;
    QString m_genre;
    mutable TStringList m_genres;
};
