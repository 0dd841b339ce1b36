/*
 * Walks Ogg pages from a start offset, keeps the current page's lacing values, and hands out the
 * bytes of one packet at a time. The constructor loads the first page. Read copies or skips bytes,
 * and it marks the packet done at a segment shorter than 255 bytes. NextPacket skips whatever is
 * left of the packet and steps to the next segment. The serial number of the first page read picks
 * the logical stream, and m_ended stops every later read once the pages run out or a read fails.
 */
#include "mediainfo/OggPackets.h"

#include "mediainfo/StreamBytes.h"

#include <QtEndian>

namespace {

constexpr int PageHeaderSize = 27;
constexpr int FullSegment = 255;

} // namespace

OggPacketReader::OggPacketReader(QIODevice& stream, qint64 start) : m_stream(stream), m_nextPage(start)
{
    // When there is no first page, the reader starts ended, so Read returns 0 and NextPacket
    // returns false.
    if (!LoadNextPage())
        m_ended = true;
    else
        m_segmentLeft = m_segments[0];
}

// Pages of other logical streams are stepped over; a page that is not one ends the packets.
bool OggPacketReader::LoadNextPage()
{
    while (true) {
        char header[PageHeaderSize];
        if (!StreamBytes::ReadAt(m_stream, m_nextPage, header, PageHeaderSize)
            || QByteArrayView(header, 4) != "OggS" || header[4] != 0)
            return false;
        // Byte 26 counts the lacing values, and the page data is their sum; for example, 255, 255,
        // 10 gives 520 bytes.
        const int count = quint8(header[26]);
        if (count > 0 && !StreamBytes::ReadAt(m_stream, m_nextPage + PageHeaderSize,
                                              reinterpret_cast<char*>(m_segments.data()), count))
            return false;
        qint64 dataSize = 0;
        for (int i = 0; i < count; ++i)
            dataSize += m_segments[i];
        const qint64 dataStart = m_nextPage + PageHeaderSize + count;
        m_nextPage = dataStart + dataSize;
        const quint32 serial = qFromLittleEndian<quint32>(header + 14);
        if (!m_haveSerial) {
            m_haveSerial = true;
            m_serial = serial;
        }
        // Pages of the own stream with no segments are stepped over too, so after a true return
        // m_segments[0] is a real segment.
        if (serial == m_serial && count > 0) {
            m_segmentCount = count;
            m_segment = 0;
            m_dataPosition = dataStart;
            return true;
        }
    }
}

bool OggPacketReader::NextSegment()
{
    if (++m_segment >= m_segmentCount && !LoadNextPage())
        return false;
    m_segmentLeft = m_segments[m_segment];
    return true;
}

qint64 OggPacketReader::Read(char* buffer, qint64 count)
{
    qint64 done = 0;
    while (done < count && !m_packetDone && !m_ended) {
        if (m_segmentLeft == 0) {
            // A segment shorter than 255 bytes ends the packet; a full one continues it.
            if (m_segments[m_segment] < FullSegment)
                m_packetDone = true;
            else if (!NextSegment())
                m_ended = true;
            continue;
        }
        const qint64 step = qMin(qint64(m_segmentLeft), count - done);
        // A null buffer only moves the position, which is how skipping costs no reads.
        if (buffer && !StreamBytes::ReadAt(m_stream, m_dataPosition, buffer + done, step)) {
            m_ended = true;
            break;
        }
        m_dataPosition += step;
        m_segmentLeft -= int(step);
        done += step;
    }
    return done;
}

bool OggPacketReader::NextPacket()
{
    // Drains the unread rest of the current packet before its end segment is passed.
    while (!m_packetDone && !m_ended)
        Read(nullptr, FullSegment);
    if (m_ended || !NextSegment()) {
        m_ended = true;
        return false;
    }
    m_packetDone = false;
    return true;
}
