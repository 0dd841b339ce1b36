#pragma once
// Reads the packets of the first logical stream of an Ogg file byte by byte through its pages,
// so a packet that crosses pages or is long costs no more memory than the caller asks for.

#include <QIODevice>
#include <array>

class OggPacketReader {
public:
    OggPacketReader(QIODevice& stream, qint64 start);

    // Up to count bytes of the current packet into buffer (skipped when buffer is null);
    // fewer at the packet's end or where the pages end.
    qint64 Read(char* buffer, qint64 count);
    // Moves to the start of the next packet; false when there is none.
    bool NextPacket();

private:
    bool LoadNextPage();
    bool NextSegment();

    QIODevice& m_stream;
    qint64 m_nextPage;
    bool m_haveSerial = false;
    quint32 m_serial = 0;
    std::array<quint8, 255> m_segments{};
    int m_segmentCount = 0;
    int m_segment = 0;
    int m_segmentLeft = 0;
    qint64 m_dataPosition = 0;
    bool m_packetDone = false;
    bool m_ended = false;
};
