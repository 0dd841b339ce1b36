/*
 * Writes one track's WAV file on a worker thread that the reading thread feeds block by block. The
 * constructor writes a header for zero bytes of audio. Each HandOff passes a buffer under m_lock,
 * wakes the writer through m_writerWake and sleeps on m_readerWake until the block is written.
 * Stop makes the writer patch the two size fields, close the file and end. The first hand-off or
 * Stop starts the thread, and after a failed write every later block is skipped, so each further
 * HandOff says false.
 */
#include "cdengine/WavThread.h"

#include "vcl/core/Exception.h"
#include "vcl/core/WriteAll.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr int kRiffSizeOffset = 4;
// The data size field follows 12 bytes of RIFF header, 8 of the "fmt " chunk header, its 18 bytes
// and the 4-byte "data" id: 12 + 8 + 18 + 4 = 42.
constexpr int kDataSizeOffset = 42;
// The RIFF size counts everything after its own 8 bytes: 38 plus the audio bytes.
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

// Both size fields are written for no audio; Finish overwrites them with the real count once the
// writer stops.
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
    // 44100 samples per second times the 4-byte block of two 16-bit channels.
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
    // The joinable check keeps a second hand-off or a Stop from making another thread.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Execute(); });
}

template <class Predicate>
void TWavThread::WaitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, Predicate done)
{
    // Yields without the lock for a short while in case the other side finishes at once; the wait
    // with the predicate under the lock then decides, so a wake-up that came early is not lost.
    constexpr int kSpins = 200;
    lock.unlock();
    for (int spin = 0; spin < kSpins && !done(); ++spin)
        std::this_thread::yield();
    lock.lock();
    wake.wait(lock, done);
}

bool TWavThread::HandOff(const quint8* buffer, int count, int skip)
{
    std::unique_lock lock(m_lock);
    // A stopped or finished writer takes no block, since its file may already be closed.
    if (m_finished || m_stopRequested)
        return false;
    StartThread();
    m_buffer = buffer;
    m_count = count;
    m_skip = skip;
    m_dataReady = true;
    m_writerWake.notify_one();
    WaitFor(m_readerWake, lock, [this] { return !m_dataReady; });
    return !m_failed;
}

bool TWavThread::Stop()
{
    {
        std::unique_lock lock(m_lock);
        if (!m_finished) {
            // The thread is started even when no block came, so Finish still patches and closes a
            // file of zero audio bytes.
            StartThread();
            m_stopRequested = true;
            m_writerWake.notify_one();
            m_readerWake.wait(lock, [this] { return m_finished.load(); });
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    // A second Stop, as from the destructor, finds m_finished set and the thread joined, and only
    // repeats the result.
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
        WaitFor(m_writerWake, lock, [this] { return m_dataReady || m_stopRequested; });
        // A pending block is written before a stop request is honoured, so the last hand-off is
        // never dropped.
        if (m_dataReady) {
            WriteBlock();
            m_dataReady = false;
            m_readerWake.notify_one();
        } else {
            Finish();
            m_finished = true;
            m_readerWake.notify_one();
            return;
        }
    }
}

// Runs under the lock: the reader waits for it anyway, and the block is small.
void TWavThread::WriteBlock()
{
    // After a failure, later blocks are dropped and m_dataSize counts only what reached the file.
    if (m_failed)
        return;
    const qint64 wanted = m_count - m_skip;
    const qint64 written = WriteAll(*m_stream, reinterpret_cast<const char*>(m_buffer) + m_skip, wanted);
    m_dataSize += written;
    if (written != wanted) {
        m_failed = true;
        m_errorText = m_stream->errorString();
    }
}

void TWavThread::Finish()
{
    // A short write may have left part of a sample; the file keeps whole samples only.
    const qint64 whole = m_dataSize - m_dataSize % kBlockAlign;
    // For example, 2350 audio bytes written leave 2 past the last whole 4-byte sample: the file is
    // cut to 46 + 2348 bytes and the header says 2348.
    if (whole != m_dataSize) {
        m_dataSize = whole;
        m_stream->resize(WavHeaderSize + whole);
    }
    const bool patched = WriteAt(*m_stream, kRiffSizeOffset, LittleEndian32(quint32(kRiffSizeBase + m_dataSize)))
        && WriteAt(*m_stream, kDataSizeOffset, LittleEndian32(quint32(m_dataSize)));
    // Only the first error's text is kept; a patch that fails after an earlier write failure
    // leaves the earlier reason.
    if (!patched && !m_failed) {
        m_failed = true;
        m_errorText = m_stream->errorString();
    }
    m_stream->close();
    m_stream.reset();
}
