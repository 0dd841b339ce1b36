/*
 * Drives an SMTP conversation as a queue of steps. Each step is a command line and the reply codes
 * that accept it. start() loads the steps of one request and sends the first. onReadyRead()
 * assembles replies, possibly spread over several lines. onReply() checks each one against the
 * head step and then sends the next. finish() ends the request on success, rejection, socket error
 * or timeout and reports the request and its code through m_events.done.
 */
#include "cddb/SmtpClient.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

constexpr quint16 SmtpPort = 25;
constexpr qint64 MaxLineBytes = 64 * 1024;

const QRegularExpression& LineBreaks()
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return breaks;
}

// A header's value on one line, whatever it was given.
QString OneLine(const QString& value)
{
    return QString(value).replace(LineBreaks(), QStringLiteral(" "));
}

} // namespace

SmtpClient::SmtpClient(QObject* parent) : QObject(parent)
{
    // A bounded read buffer keeps a line without a break from growing past MaxLineBytes.
    // onReadyRead() fails the request when that limit is reached.
    m_socket.setReadBufferSize(MaxLineBytes);
    m_timer.setSingleShot(true);
    // The timer is restarted for every step, so each reply gets the full timeout.
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(-1, QStringLiteral("Request timed out")); });
    connect(&m_socket, &QTcpSocket::readyRead, this, &SmtpClient::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &SmtpClient::onSocketError);
}

SmtpClient::~SmtpClient()
{
    // Closing the socket as it goes tells no one.
    m_socket.disconnect(this);
}

quint16 SmtpClient::PortNumber(const QString& port)
{
    // "smtp" in any case gives 25. A number outside 0-65535, or any other text, gives 0.
    if (port.trimmed().compare(QLatin1String("smtp"), Qt::CaseInsensitive) == 0)
        return SmtpPort;
    bool ok = false;
    const quint16 number = port.trimmed().toUShort(&ok);
    return ok ? number : 0;
}

void SmtpClient::connectToServer(const QString& host, quint16 port)
{
    m_socket.abort();
    m_socket.connectToHost(host, port);
    // A step with no command sends nothing and waits for the server's 220 greeting.
    start(Request::Connect, {Step{{}, {220}}});
}

void SmtpClient::helo(const QString& clientHost)
{
    start(Request::Helo, {Step{"HELO " + OneLine(clientHost).toLatin1(), {250}}});
}

void SmtpClient::mail(const Message& message)
{
    // RCPT is accepted with 250 or 251. The message itself goes in as one step once the server has
    // answered DATA with 354.
    start(Request::Mail, {
                             Step{"MAIL FROM:<" + OneLine(message.from).toLatin1() + '>', {250}},
                             Step{"RCPT TO:<" + OneLine(message.to).toLatin1() + '>', {250, 251}},
                             Step{"DATA", {354}},
                             Step{dataBlock(message), {250}},
                         });
}

void SmtpClient::quit()
{
    start(Request::Quit, {Step{"QUIT", {221}}});
}

void SmtpClient::abort()
{
    m_timer.stop();
    m_busy = false;
    m_steps.clear();
    m_socket.abort();
}

void SmtpClient::start(Request request, QList<Step> steps)
{
    m_request = request;
    m_steps = std::move(steps);
    m_busy = true;
    m_error.clear();
    m_replyText.clear();
    m_replyBytes = 0;
    sendNextStep();
}

void SmtpClient::sendNextStep()
{
    // When the queue runs dry, every step has been accepted and the request succeeds.
    if (m_steps.isEmpty()) {
        finish(0, QString());
        return;
    }
    const QByteArray& command = m_steps.first().command;
    if (!command.isEmpty()) {
        // Nothing is written before the connection is open.
        if (m_socket.state() != QAbstractSocket::ConnectedState) {
            finish(-1, QStringLiteral("Not connected"));
            return;
        }
        // The data block already ends in CR LF, so it gets no second line break.
        const QByteArray line = command.endsWith("\r\n") ? command : command + "\r\n";
        m_socket.write(line);
        if (m_events.display)
            m_events.display(QString::fromLatin1(line.chopped(2)));
    }
    m_timer.start(m_timeoutMs);
}

void SmtpClient::onReadyRead()
{
    while (m_busy && m_socket.canReadLine()) {
        QByteArray line = m_socket.readLine();
        m_replyBytes += line.size();
        // m_replyBytes sums the lines of one reply, even a reply of many lines, and is reset when
        // that reply ends.
        if (m_replyBytes > MaxReplyBytes) {
            finish(-1, QStringLiteral("Reply longer than %1 bytes").arg(MaxReplyBytes));
            return;
        }
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromLatin1(line);
        if (m_events.display)
            m_events.display(text);
        // "250-" goes on, "250 " ends a reply.
        bool isCode = false;
        const int code = text.left(3).toInt(&isCode);
        // The line must start with three digits followed by nothing, a blank or "-". Any other
        // line ends the request with code -1.
        if (!isCode || text.size() < 3 || (text.size() > 3 && text.at(3) != u' ' && text.at(3) != u'-')) {
            finish(-1, QStringLiteral("Unexpected reply \"%1\"").arg(text));
            return;
        }
        // Example: "250-first" and then "250 ok" combine to "first ok". A bare "250" adds an empty
        // text.
        m_replyText += (m_replyText.isEmpty() ? QString() : QStringLiteral(" ")) + text.mid(4);
        if (text.size() > 3 && text.at(3) == u'-')
            continue;
        m_replyBytes = 0;
        onReply(code, std::exchange(m_replyText, QString()));
    }
    if (m_busy && m_socket.bytesAvailable() >= MaxLineBytes)
        finish(-1, QStringLiteral("Line longer than %1 bytes").arg(MaxLineBytes));
}

void SmtpClient::onReply(int code, const QString& text)
{
    // Each reply answers the oldest step that has not yet been answered.
    const Step step = m_steps.takeFirst();
    if (!step.accepted.contains(code)) {
        // A rejection reports the server's own code. Local failures report -1.
        finish(code, QStringLiteral("%1 %2").arg(code).arg(text));
        return;
    }
    sendNextStep();
}

void SmtpClient::onSocketError()
{
    if (m_busy)
        finish(-1, m_socket.errorString());
}

void SmtpClient::finish(int error, const QString& message)
{
    m_timer.stop();
    m_busy = false;
    m_steps.clear();
    m_error = message;
    // Any error drops the connection. A successful QUIT closes it in order. Any other success
    // keeps it open for the next request.
    if (error != 0)
        m_socket.abort();
    else if (m_request == Request::Quit)
        m_socket.disconnectFromHost();
    if (m_events.done)
        m_events.done(m_request, error);
}

QByteArray SmtpClient::dataBlock(const Message& message)
{
    QStringList headers = {
        QStringLiteral("From: ") + OneLine(message.from),
        QStringLiteral("Sender: ") + OneLine(message.from),
        QStringLiteral("To: ") + OneLine(message.to),
        QStringLiteral("Subject: ") + OneLine(message.subject),
        QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date),
        QStringLiteral("MIME-Version: 1.0"),
        QStringLiteral("Content-Type: text/plain; charset=iso-8859-1"),
        QStringLiteral("Content-Transfer-Encoding: 8bit"),
    };
    QByteArray block;
    // Splitting the lines after the callback still keeps empty lines out of the header block.
    for (QString& header : headers) {
        if (m_events.headerLine)
            m_events.headerLine(header);
        // An empty line would end the headers.
        for (const QString& line : header.split(LineBreaks(), Qt::SkipEmptyParts))
            block += line.toLatin1() + "\r\n";
    }
    block += "\r\n";
    for (const QString& text : message.lines) {
        // Every line break in a text becomes CR LF, so a bare CR or LF never reaches the server.
        for (const QString& line : text.split(LineBreaks())) {
            // A line starting with "." gains one, which the server takes off again.
            block += (line.startsWith(QLatin1Char('.')) ? "." : "") + line.toLatin1() + "\r\n";
        }
    }
    // The lone "." line ends the message for the server.
    return block + ".\r\n";
}
