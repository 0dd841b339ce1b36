#pragma once
// TWMAfile reads the header objects of a WMA (ASF) file: the audio stream's format, the
// content descriptions and from them duration and bit rate. A plain object for one thread;
// damaged input never raises and leaves it not valid.

#include <QIODevice>
#include <QString>

class TWMAfile {
public:

    bool Valid() const { return m_valid; }
    qint64 FileSize() const { return m_fileSize; }
    int Channels() const { return m_channels; }
    // Hz.
    int SampleRate() const { return m_sampleRate; }
    // Seconds, estimated from the file size and the maximum bit rate.
    double Duration() const { return m_duration; }
    // kbit/s.
    int BitRate() const { return m_bitRate; }
    QString Title() const { return m_title; }
    QString Artist() const { return m_artist; }
    QString Album() const { return m_album; }
    int Track() const { return m_track; }
    QString Year() const { return m_year; }
    QString Genre() const { return m_genre; }
    QString Comment() const { return m_comment; }

    void ResetData();
    // True when the file could be read, also when it is no ASF file; Valid tells whether values
    // were taken.
    bool ReadFromFile(const QString& path);
    // Reads the header objects from the stream's position.
    bool ReadFromStream(QIODevice& stream);

private:
    bool m_valid = false;
    qint64 m_fileSize = 0;
    int m_channels = 0;
    int m_sampleRate = 0;
    double m_duration = 0;
    int m_bitRate = 0;
    QString m_title;
    QString m_artist;
    QString m_album;
    int m_track = 0;
    QString m_year;
    QString m_genre;
    QString m_comment;
};
