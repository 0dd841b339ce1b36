#pragma once
// Names under which a small file of the user's (a playlist, a colour scheme) is expected and
// something else stands: each would block its reader or fill the memory. For the tests of
// readers that must refuse them.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

struct NoFileCase {
    const char* name;
    void (*make)(const QString& path);
    // What the reader's refusal says, in English.
    const char* reason;
    bool fifo = false;
};

// What no file of any size can be.
inline const NoFileCase kNoRegularFiles[] = {
    {"fifo", [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
     "not a regular file", true},
    {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, "not a regular file"},
    {"link to /dev/urandom", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/urandom", path)); },
     "not a regular file"},
    {"behind a file where a folder is expected",
     [](const QString& path) {
         const QString plain = QFileInfo(path).path() + "/plain";
         ASSERT_TRUE(QFile(plain).open(QIODevice::WriteOnly));
         ASSERT_TRUE(QFile::link(plain + "/" + QFileInfo(path).fileName(), path));
     },
     "Not a directory"},
};

// A file of good lines all through and over bytes long, so that only its size tells it from a
// good one.
inline void WriteLinesPast(const QString& path, qint64 bytes, const QByteArray& line)
{
    QByteArray block;
    while (block.size() < (1 << 20))
        block += line;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (qint64 written = 0; written <= bytes; written += block.size())
        ASSERT_EQ(file.write(block), block.size());
}

// While it lives, opens a FIFO for writing now and then, so that a reader stuck in its open()
// gets through (the test then fails rather than hangs); tells whether a reader was ever there.
class FifoReaderProbe {
public:
    explicit FifoReaderProbe(const QString& fifo)
        : m_thread([this, name = QFile::encodeName(fifo)] {
              while (!m_stop) {
                  const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (writer >= 0) {
                      m_readerSeen = true;
                      ::close(writer);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~FifoReaderProbe()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoReaderProbe(const FifoReaderProbe&) = delete;
    FifoReaderProbe& operator=(const FifoReaderProbe&) = delete;
    bool ReaderSeen() const { return m_readerSeen; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerSeen{false};
    std::thread m_thread;
};
