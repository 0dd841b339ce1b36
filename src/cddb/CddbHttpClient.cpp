/*
 * Runs one HTTP/1.0 request at a time, each on a new QTcpSocket. start checks the URL and the
 * headers, builds the request bytes and leaves the connect to the event loop, so get and post
 * return before the done handler can run. Once connected, the socket writes the request. Arrived
 * bytes go to an HttpReplyReader in chunks until it reports the reply complete or failed. Every
 * ending, the timer's included, passes through finish, which frees the client before the handler
 * runs.
 */
#include "cddb/CddbHttpClient.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <algorithm>

namespace {

constexpr quint16 DefaultHttpPort = 80;
const QByteArray CrLf = QByteArrayLiteral("\r\n");

bool IsOneLine(const QByteArray& text)
{
    return !text.contains('\r') && !text.contains('\n');
}

} // namespace

CddbHttpClient::CddbHttpClient(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // The time limit ends the request as a failure; finish ignores it when no request is under
    // way.
    connect(&m_timer, &QTimer::timeout, this, [this] { finish({false, {}, QStringLiteral("Request timed out")}); });
}

CddbHttpClient::~CddbHttpClient()
{
    // The request under way ends without telling anyone.
    closeConnection();
}

bool CddbHttpClient::get(const QUrl& url)
{
    return start(url, "GET", {}, {});
}

bool CddbHttpClient::post(const QUrl& url, const QByteArray& body, const QList<Header>& headers)
{
    // Content-Length counts the body's bytes, e.g. "120" for a 120-byte body; the caller's headers
    // follow these two.
    QList<Header> all = {{"Content-Type", "text/plain"}, {"Content-Length", QByteArray::number(body.size())}};
    return start(url, "POST", all + headers, body);
}

bool CddbHttpClient::start(const QUrl& url, const QByteArray& method, const QList<Header>& headers,
                           const QByteArray& body)
{
    Q_ASSERT(!isBusy());
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("http")) {
        m_reason = QStringLiteral("Invalid URL");
        return false;
    }
    // A line break would end a header and start one of the caller's making.
    if (!std::all_of(headers.begin(), headers.end(), [](const Header& h) { return IsOneLine(h.first) && IsOneLine(h.second); })) {
        m_reason = QStringLiteral("Invalid request header");
        return false;
    }
    // With a proxy set, the connection goes to the proxy, and a port that does not parse, an empty
    // one included, becomes 80; without one, the URL's port or 80.
    bool proxyPortOk = false;
    const quint16 proxyPort = m_proxyPort.toUShort(&proxyPortOk);
    const QString host = viaProxy() ? m_proxyAddress : url.host();
    const quint16 port = viaProxy() ? (proxyPortOk ? proxyPort : DefaultHttpPort) : quint16(url.port(DefaultHttpPort));

    m_reason.clear();
    m_request = requestHead(url, method, headers) + body;
    m_reply.emplace(MaxReplyBytes);
    m_largestHeld = 0;
    m_socket = new QTcpSocket(this);
    // No proxy unless one is set: the environment's proxy must not reroute the lookup.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(ReadChunkBytes);
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(m_request); });
    connect(m_socket, &QTcpSocket::readyRead, this, &CddbHttpClient::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CddbHttpClient::onSocketError);
    // Connecting may fail at once; from the event loop that failure ends a request already started.
    QTimer::singleShot(0, m_socket, [this, socket = m_socket, host, port] {
        if (socket == m_socket)
            socket->connectToHost(host, port);
    });
    m_timer.start(m_timeoutMs);
    return true;
}

QByteArray CddbHttpClient::requestHead(const QUrl& url, const QByteArray& method, const QList<Header>& headers) const
{
    // A proxy is given the whole URL, a server only its path and query.
    QByteArray target = viaProxy() ? url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment)
                                   : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    // A URL with an empty path still asks for "/", ahead of its query.
    if (!viaProxy() && !target.startsWith('/'))
        target.prepend('/');
    QByteArray head = method + ' ' + target + " HTTP/1.0" + CrLf;
    head += "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + CrLf;
    for (const auto& [name, value] : headers)
        head += name + ": " + value + CrLf;
    return head + CrLf;
}

void CddbHttpClient::onReadyRead()
{
    readArrivedBytes();
}

bool CddbHttpClient::readArrivedBytes()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        // The peak is taken before each read: the bytes the reader holds plus those still waiting
        // in the socket.
        m_largestHeld = std::max(m_largestHeld, m_reply->receivedBytes() + m_socket->bytesAvailable());
        const HttpReplyReader::Progress progress = m_reply->feed(m_socket->read(ReadChunkBytes));
        if (progress != HttpReplyReader::Progress::NeedMore) {
            finishReply(progress);
            return false;
        }
    }
    // False when finishing has cleared the socket, so callers touch it no more.
    return m_socket != nullptr;
}

void CddbHttpClient::onSocketError()
{
    // What came before the connection ended is read first: it may be the whole reply.
    if (!readArrivedBytes())
        return;
    // A connection closed by the server ends the reply well when the reader says the close marks
    // its end; any other error fails the request.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError && m_reply->endsWithConnection())
        finishReply(HttpReplyReader::Progress::Complete);
    else
        finish({false, {}, m_socket->errorString()});
}

void CddbHttpClient::finishReply(HttpReplyReader::Progress progress)
{
    if (progress == HttpReplyReader::Progress::Failed) {
        finish({false, {}, m_reply->failure()});
        return;
    }
    const int status = m_reply->statusCode();
    const QString phrase = m_reply->reasonPhrase();
    // Only 2xx succeeds; e.g. status 404 with an empty phrase reports "HTTP status 404".
    if (status < 200 || status > 299) {
        finish({false, {}, phrase.isEmpty() ? QStringLiteral("HTTP status %1").arg(status) : phrase});
        return;
    }
    finish({true, m_reply->takeBody(), phrase});
}

void CddbHttpClient::finish(const Result& result)
{
    // A second ending of the same request, such as a socket error after the timeout, does nothing.
    if (!m_socket)
        return;
    closeConnection();
    m_reason = result.reason;
    if (m_onDone)
        m_onDone(result);
}

void CddbHttpClient::closeConnection()
{
    m_timer.stop();
    m_reply.reset();
    m_request.clear();
    if (!m_socket)
        return;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    // Disconnecting first keeps abort's signals from reaching onSocketError again.
    socket->disconnect(this);
    socket->abort();
    // It may be in the middle of telling its own signal.
    socket->deleteLater();
}
