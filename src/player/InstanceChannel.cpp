/*
 * Hands a file given to a second start of the program over to the copy already running, through a
 * Unix-domain socket in the runtime folder named after the executable. The sender writes one line,
 * a message name, a space and an absolute path, and retries the connection until retryMs has
 * passed. The server accepts only peers of the same user, reads one line per connection, parses it
 * and queues it, then gives the queued messages to the handler one at a time from the event loop.
 * StopListening, also run by the destructor, closes the socket and removes its file.
 */
#include "player/InstanceChannel.h"

#include "Support/core/Supportfolders.h"
#include "vcl/core/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

bool IsPlaylistName(const QString& path)
{
    // Compared in upper case, so "a.m3u" and "A.M3U" both count as playlists.
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix == QLatin1String("M3U") || suffix == QLatin1String("PVL");
}

bool PeerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A peer whose credentials cannot be read is refused.
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

bool IsEnqueue(const QStringList& arguments)
{
    return arguments.value(0) == QLatin1String("--enqueue");
}

// A line would end inside it.
bool HoldsLineBreak(const QString& path)
{
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

// The file of arguments made absolute; empty without one.
QString HandedOverPath(const QStringList& arguments)
{
    // With --enqueue the file is the second argument, otherwise the first; it is made absolute
    // against the sender's current folder.
    const QString argument = IsEnqueue(arguments) ? arguments.value(1) : arguments.value(0);
    return argument.isEmpty() ? QString() : QFileInfo(argument).absoluteFilePath();
}

} // namespace

QString InstanceSocketPath(const QString& executableFileName)
{
    return PathJoin(GetRuntimeDir(), QStringLiteral("Grelvant.") + executableFileName + QStringLiteral(".socket"));
}

QString EnqueuedFile(const QStringList& arguments)
{
    return IsEnqueue(arguments) ? arguments.value(1) : QString();
}

bool CanHandOver(const QStringList& arguments)
{
    // With no file the path is empty and hand-over is still allowed; the sender then writes a bare
    // newline, which the server takes as an empty message.
    return !HoldsLineBreak(HandedOverPath(arguments));
}

QByteArray InstanceLine(const QStringList& arguments)
{
    const QString path = HandedOverPath(arguments);
    if (path.isEmpty() || HoldsLineBreak(path))
        return {};
    const bool enqueue = IsEnqueue(arguments);
    // Enqueue wins over the suffix: "--enqueue list.m3u" is enqueued, not opened as a playlist.
    const QString name = enqueue ? kEnqueueTrackMessage : IsPlaylistName(path) ? kOpenPlaylistMessage : kAddTrackMessage;
    return (name + QLatin1Char(' ') + path).toUtf8();
}

bool ParseInstanceLine(const QByteArray& line, TInstanceMessage& message)
{
    // Cleared first, so a false return leaves the message empty.
    message = {};
    if (line.isEmpty())
        return true;
    // A CR would stay in the path and a NUL would cut it short when the file is opened; no
    // sender puts a line break into a path.
    if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(line);
    // Invalid UTF-8 is refused rather than decoded with replacement characters.
    if (decoder.hasError())
        return false;
    // Only the first space splits, so a path with spaces in it stays whole.
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return false;
    const QString name = text.left(space);
    const QString path = text.mid(space + 1);
    if (name != kOpenPlaylistMessage && name != kAddTrackMessage && name != kEnqueueTrackMessage)
        return false;
    // Qt counts ":/..." (its resources) as absolute too; only a file system path is one here.
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    message = {name, path};
    return true;
}

bool SendToRunningInstance(const QString& executableFileName, const QStringList& arguments, int retryMs)
{
    if (!CanHandOver(arguments))
        return false;
    const QString socketPath = InstanceSocketPath(executableFileName);
    // The newline ends the line that the server waits for with canReadLine.
    const QByteArray line = InstanceLine(arguments) + '\n';
    constexpr int kPauseMs = 100;
    // A fresh socket each round; with retryMs 1000 the connection is tried at waited 0, 100, …
    // 1000, eleven times, each try waiting up to a second.
    for (int waited = 0;; waited += kPauseMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(1000)) {
            socket.write(line);
            const bool sent = socket.waitForBytesWritten(3000);
            socket.disconnectFromServer();
            // True means the bytes were written within three seconds, not that the running copy
            // handled them.
            return sent;
        }
        // The running copy takes the lock before it listens.
        if (waited >= retryMs)
            return false;
        QThread::msleep(kPauseMs);
    }
}

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent)
{
    m_resume.setSingleShot(true);
    m_resume.setInterval(kAcceptPauseMs);
    // After an accept pause, the notifier is switched back on so waiting clients are accepted
    // again.
    connect(&m_resume, &QTimer::timeout, this, [this] { m_pending->setEnabled(true); });
    m_next.setSingleShot(true);
    // Interval 0 runs HandleNext on a later turn of the event loop, outside the readyRead handler
    // that queued the message.
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &TInstanceServer::HandleNext);
}

TInstanceServer::~TInstanceServer()
{
    StopListening();
}

bool TInstanceServer::Listen(const QString& executableFileName, Handler handler)
{
    // Listen may be called again; the earlier socket is closed and its file removed first.
    StopListening();
    m_handler = std::move(handler);
    const QByteArray path = QFile::encodeName(InstanceSocketPath(executableFileName));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL left by the zeroed address, so a path exactly
    // its size is refused.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), path.size());
    // Non-blocking, so the accept loop ends when no connection is waiting instead of blocking.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    ::unlink(path.constData());
    // The socket file is readable and writable only by its owner; if any step fails the descriptor
    // is closed and nothing is kept.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener, SOMAXCONN) != 0) {
        ::close(listener);
        return false;
    }
    m_listener = listener;
    m_path = QFile::decodeName(path);
    m_pending = std::make_unique<QSocketNotifier>(listener, QSocketNotifier::Read);
    connect(m_pending.get(), &QSocketNotifier::activated, this, &TInstanceServer::AcceptPending);
    return true;
}

void TInstanceServer::StopListening()
{
    // Not listening: a second call, or the destructor after a failed Listen, returns here.
    if (m_listener < 0)
        return;
    m_resume.stop();
    // The notifier goes before the descriptor is closed, so it never watches a closed descriptor.
    m_pending.reset();
    ::close(std::exchange(m_listener, -1));
    ::unlink(QFile::encodeName(m_path).constData());
}

void TInstanceServer::AcceptPending()
{
    for (;;) {
        // Every waiting connection is accepted in one call; the loop ends when accept4 fails with
        // no retryable error.
        const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            Serve(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        // Out of descriptors or memory: the clients wait in the queue while clients served
        // before them end and free theirs.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            // The notifier stays off for kAcceptPauseMs, then m_resume turns it on again.
            m_pending->setEnabled(false);
            m_resume.start();
        }
        return;
    }
}

void TInstanceServer::Serve(int descriptor)
{
    if (!PeerIsThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    // The socket deletes itself once it is disconnected.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A child of the socket, so it goes with it; a client that sends no full line within
    // kClientTimeoutMs is cut off.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
    timeout->start(kClientTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            // A partial line longer than kMaxLineBytes is not waited for any more.
            if (socket->bytesAvailable() > kMaxLineBytes)
                socket->abort();
            return;
        }
        QByteArray line = socket->readLine();
        // One line per connection: anything the client sent after it is dropped.
        socket->abort();
        // Removes the newline that readLine keeps.
        line.chop(1);
        TInstanceMessage message;
        if (line.size() <= kMaxLineBytes && ParseInstanceLine(line, message))
            Receive(message);
    });
}

void TInstanceServer::Receive(const TInstanceMessage& message)
{
    // A repeat of the last waiting message is dropped, except for enqueue, where each request adds
    // a track.
    if (!m_waiting.empty() && m_waiting.back() == message && message.Name != kEnqueueTrackMessage)
        return;
    // When kMaxWaiting messages are waiting, new ones are dropped.
    if (m_waiting.size() >= kMaxWaiting)
        return;
    m_waiting.push_back(message);
    if (!m_handling)
        m_next.start();
}

void TInstanceServer::HandleNext()
{
    // Returns while a handler is still running; the finishing call starts the next one.
    if (m_handling || m_waiting.empty())
        return;
    // Copied before it leaves the queue, because the handler gets a reference to it.
    const TInstanceMessage message = m_waiting.front();
    m_waiting.pop_front();
    m_handling = true;
    // The handler may end the program's listening, and this server with it.
    const QPointer<TInstanceServer> alive(this);
    if (m_handler)
        m_handler(message);
    if (!alive)
        return;
    m_handling = false;
    // Each further message waits for its own turn of the event loop.
    if (!m_waiting.empty())
        m_next.start();
}
