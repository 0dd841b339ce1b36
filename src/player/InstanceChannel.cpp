#include "player/InstanceChannel.h"

#include "Support/core/Supportfolders.h"
#include "vcl/core/Paths.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

bool IsPlaylistName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix == QLatin1String("M3U") || suffix == QLatin1String("PVL");
}

bool PeerIsThisUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

QString InstanceSocketPath(const QString& executableFileName)
{
    return PathJoin(GetRuntimeDir(), QStringLiteral("Grelvant.") + executableFileName + QStringLiteral(".socket"));
}

QString EnqueuedFile(const QStringList& arguments)
{
    return arguments.value(0) == QLatin1String("--enqueue") ? arguments.value(1) : QString();
}

QByteArray InstanceLine(const QStringList& arguments)
{
    const bool enqueue = arguments.value(0) == QLatin1String("--enqueue");
    const QString argument = enqueue ? EnqueuedFile(arguments) : arguments.value(0);
    if (argument.isEmpty())
        return {};
    const QString path = QFileInfo(argument).absoluteFilePath();
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return {};
    const QString name = enqueue ? kEnqueueTrackMessage : IsPlaylistName(path) ? kOpenPlaylistMessage : kAddTrackMessage;
    return (name + QLatin1Char(' ') + path).toUtf8();
}

bool ParseInstanceLine(const QByteArray& line, TInstanceMessage& message)
{
    message = {};
    if (line.isEmpty())
        return true;
    // A CR would stay in the path and a NUL would cut it short when the file is opened; no
    // sender puts a line break into a path.
    if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(line);
    if (decoder.hasError())
        return false;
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
    const QString socketPath = InstanceSocketPath(executableFileName);
    const QByteArray line = InstanceLine(arguments) + '\n';
    constexpr int kPauseMs = 100;
    for (int waited = 0;; waited += kPauseMs) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(1000)) {
            socket.write(line);
            const bool sent = socket.waitForBytesWritten(3000);
            socket.disconnectFromServer();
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
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &TInstanceServer::Accept);
}

bool TInstanceServer::Listen(const QString& executableFileName, Handler handler)
{
    m_handler = std::move(handler);
    const QString path = InstanceSocketPath(executableFileName);
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void TInstanceServer::Accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        auto* timeout = new QTimer(socket);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, socket, &QLocalSocket::abort);
        timeout->start(kClientTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLineBytes)
                    socket->abort();
                return;
            }
            QByteArray line = socket->readLine();
            socket->abort();
            line.chop(1);
            TInstanceMessage message;
            if (line.size() <= kMaxLineBytes && ParseInstanceLine(line, message) && m_handler)
                m_handler(message);
        });
    }
}
