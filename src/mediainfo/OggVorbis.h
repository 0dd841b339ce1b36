#pragma once
// TOggVorbis reads an Ogg Vorbis file's identification and comment headers and the sample
// count of its last page, and derives duration and bit rate. A plain object for one thread;
// damaged input never raises, it gives empty fields or no samples.

#include <QIODevice>
#include <QString>

class TOggVorbis {
public:

    bool Valid() const { return m_valid; }
    qint64 FileSize() const { return m_fileSize; }
    // 1 mono, 2 stereo, 0 other.
    int ChannelModeID() const { return m_channelModeID; }
    // Hz; 0 outside 8000 to 192000.
    int SampleRate() const { return m_sampleRate; }
    // kbit/s; 0 outside 16 to 350.
    int BitRateNominal() const { return m_bitRateNominal; }
    // The granule position of the last page.
    qint64 Samples() const { return m_samples; }
    QString Title() const { return m_title; }
    QString Artist() const { return m_artist; }
    QString Album() const { return m_album; }
    int Track() const { return m_track; }
    QString Date() const { return m_date; }
    QString Genre() const { return m_genre; }
    QString Comment() const { return m_comment; }
    QString Vendor() const { return m_vendor; }

    // Seconds: from the samples, else estimated from the file size and the nominal bit rate.
    double GetDuration() const;
    // kbit/s over the whole file.
    qint64 GetBitRate() const;

    void ResetData();
    // True when the file could hold a first page's identification packet (30 bytes at offset 28),
    // Ogg or not; Valid tells whether it is one.
    bool ReadFromFile(const QString& path);
    // Reads the file at the stream's position.
    bool ReadFromStream(QIODevice& stream);

private:
    void TakeIdentification(const QByteArray& packet, qint64 fileSize);
    void ReadLastGranule(QIODevice& stream, qint64 start, qint64 fileSize);

    bool m_valid = false;
    qint64 m_fileSize = 0;
    int m_channelModeID = 0;
    int m_sampleRate = 0;
    int m_bitRateNominal = 0;
    qint64 m_samples = 0;
    QString m_title;
    QString m_artist;
    QString m_album;
    int m_track = 0;
    QString m_date;
    QString m_genre;
    QString m_comment;
    QString m_vendor;
};
