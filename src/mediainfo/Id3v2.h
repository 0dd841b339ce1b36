#pragma once
// TID3v2 reads the ID3v2 tag at the start of an MP3 file (seven text frames of ID3v2.3 tags,
// unsynchronised ones and ones with an extended header too) and writes or removes an ID3v2.3 tag
// of those frames in front of the audio, never putting the file at risk: the file is rebuilt
// beside the original and renamed over it. A plain object for one thread; nothing it does raises.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <array>
#include <optional>

namespace Id3v2 {

constexpr int HeaderSize = 10;
// The bytes of the tag whose 10-byte header this is, header and a flagged v2.4 footer included;
// 0 when the bytes do not begin with "ID3".
qint64 TagLength(const char* header);

} // namespace Id3v2

// The tag's header and the raw data of the seven frames, in the order title, artist, album,
// track, year, genre, comment.
struct TagInfo {
    static constexpr int FrameCount = 7;
    QByteArray ID;
    quint8 Version = 0;
    quint8 Revision = 0;
    quint8 Flags = 0;
    std::array<quint8, 4> Size{};
    qint64 FileSize = 0;
    std::array<QByteArray, FrameCount> Frame;
};

class TID3v2 {
public:

    bool Exists() const { return m_exists; }
    // 2, 3 or 4 for ID3v2.2, 2.3, 2.4.
    int VersionID() const { return m_versionID; }
    // The whole tag with its header; 0 when it does not fit the file.
    qint64 Size() const { return m_size; }
    QString Title() const { return m_title; }
    QString Artist() const { return m_artist; }
    QString Album() const { return m_album; }
    quint8 Track() const { return m_track; }
    QString Year() const { return m_year; }
    QString Genre() const { return m_genre; }
    QString Comment() const { return m_comment; }
    // The text setters drop trailing blanks.
    void SetTitle(const QString& value);
    void SetArtist(const QString& value);
    void SetAlbum(const QString& value);
    void SetTrack(quint8 value) { m_track = value; }
    void SetYear(const QString& value);
    void SetGenre(const QString& value);
    void SetComment(const QString& value);

    void ResetData();
    // True when the 10-byte header could be read, whether or not it is an ID3v2 header.
    bool ReadFromFile(const QString& path);
    // Reads the tag at the stream's position.
    bool ReadFromStream(QIODevice& stream);
    // Writes the values as an ID3v2.3 tag in place of any ID3v2 tag at the file's start.
    bool SaveToFile(const QString& path) const;
    // False when the file has no ID3v2 tag or cannot be rebuilt.
    bool RemoveFromFile(const QString& path) const;

    // The ID3v2.3 tag of the current values.
    QByteArray TagBytes() const;

private:
    void ReadFrames(QIODevice& stream, qint64 start, TagInfo& info) const;
    void TakeFrames(const TagInfo& info);
    static bool Rebuild(const QString& path, const std::optional<QByteArray>& newTag);

    bool m_exists = false;
    int m_versionID = 0;
    qint64 m_size = 0;
    QString m_title;
    QString m_artist;
    QString m_album;
    quint8 m_track = 0;
    QString m_year;
    QString m_genre;
    QString m_comment;
};
