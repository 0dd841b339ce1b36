/*
 * Helpers for the capture tests. They poll the event loop until a condition holds, rebuild the
 * fake device's recording, read a WAVE header, and supply streams that refuse writes or keep only
 * their first bytes.
 */
#include "CaptureTestSupport.h"

#include "support/FakeWaveIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstring>

bool ProcessUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    // Checked once more after the loop, so a condition that turns true at the deadline still
    // counts.
    while (!done() && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

QByteArray FakeRecording(qint64 count)
{
    QByteArray bytes(count, '\0');
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = FakeWaveInSystem::RecordedByte(i);
    return bytes;
}

WaveFileInfo ReadWaveFileInfo(const QString& path)
{
    WaveFileInfo info;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        info.valid = GetStreamWaveAudioInfo(file, info.format, info.dataSize, info.dataOffset);
    return info;
}

qint64 FullAfterBuffer::writeData(const char* data, qint64 size)
{
    // With limit 100 at position 90, a 20-byte write stores 10; at 100 it returns -1, a write
    // error.
    const qint64 room = qMax<qint64>(0, m_limit - pos());
    if (room == 0)
        return -1;
    return QBuffer::writeData(data, qMin(size, room));
}

qint64 SparseStream::readData(char* data, qint64 size)
{
    // With position 60, 10 bytes asked and size 1000, bytes 60 to 63 come from the head and the
    // other six read as zeros.
    const qint64 count = qBound<qint64>(0, size, m_size - pos());
    std::memset(data, 0, static_cast<size_t>(count));
    for (qint64 i = 0; i < count && pos() + i < Kept; ++i)
        data[i] = m_head[pos() + i];
    return count;
}

qint64 SparseStream::writeData(const char* data, qint64 size)
{
    for (qint64 i = 0; i < size && pos() + i < Kept; ++i)
        m_head[pos() + i] = data[i];
    // The whole write is reported as written, and the size grows to its end.
    m_size = qMax(m_size, pos() + size);
    return size;
}
