#pragma once
// Writes the WAV file of one ripped track on a thread of its own while the reader reads the
// next block. The reader (one thread) hands it one block at a time and finally stops it; the
// writer thread starts with the first hand-off. Owns the file until Stop has closed it.
//
// File layout: a 46-byte header (RIFF/WAVE, an 18-byte PCM "fmt " chunk for 44100 Hz 16-bit
// stereo, "data") followed by the raw CD-DA bytes as read.

#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QFile;

inline constexpr int WavHeaderSize = 46;

class TWavThread {
public:
    // Creates the file (replacing one that exists) with the header of an empty WAV file.
    // Raises Exception when the file cannot be created or written.
    explicit TWavThread(const QString& fileName);
    // Stops the writer when the reader did not, and waits for its thread.
    ~TWavThread();
    TWavThread(const TWavThread&) = delete;
    TWavThread& operator=(const TWavThread&) = delete;

    // Hands the writer count bytes of buffer, of which the first skip are not written, and
    // returns once they are written: the caller may reuse the buffer. False when the file
    // did not take them all (a full disk); the track must stop.
    bool HandOff(const quint8* buffer, int count, int skip);
    // Patches the header with the bytes the file holds and closes it; returns when done.
    // False when a write failed, then or before.
    bool Stop();
    // Why the last write failed; empty while every write succeeded.
    QString ErrorText() const;
    // Audio bytes in the file so far.
    qint64 DataSize() const;

private:
    struct BlockWritten {
        qint64 bytes = 0;
        QString error; // why not all of them; empty when they were
    };

    void Execute();
    // Runs without the lock: the reader waits for the block meanwhile.
    BlockWritten WriteBlock();
    void Finish();
    void StartThread();

    std::unique_ptr<QFile> m_stream;
    // Shared by the two threads under m_lock; each side sleeps on its condition until the
    // other hands over.
    const quint8* m_buffer = nullptr;
    int m_count = 0;
    int m_skip = 0;
    bool m_finished = false;
    bool m_dataReady = false;
    bool m_stopRequested = false;
    qint64 m_dataSize = 0;
    bool m_failed = false;
    QString m_errorText;

    mutable std::mutex m_lock;
    std::condition_variable m_writerWake;
    std::condition_variable m_readerWake;
    std::thread m_thread;
};
