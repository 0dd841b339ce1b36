/*
 * Runs a loopback SMTP server on a free port that greets each connection, answers each CRLF-ended
 * line by its verb and, after DATA, gathers lines into the body until a lone dot. The step chosen
 * with setFailAt swaps one reply for a refusal, and the commands and data it receives are kept for
 * tests to inspect.
 */
#include "support/cddb/SmtpTestServer.h"

#include <QTcpSocket>

SmtpTestServer::SmtpTestServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &SmtpTestServer::onNewConnection);
}

bool SmtpTestServer::start()
{
    // Port 0 lets the system pick a free port, which port() reads back after start.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void SmtpTestServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The socket is parented to the server, so one left open is freed with it, while a closed
        // one frees itself.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(m_failAt == FailAt::Connect ? "554 testhost No SMTP service here\r\n"
                                                  : "220-testhost ESMTP ready\r\n220 testhost welcomes you\r\n");
    }
}

void SmtpTestServer::onReadyRead(QTcpSocket* socket)
{
    // Only whole lines are answered; a partial line waits in the socket until its line break
    // arrives.
    while (socket->canReadLine())
        answer(socket, socket->readLine());
}

void SmtpTestServer::answer(QTcpSocket* socket, const QByteArray& line)
{
    // In data mode each line, line break included, goes to the body and is not recorded as a
    // command.
    if (m_inData) {
        if (line == ".\r\n") {
            m_inData = false;
            socket->write("250 OK queued\r\n");
        } else {
            m_data += line;
        }
        return;
    }
    const QString command = QString::fromLatin1(line).trimmed();
    m_commands.append(command);
    // "mail FROM:<a@b>" gives "MAIL": the first word is cut at any colon and upper-cased.
    const QString verb = command.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0).toUpper();
    if (verb == QLatin1String("HELO")) {
        socket->write(m_failAt == FailAt::Helo ? "501 Syntax error in HELO\r\n" : "250 testhost\r\n");
    } else if (verb == QLatin1String("MAIL")) {
        socket->write(m_failAt == FailAt::Mail ? "550 Sender refused\r\n" : "250 OK\r\n");
    } else if (verb == QLatin1String("RCPT")) {
        socket->write("250 OK\r\n");
    } else if (verb == QLatin1String("DATA")) {
        m_inData = true;
        socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
    } else if (verb == QLatin1String("QUIT")) {
        socket->write(m_failAt == FailAt::Quit ? "500 Not now\r\n" : "221 Bye\r\n");
        // When QUIT is refused the connection stays open.
        if (m_failAt != FailAt::Quit)
            socket->disconnectFromHost();
    } else {
        socket->write("500 Command unrecognized\r\n");
    }
}
