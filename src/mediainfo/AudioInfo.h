#pragma once
// The MPEG audio analysis of the player's information panel: TMpegFrameHdr decodes one frame
// header, TAudioInfo finds a file's first frame, its Xing header, its playing time and its
// ID3v1 tag. Plain objects for one thread; damaged input never raises, it leaves them not valid.

#include "mediainfo/ID3v1Tag.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <array>

class TMpegFrameHdr {
public:
    // The 4 header bytes as read.
    std::array<quint8, 4> Header{};
    bool Valid = false;
    // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5, 0 reserved.
    int Version = 0;
    // kbit/s; 0 for the free format, -1 for a forbidden index or a reserved version or layer.
    int Bitrate = 0;
    // Hz; -1 for a reserved index or version.
    int SampleRate = 0;
    int FrameLength = 0;

    // Decodes the first 4 of count bytes; false when fewer than 4 or not a valid header.
    bool Decode(const char* bytes, qint64 count);
    // The position of the first valid header in the buffer, -1 when there is none. The
    // decoder keeps what its last Decode found.
    qint64 FindFrame(const char* buffer, qint64 count);

    // 1 to 3 for Layer I to III, 0 reserved.
    int GetLayer() const;
    QString GetLayerName() const;
    int GetBitRateBps() const;
    bool GetPadding() const;
    int GetPaddingSize() const;
    // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono.
    int GetChannelMode() const;
    int GetSamplesPerFrame() const;

private:
    int ComputeBitrate() const;
    int ComputeSampleRate() const;
    int ComputeFrameLength() const;
};

class TAudioInfo {
public:
    static constexpr int DefaultScanLimit = 10240;

    const TMpegFrameHdr& FrameHeader() const { return m_header; }
    // Offset of the first frame from the start of the analysed range; -1 when none was found.
    qint64 FirstFrame() const { return m_firstFrame; }
    // A Xing header was found.
    bool IsVBR() const { return m_isVBR; }
    const TID3v1Tag& ID3v1() const { return m_id3v1; }
    // Milliseconds.
    qint64 Duration() const { return m_duration; }
    // How many bytes after an ID3v2 tag at the start are searched for the first frame.
    int ScanLimit() const { return m_scanLimit; }
    void SetScanLimit(int value) { m_scanLimit = value; }
    // -1, an invalid time and 0 until a file was read; FileAttr holds the permission bits.
    qint64 FileSize() const { return m_fileSize; }
    QDateTime FileAge() const { return m_fileAge; }
    int FileAttr() const { return m_fileAttr; }

    void ResetData();
    // Raises EFOpenError when a path that is not blank cannot be opened.
    void ReadFromFile(const QString& path);
    // Analyses the size bytes from the stream's position.
    void ReadFromStream(QIODevice& stream, qint64 size);

private:
    void FindFirstFrame(QIODevice& stream, qint64 start, qint64 audioStart, qint64 size);
    void ConfirmByNextFrame(QIODevice& stream, qint64 start, qint64 size);
    void ReadXingHeader(QIODevice& stream, qint64 start, qint64 size);
    int XingOffset() const;

    TMpegFrameHdr m_header;
    qint64 m_firstFrame = -1;
    bool m_isVBR = false;
    TID3v1Tag m_id3v1;
    qint64 m_duration = 0;
    int m_scanLimit = DefaultScanLimit;
    qint64 m_fileSize = -1;
    QDateTime m_fileAge;
    int m_fileAttr = 0;
};
