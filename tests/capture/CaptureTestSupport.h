#pragma once
// Helpers of the capture tests: serving the event loop until a condition holds, the recorded
// bytes the fake device gives, and streams that fail or pretend to be huge.

#include "capture/WaveUtils.h"
#include "support/WaitFor.h"

#include <QBuffer>
#include <QIODevice>
#include <functional>

// Serves events until done holds (limitMs at most); done's last answer.
bool ProcessUntil(const std::function<bool()>& done, int limitMs = GenerousWaitMs);

// What the fake capture device records first, count bytes.
QByteArray FakeRecording(qint64 count);

// The format, data size and offset of the WAVE file at path.
struct WaveFileInfo {
    bool valid = false;
    TWaveFormatEx format;
    qint64 dataSize = 0;
    qint64 dataOffset = 0;
};
WaveFileInfo ReadWaveFileInfo(const QString& path);

// A memory stream that takes only limit bytes in all and refuses the rest, as a full disk.
class FullAfterBuffer : public QBuffer {
public:
    explicit FullAfterBuffer(qint64 limit) : m_limit(limit) {}

protected:
    qint64 writeData(const char* data, qint64 size) override;

private:
    qint64 m_limit;
};

// A stream that keeps its first bytes and only counts the rest, reading zeros there: for
// recordings of gigabytes.
class SparseStream : public QIODevice {
public:
    static constexpr qint64 Kept = 64;
    SparseStream() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    qint64 size() const override { return m_size; }
    const QByteArray& Head() const { return m_head; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QByteArray m_head = QByteArray(Kept, '\0');
    qint64 m_size = 0;
};
