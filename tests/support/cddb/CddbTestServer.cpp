/*
 * Serves CDDB answers over a local TCP port in one of two modes per connection. With
 * m_lineProtocol set, each connection is a CDDBP line session: banner, proto, cddb hello, then
 * commands. Otherwise it answers HTTP requests for cddb.cgi and submit.cgi. Query, read and sites
 * commands reach answerCommand in both modes, and it answers from m_entries and m_sites unless a
 * forced code is set. m_fault replaces or distorts replies to imitate failing servers. HTTP
 * requests are recorded in m_requests and line commands in m_lineCommands, for the test to
 * inspect.
 */
#include "support/cddb/CddbTestServer.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <sys/socket.h>

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");

// Form fields as a CGI script decodes them: "+" is a blank, %XX a byte of ISO-8859-1.
QMap<QString, QString> DecodeForm(const QByteArray& query)
{
    QMap<QString, QString> fields;
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        // A pair without '=' is dropped, and a repeated key keeps its last value because
        // QMap::insert replaces it.
        if (equals < 0)
            continue;
        QByteArray value = pair.mid(equals + 1);
        // '+' becomes a blank before percent-decoding, so an encoded %2B stays a plus: a+b%2Bc
        // gives "a b+c".
        value.replace('+', ' ');
        fields.insert(QString::fromLatin1(pair.left(equals)), QString::fromLatin1(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

// Closes with a reset instead of the orderly goodbye.
void ResetConnection(QTcpSocket* socket)
{
    // l_onoff 1 with l_linger 0 makes closing send RST instead of FIN; abort then closes at once
    // and discards unsent data.
    const linger reset{1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket->abort();
}

// The body in chunks of 16 bytes, as a chunked reply carries it.
QByteArray InChunks(const QByteArray& body)
{
    QByteArray chunks;
    // Each chunk is its size in hex, CRLF, the data and CRLF: a 40-byte body gives chunks of 10,
    // 10 and 8 (hex for 16, 16 and 8), then a zero chunk and a blank line end it.
    for (qsizetype at = 0; at < body.size(); at += 16) {
        const QByteArray chunk = body.mid(at, 16);
        chunks += QByteArray::number(chunk.size(), 16) + CrLf + chunk + CrLf;
    }
    return chunks + "0" + CrLf + CrLf;
}

QStringList ListReply(const QString& header, const QStringList& lines)
{
    // Multi-line CDDB replies end with a line holding a single period.
    return QStringList{header} + lines + QStringList{QStringLiteral(".")};
}

} // namespace

CddbTestServer::CddbTestServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CddbTestServer::onNewConnection);
}

bool CddbTestServer::start()
{
    // Port 0 lets the system pick a free port, which address() then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString CddbTestServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

QString CddbTestServer::lastCommand() const
{
    // Only HTTP requests are kept in m_requests, so a line session leaves this empty.
    return m_requests.isEmpty() ? QString() : m_requests.last().query.value(QStringLiteral("cmd"));
}

void CddbTestServer::onNewConnection()
{
    // Loops because several connections may be pending by the time the signal is handled.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Reparented to this object, so sockets still open are deleted along with it.
        socket->setParent(this);
        ++m_openConnections;
        // On disconnect the counter and both maps forget the socket; deleteLater defers deletion
        // because the signal comes from the socket itself.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            --m_openConnections;
            m_pending.remove(socket);
            m_sessions.remove(socket);
            socket->deleteLater();
        });
        if (m_lineProtocol) {
            startLineSession(socket);
            continue;
        }
        // An HTTP connection buffers its bytes in m_pending until a whole request has arrived.
        m_pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void CddbTestServer::startLineSession(QTcpSocket* socket)
{
    m_sessions.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onLineReadyRead(socket); });
    // Banner codes: 201 announces read-only, 432 refuses and hangs up, 999 is a code no client
    // knows, and any other value gives the normal 200.
    switch (m_bannerCode) {
    case 201: socket->write("201 testhost CDDBP server v1.5 ready at Mon Jan 01 00:00:00 2001, read only\r\n"); break;
    case 432:
        socket->write("432 No connections allowed: permission denied.\r\n");
        socket->disconnectFromHost();
        break;
    case 999: socket->write("999 what is this\r\n"); break;
    default: socket->write("200 testhost CDDBP server v1.5 ready at Mon Jan 01 00:00:00 2001\r\n"); break;
    }
}

void CddbTestServer::onLineReadyRead(QTcpSocket* socket)
{
    // m_sessions is checked on each pass because a command may disconnect the socket, and the
    // disconnected handler then removes it, which ends the loop.
    while (m_sessions.contains(socket) && socket->canReadLine()) {
        const QString command = QString::fromLatin1(socket->readLine()).trimmed();
        m_lineCommands.append(command);
        answerLine(socket, m_sessions[socket], command);
    }
}

void CddbTestServer::answerLine(QTcpSocket* socket, LineSession& session, const QString& command)
{
    // Splitting skips runs of blanks, and verbs compare case-insensitively.
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0).toLower();
    if (verb == QLatin1String("quit")) {
        // Without m_quitReplied the server hangs up without the 230 goodbye.
        if (m_quitReplied)
            sendReply(socket, session, {QStringLiteral("230 testhost Closing connection.  Goodbye.")}, false);
        socket->disconnectFromHost();
    } else if (verb == QLatin1String("proto")) {
        // proto replies are sent with faulty false, so m_fault never touches them.
        sendReply(socket, session, answerProto(session, words), false);
    } else if (verb == QLatin1String("cddb") && words.value(1).toLower() == QLatin1String("hello")) {
        const QStringList reply = answerHello(session, words);
        // sendReply returns false only after resetting the connection; otherwise a 431 reply is
        // written and the session is then closed.
        if (sendReply(socket, session, reply, true) && reply.first().startsWith(QLatin1String("431")))
            socket->disconnectFromHost();
    } else if (verb == QLatin1String("sites")) {
        sendReply(socket, session, answerSites(), true);
    } else if (!session.shookHands) {
        sendReply(socket, session, {QStringLiteral("409 No handshake.")}, false);
    } else {
        sendReply(socket, session, answerCommand(command), true);
    }
}

QStringList CddbTestServer::answerProto(LineSession& session, const QStringList& words) const
{
    // Without an argument it reports the current level, which sendReply later uses to choose
    // between Latin-1 and UTF-8.
    if (words.size() == 1)
        return {QStringLiteral("200 CDDB protocol level: current %1, supported 6").arg(session.level)};
    const int level = words[1].toInt();
    // Levels run from 1 to 6; a non-number parses to 0 and gets 501. Asking for the level already
    // set gives 502 and changes nothing.
    if (level < 1 || level > 6)
        return {QStringLiteral("501 Illegal protocol level.")};
    if (level == session.level)
        return {QStringLiteral("502 Protocol level already %1.").arg(level)};
    session.level = level;
    return {QStringLiteral("201 OK, CDDB protocol level now: %1").arg(level)};
}

QStringList CddbTestServer::answerHello(LineSession& session, const QStringList& words) const
{
    // Exactly four arguments after "cddb hello", six words in all. A forced 431 or 402 overrides
    // even a well-formed hello.
    if (words.size() != 6 || m_helloCode == 431)
        return {QStringLiteral("431 Handshake not successful, closing connection.")};
    if (session.shookHands || m_helloCode == 402)
        return {QStringLiteral("402 Already shook hands.")};
    session.shookHands = true;
    // "cddb hello u h app 1.0" gives "200 Hello and welcome u@h running app 1.0."
    return {QStringLiteral("200 Hello and welcome %1@%2 running %3 %4.").arg(words[2], words[3], words[4], words[5])};
}

bool CddbTestServer::sendReply(QTcpSocket* socket, const LineSession& session, QStringList lines, bool faulty)
{
    // Faults apply only to replies marked faulty; the others go out as given.
    const Fault fault = faulty ? m_fault : Fault::None;
    switch (fault) {
    // NeverReply leaves the client waiting; it returns true because the socket stays open.
    case Fault::NeverReply: return true;
    case Fault::ResetConnection: ResetConnection(socket); return false;
    case Fault::HugeReply: lines = hugeMatchList(); break;
    case Fault::LongLine: lines = {QStringLiteral("211 Found inexact matches, list follows"), QString(70000, u'x'), "."}; break;
    // Drops the last line: the "." terminator of a list, or the only line of a one-line reply.
    case Fault::TruncatedReply: lines.removeLast(); break;
    // Drip sends one line every 20 ms and EndlessReply 1000 lines per timer turn; neither ever
    // sends a terminator.
    case Fault::Drip: streamLines(socket, 20, 1); return true;
    case Fault::EndlessReply: streamLines(socket, 0, 1000); return true;
    default: break;
    }
    const QString text = lines.join(QStringLiteral("\r\n")) + (fault == Fault::NoFinalLineBreak ? "" : "\r\n");
    // Level 6 sessions get UTF-8; lower levels get Latin-1, where characters outside it become
    // '?'.
    socket->write(session.level >= 6 ? text.toUtf8() : text.toLatin1());
    return true;
}

void CddbTestServer::streamLines(QTcpSocket* socket, int intervalMs, int linesPerTick)
{
    streamBytes(socket, intervalMs, QByteArray("211 one more line\r\n").repeated(linesPerTick));
}

void CddbTestServer::streamBytes(QTcpSocket* socket, int intervalMs, const QByteArray& bytes)
{
    // The timer is a child of the socket, so it stops once the socket is deleted after
    // disconnecting.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, bytes] {
        // Writes only while less than 64 KiB waits unsent, so a client that stops reading does not
        // make the server's buffer grow without end.
        if (socket->bytesToWrite() < 64 * 1024)
            socket->write(bytes);
    });
    // An interval of 0 fires on every turn of the event loop.
    timer->start(intervalMs);
}

bool CddbTestServer::sendEndlessHead(QTcpSocket* socket, Fault fault)
{
    // Returns true once one of the four endless-head faults has started streaming; respond then
    // sends nothing more.
    switch (fault) {
    case Fault::EndlessHeaderLines:
        socket->write("HTTP/1.1 200 OK\r\n");
        streamBytes(socket, 0, QByteArray("X-Filler: 0123456789\r\n").repeated(1000));
        return true;
    case Fault::EndlessHeaderLine:
        socket->write("HTTP/1.1 200 OK\r\nX-Filler: ");
        streamBytes(socket, 0, QByteArray(16 * 1024, 'x'));
        return true;
    case Fault::EndlessStatusLine:
        socket->write("HTTP/1.1 200 ");
        streamBytes(socket, 0, QByteArray(16 * 1024, 'O'));
        return true;
    case Fault::HeaderDrip:
        socket->write("HTTP/1.1 200 OK\r\n");
        streamBytes(socket, 20, "X-Filler: 0123456789\r\n");
        return true;
    default:
        return false;
    }
}

void CddbTestServer::onReadyRead(QTcpSocket* socket)
{
    if (!m_pending.contains(socket))
        return;
    // Bytes accumulate across readyRead signals; the buffer is kept until parseRequest sees the
    // whole head and body.
    QByteArray& data = m_pending[socket];
    data += socket->readAll();
    Request request;
    if (!parseRequest(data, request))
        return;
    // Once parsed, the socket leaves m_pending, so later bytes on it are ignored: each connection
    // gets one request.
    m_pending.remove(socket);
    m_requests.append(request);
    if (m_replyDelayMs <= 0) {
        respond(socket, request);
        return;
    }
    // The socket is the timer's context, so the delayed reply is dropped if the socket is
    // destroyed first.
    QTimer::singleShot(m_replyDelayMs, socket, [this, socket, request] { respond(socket, request); });
}

bool CddbTestServer::parseRequest(const QByteArray& data, Request& request) const
{
    // The head ends at the first blank line; without one the request is still incomplete.
    const qsizetype headerEnd = data.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting on \n leaves a \r at the end of each line, which the trimmed() calls below remove.
    const QList<QByteArray> headerLines = data.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = headerLines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;
    request.method = requestLine[0];
    QByteArray target = requestLine[1];
    // A request through a proxy names the whole URL.
    if (target.startsWith("http://")) {
        const qsizetype pathStart = target.indexOf('/', 7);
        request.host = target.mid(7, pathStart < 0 ? -1 : pathStart - 7);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    const qsizetype question = target.indexOf('?');
    request.path = question < 0 ? target : target.left(question);
    if (question >= 0)
        request.query = DecodeForm(target.mid(question + 1));
    for (qsizetype i = 1; i < headerLines.size(); ++i) {
        const qsizetype colon = headerLines[i].indexOf(':');
        // Header names are lowercased for lookup; a line with no colon, or one that starts with a
        // colon, is skipped.
        if (colon > 0)
            request.headers.insert(headerLines[i].left(colon).trimmed().toLower(), headerLines[i].mid(colon + 1).trimmed());
    }
    // The Host header is used only when the request line held no absolute URL.
    if (request.host.isEmpty())
        request.host = request.headers.value("host");
    // A missing Content-Length counts as 0. The request is complete only once the head, the blank
    // line and that many body bytes have arrived: headerEnd 100 and length 20 need at least 124
    // bytes.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (data.size() < headerEnd + 4 + length)
        return false;
    request.body = data.mid(headerEnd + 4, length);
    return true;
}

void CddbTestServer::respond(QTcpSocket* socket, const Request& request)
{
    // The endless-head faults take over before any other fault is looked at.
    if (sendEndlessHead(socket, m_fault))
        return;
    switch (m_fault) {
    case Fault::NeverReply:
        return;
    case Fault::ResetConnection:
        ResetConnection(socket);
        return;
    case Fault::Http404:
        sendHttp(socket, 404, "Not Found", "<html><body>Not Found</body></html>");
        return;
    case Fault::Http500:
        sendHttp(socket, 500, "Internal Server Error", "<html><body>Internal Server Error</body></html>");
        return;
    case Fault::CutAfterStatusLine:
        socket->write("HTTP/1.1 200 OK\r\n");
        socket->disconnectFromHost();
        return;
    case Fault::HtmlPage:
        sendHttp(socket, 200, "OK", "<!DOCTYPE html>\r\n<html><head><title>Welcome</title></head>\r\n<body>Hi</body></html>\r\n");
        return;
    case Fault::None:
    case Fault::NoFinalLineBreak:
    case Fault::TruncatedReply:
    case Fault::HugeReply:
    case Fault::LongLine:
    case Fault::Drip:         // line protocol only
    case Fault::EndlessReply: // line protocol only
    case Fault::EndlessHeaderLines:
    case Fault::EndlessHeaderLine:
    case Fault::EndlessStatusLine:
    case Fault::HeaderDrip:
    case Fault::InterimContinue:
    case Fault::Chunked:
    case Fault::UnreadableTransferCoding:
        break;
    }
    // HugeReply sends the big match list whatever the request was.
    QStringList lines = m_fault == Fault::HugeReply ? hugeMatchList() : answer(request);
    if (m_fault == Fault::TruncatedReply)
        lines.removeLast();
    QByteArray body = lines.join(QStringLiteral("\r\n")).toLatin1();
    // An empty body gets no line break.
    if (m_fault != Fault::NoFinalLineBreak && !body.isEmpty())
        body += CrLf;
    sendHttp(socket, 200, "OK", body);
}

void CddbTestServer::sendHttp(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body)
{
    QByteArray reply;
    // The interim 100 Continue goes before the real reply, in the same write.
    if (m_fault == Fault::InterimContinue)
        reply += "HTTP/1.1 100 Continue" + CrLf + CrLf;
    const bool chunked = m_fault == Fault::Chunked || m_fault == Fault::UnreadableTransferCoding;
    // Chunked transfer needs HTTP/1.1, so those two faults use it; every other reply is HTTP/1.0
    // with a Content-Length.
    reply += (chunked ? "HTTP/1.1 " : "HTTP/1.0 ") + QByteArray::number(status) + ' ' + reason + CrLf;
    reply += "Content-Type: text/plain; charset=ISO-8859-1" + CrLf;
    if (chunked)
        reply += "Transfer-Encoding: " + QByteArray(m_fault == Fault::Chunked ? "chunked" : "gzip, chunked") + CrLf;
    else
        reply += "Content-Length: " + QByteArray::number(body.size()) + CrLf;
    reply += "Connection: close" + CrLf + CrLf;
    reply += chunked ? InChunks(body) : body;
    socket->write(reply);
    // The reply says Connection: close and the server hangs up; disconnectFromHost waits until the
    // pending bytes are written.
    socket->disconnectFromHost();
}

QStringList CddbTestServer::answer(const Request& request) const
{
    if (request.path == "/~cddb/submit.cgi" && request.method == "POST")
        return answerSubmit(request);
    if (request.path != "/~cddb/cddb.cgi")
        return {QStringLiteral("500 Command syntax error, command unknown, command unimplemented.")};
    // A hello is four words: user, host, client name, client version.
    const QStringList hello = request.query.value(QStringLiteral("hello")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A missing hello also gets 409, since it splits into no words.
    if (hello.size() != 4)
        return {QStringLiteral("409 No handshake")};
    return answerCommand(request.query.value(QStringLiteral("cmd")));
}

QStringList CddbTestServer::answerCommand(const QString& command) const
{
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Joins the first two words lowercased, so "CDDB QUERY" and "cddb query" match alike; sites is
    // recognised by its first word alone.
    const QString verb = words.value(0).toLower() + QLatin1Char(' ') + words.value(1).toLower();
    if (verb == QLatin1String("cddb query"))
        return answerQuery(words);
    if (verb == QLatin1String("cddb read"))
        return answerRead(words);
    if (words.value(0).toLower() == QLatin1String("sites"))
        return answerSites();
    return {QStringLiteral("500 Command syntax error, command unknown, command unimplemented.")};
}

QString CddbTestServer::matchLine(const Entry& entry) const
{
    return entry.category + QLatin1Char(' ') + entry.discId + QLatin1Char(' ') + entry.title;
}

QStringList CddbTestServer::hugeMatchList() const
{
    const QString match = QStringLiteral("rock 0c01a302 A Long Named Artist / The Title of a Disc That Repeats");
    // Each match plus CRLF takes match.size() + 2 bytes, so the count rounds m_hugeReplyBytes down
    // to whole lines.
    return ListReply(QStringLiteral("211 Found inexact matches, list follows (until terminating `.')"),
                     QStringList(m_hugeReplyBytes / (match.size() + 2), match));
}

QStringList CddbTestServer::answerQuery(const QStringList& words) const
{
    // A forced query code wins over the entries.
    switch (m_queryCode) {
    case 403: return {QStringLiteral("403 Database entry is corrupt.")};
    case 409: return {QStringLiteral("409 No handshake.")};
    default: break;
    }
    // Needs at least the disc id and the track count plus one more word.
    if (words.size() < 5)
        return {QStringLiteral("500 Command syntax error: incorrect number of arguments.")};
    const QString discId = words[2].toLower();
    const int trackCount = words[3].toInt();
    QStringList exact;
    QStringList inexact;
    // An entry with the same disc id is an exact match; otherwise an entry with the same track
    // count is an inexact one. Only the query's id is lowercased, so entries need lowercase ids to
    // match.
    for (const Entry& entry : m_entries) {
        if (entry.discId == discId)
            exact.append(matchLine(entry));
        else if (entry.trackCount == trackCount)
            inexact.append(matchLine(entry));
    }
    // One exact match gives a single 200 line, several give a 210 list; inexact matches are listed
    // with 211 only when there is no exact one, and no match at all gives 202.
    if (exact.size() == 1)
        return {QStringLiteral("200 ") + exact.first()};
    if (exact.size() > 1)
        return ListReply(QStringLiteral("210 Found exact matches, list follows (until terminating `.')"), exact);
    if (!inexact.isEmpty())
        return ListReply(QStringLiteral("211 Found inexact matches, list follows (until terminating `.')"), inexact);
    return {QStringLiteral("202 No match for disc ID %1.").arg(discId)};
}

QStringList CddbTestServer::answerRead(const QStringList& words) const
{
    switch (m_readCode) {
    case 401: return {QStringLiteral("401 Specified CDDB entry not found.")};
    case 402: return {QStringLiteral("402 Server error.")};
    case 403: return {QStringLiteral("403 Database entry is corrupt.")};
    case 409: return {QStringLiteral("409 No handshake.")};
    default: break;
    }
    const QString category = words.value(2);
    const QString discId = words.value(3);
    for (const Entry& entry : m_entries) {
        // Category and id are compared as given, case-sensitively.
        if (entry.category == category && entry.discId == discId) {
            return ListReply(QStringLiteral("210 %1 %2 CD database entry follows (until terminating `.')").arg(category, discId),
                             entry.lines);
        }
    }
    return {QStringLiteral("401 %1 %2 No such CD entry in database.").arg(category, discId)};
}

QStringList CddbTestServer::answerSites() const
{
    if (m_sites.isEmpty())
        return {QStringLiteral("401 No site information available.")};
    return ListReply(QStringLiteral("210 OK, site information follows (until terminating `.')"), m_sites);
}

QStringList CddbTestServer::answerSubmit(const Request& request) const
{
    // A submission is checked by its headers alone, whose names parseRequest has lowercased; the
    // body is never looked at.
    for (const QByteArray& name : {QByteArrayLiteral("category"), QByteArrayLiteral("discid"),
                                   QByteArrayLiteral("user-email"), QByteArrayLiteral("submit-mode")}) {
        if (!request.headers.contains(name))
            return {QStringLiteral("500 Missing required header information.")};
    }
    const QByteArray mode = request.headers.value("submit-mode");
    // The modes "test" and "submit" get the same 200 answer.
    if (mode != "test" && mode != "submit")
        return {QStringLiteral("501 Invalid header information.")};
    return {QStringLiteral("200 OK, submission has been sent.")};
}
