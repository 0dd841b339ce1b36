#include "cdengine/WavThread.h"

#include "vcl/core/Exception.h"
#include "vcl/core/WriteAll.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>

namespace {

constexpr int kRiffSizeOffset = 4;
constexpr int kDataSizeOffset = 42;
constexpr int kRiffSizeBase = WavHeaderSize - 8;
constexpr int kBlockAlign = 4;

QByteArray LittleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray LittleEndian16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray EmptyWavHeader()
{
    QByteArray header;
    header += "RIFF";
    header += LittleEndian32(kRiffSizeBase);
    header += "WAVEfmt ";
    header += LittleEndian32(18);     // format chunk with its extra-size field
    header += LittleEndian16(1);      // PCM
    header += LittleEndian16(2);      // channels
    header += LittleEndian32(44100);  // samples per second
    header += LittleEndian32(176400); // bytes per second
    header += LittleEndian16(kBlockAlign);
    header += LittleEndian16(16);     // bits per sample
    header += LittleEndian16(0);      // extra format bytes
    header += "data";
    header += LittleEndian32(0);
    return header;
}

bool WriteAt(QFile& file, qint64 offset, const QByteArray& bytes)
{
    return file.seek(offset) && file.write(bytes) == bytes.size();
}

} // namespace

TWavThread::TWavThread(const QString& fileName)
    : m_stream(std::make_unique<QFile>(fileName))
{
    // Unbuffered, so a full disk shows at the write that hit it.
    if (!m_stream->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
        || m_stream->write(EmptyWavHeader()) != WavHeaderSize)
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, m_stream->errorString()));
}

TWavThread::~TWavThread()
{
    Stop();
}

void TWavThread::StartThread()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Execute(); });
}

bool TWavThread::HandOff(const quint8* buffer, int count, int skip)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_finished || m_stopRequested)
            return false;
        StartThread();
        m_buffer = buffer;
        m_count = count;
        m_skip = skip;
        m_dataReady = true;
    }
    // Woken after the unlock, the writer finds the lock free instead of sleeping again on it.
    m_writerWake.notify_one();
    std::unique_lock lock(m_lock);
    m_readerWake.wait(lock, [this] { return !m_dataReady; });
    return !m_failed;
}

bool TWavThread::Stop()
{
    {
        std::unique_lock lock(m_lock);
        if (!m_finished) {
            StartThread();
            m_stopRequested = true;
            m_writerWake.notify_one();
            m_readerWake.wait(lock, [this] { return m_finished; });
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    const std::lock_guard lock(m_lock);
    return !m_failed;
}

QString TWavThread::ErrorText() const
{
    const std::lock_guard lock(m_lock);
    return m_errorText;
}

qint64 TWavThread::DataSize() const
{
    const std::lock_guard lock(m_lock);
    return m_dataSize;
}

void TWavThread::Execute()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_writerWake.wait(lock, [this] { return m_dataReady || m_stopRequested; });
        if (!m_dataReady)
            break;
        // The reader leaves the block alone until it is written: no lock is held meanwhile,
        // so neither side ever sleeps on the lock itself.
        lock.unlock();
        const BlockWritten block = WriteBlock();
        lock.lock();
        m_dataSize += block.bytes;
        if (!block.error.isEmpty()) {
            m_failed = true;
            m_errorText = block.error;
        }
        m_dataReady = false;
        lock.unlock();
        m_readerWake.notify_one();
        lock.lock();
    }
    Finish();
    m_finished = true;
    lock.unlock();
    // The reader joins this thread before it frees the object: waking it last is safe.
    m_readerWake.notify_one();
}

// Nothing more is written after a failure.
TWavThread::BlockWritten TWavThread::WriteBlock()
{
    if (m_failed)
        return {};
    const qint64 wanted = m_count - m_skip;
    const qint64 written = WriteAll(*m_stream, reinterpret_cast<const char*>(m_buffer) + m_skip, wanted);
    return {std::max<qint64>(written, 0), written == wanted ? QString() : m_stream->errorString()};
}

void TWavThread::Finish()
{
    // A short write may have left part of a sample; the file keeps whole samples only.
    const qint64 whole = m_dataSize - m_dataSize % kBlockAlign;
    if (whole != m_dataSize) {
        m_dataSize = whole;
        m_stream->resize(WavHeaderSize + whole);
    }
    const bool patched = WriteAt(*m_stream, kRiffSizeOffset, LittleEndian32(quint32(kRiffSizeBase + m_dataSize)))
        && WriteAt(*m_stream, kDataSizeOffset, LittleEndian32(quint32(m_dataSize)));
    if (!patched && !m_failed) {
        m_failed = true;
        m_errorText = m_stream->errorString();
    }
    m_stream->close();
    m_stream.reset();
}
