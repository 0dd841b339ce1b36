#include "Support/core/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is read on the GUI thread, [1] written by the handler.
int signalSocket[2] = {-1, -1};

// Set while an object lives; the exit handler, registered once, runs whatever it holds.
std::function<void()>& LastWords()
{
    static std::function<void()> lastWords;
    return lastWords;
}

void OnExit()
{
    // Taken first, so that nothing it calls can run it twice.
    const std::function<void()> lastWords = std::exchange(LastWords(), {});
    if (lastWords)
        lastWords();
}

extern "C" void WriteSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSocket[1], &byte, 1);
    errno = savedErrno;
}

void Handle(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

} // namespace

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

void CatchTerminationSignals()
{
    if (signalSocket[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSocket) != 0)
        return;
    Handle(WriteSignal);
}

TTerminationSignals::TTerminationSignals(std::function<void()> close, std::function<void()> cancelBoxes)
    : m_close(std::move(close)), m_cancelBoxes(std::move(cancelBoxes))
{
    CatchTerminationSignals();
    if (signalSocket[0] < 0)
        return;
    // Signals that came before are waiting in the socket: the notifier reports them at once.
    m_notifier = std::make_unique<QSocketNotifier>(signalSocket[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TTerminationSignals::TakeSignals);
}

void TTerminationSignals::SetLastWords(std::function<void()> lastWords)
{
    static const bool exitHandlerRegistered = std::atexit(OnExit) == 0;
    if (exitHandlerRegistered)
        LastWords() = std::move(lastWords);
}

TTerminationSignals::~TTerminationSignals()
{
    LastWords() = {};
    if (!m_notifier)
        return;
    Handle(SIG_DFL);
    m_notifier.reset();
    for (int& end : signalSocket)
        ::close(std::exchange(end, -1));
}

int TTerminationSignals::Exec()
{
    m_looping = true;
    // Before the loop runs, a quit would be lost: the close waits for the loop.
    if (m_endRequested && m_close)
        QMetaObject::invokeMethod(this, m_close, Qt::QueuedConnection);
    const int result = QCoreApplication::exec();
    m_looping = false;
    return result;
}

void TTerminationSignals::TakeSignals()
{
    char bytes[16];
    while (::read(signalSocket[0], bytes, sizeof bytes) > 0) {
    }
    m_endRequested = true;
    if (m_looping && m_close)
        m_close();
    if (m_cancelBoxes)
        m_cancelBoxes();
}
