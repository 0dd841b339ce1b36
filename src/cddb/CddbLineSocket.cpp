/*
 * Turns a QTcpSocket into a line-at-a-time channel. connectToHost and sendLine each start a
 * single-shot timer and reset the reply byte count. onReadyRead splits incoming bytes into lines
 * with their CR/LF removed and passes each one to the line callback. The owner calls endOfReply
 * once it sees a reply is complete, which stops the timer and the count. Breaking the timeout, the
 * line buffer limit or the reply cap goes through fail, which reports once and then aborts the
 * socket; the abort's move to the unconnected state then reports closed.
 */
#include "cddb/CddbLineSocket.h"

CddbLineSocket::CddbLineSocket(QObject* parent) : QObject(parent)
{
    // A line that does not fit this buffer is over the limit.
    m_socket.setReadBufferSize(MaxLineBytes);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { fail(QStringLiteral("Request timed out")); });
    connect(&m_socket, &QTcpSocket::readyRead, this, &CddbLineSocket::onReadyRead);
    connect(&m_socket, &QTcpSocket::stateChanged, this, &CddbLineSocket::onStateChanged);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &CddbLineSocket::onError);
}

CddbLineSocket::~CddbLineSocket()
{
    // Closing the socket as it goes tells no one.
    m_socket.disconnect(this);
}

void CddbLineSocket::connectToHost(const QString& host, quint16 port)
{
    // Any earlier connection is dropped first so a reconnect starts clean, and m_failing is
    // cleared so a new failure can be reported again.
    m_socket.abort();
    m_failing = false;
    m_socket.connectToHost(host, port);
    awaitReply();
}

qint64 CddbLineSocket::sendLine(const QString& text)
{
    // Refusing CR or LF keeps each call to exactly one protocol line.
    if (!isOpen() || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return -1;
    // toLatin1 turns characters outside Latin-1 into '?'.
    const QByteArray bytes = text.toLatin1() + "\r\n";
    // A short write counts as failure, and no reply is awaited.
    if (m_socket.write(bytes) != bytes.size())
        return -1;
    awaitReply();
    return bytes.size();
}

void CddbLineSocket::awaitReply()
{
    m_replyBytes = 0;
    m_timer.start(m_timeoutMs);
}

void CddbLineSocket::endOfReply()
{
    m_timer.stop();
    m_replyBytes = 0;
}

void CddbLineSocket::close()
{
    m_timer.stop();
    m_socket.abort();
}

void CddbLineSocket::onReadyRead()
{
    // Checking m_failing on every pass stops delivery once fail has run, so no line arrives after
    // failed.
    while (!m_failing && m_socket.canReadLine()) {
        QByteArray line = m_socket.readLine();
        // The count includes the CR LF, so a reply of many short lines reaches MaxReplyBytes
        // sooner than its text alone would.
        m_replyBytes += line.size();
        if (m_replyBytes > MaxReplyBytes) {
            fail(QStringLiteral("Reply longer than %1 bytes").arg(MaxReplyBytes));
            return;
        }
        // Removes any run of trailing CR/LF, so "abc\r\r\n" becomes "abc".
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (m_events.line)
            m_events.line(QString::fromLatin1(line));
    }
    // The read buffer holds at most MaxLineBytes, so when that many bytes wait with no newline, no
    // line can ever complete.
    if (!m_failing && m_socket.bytesAvailable() >= MaxLineBytes)
        fail(QStringLiteral("Line longer than %1 bytes").arg(MaxLineBytes));
}

void CddbLineSocket::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState && m_events.connected) {
        m_events.connected();
    } else if (state == QAbstractSocket::UnconnectedState) {
        m_timer.stop();
        if (m_events.closed)
            m_events.closed();
    }
}

void CddbLineSocket::onError(QAbstractSocket::SocketError error)
{
    // The server may close between replies; while one is awaited, closing is a fault.
    if (error != QAbstractSocket::RemoteHostClosedError || m_timer.isActive())
        fail(m_socket.errorString());
}

void CddbLineSocket::fail(const QString& reason)
{
    // Guards against a second report when the abort below raises onError again.
    if (m_failing)
        return;
    m_failing = true;
    m_timer.stop();
    if (m_events.failed)
        m_events.failed(reason);
    // The abort comes after the report, so failed is always delivered before closed.
    m_socket.abort();
}
