// The CDDB line protocol over a TCP connection kept open between commands: the host sends one
// command at a time and waits for the texts its reply gives.

#include "cddb/Cddb.h"

#include "cddb/CddbLineSocket.h"
#include "cddb/CddbText.h"
#include "cddb/DiscId.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr quint16 DefaultCddbpPort = 8880;

} // namespace

void TCddb::Connect()
{
    if (ServerType != TServerType::CDDBP)
        return;
    bool valid = ServerPort.isEmpty();
    const quint16 port = valid ? DefaultCddbpPort : ServerPort.toUShort(&valid);
    if (!valid || port == 0) {
        FailConnection(QStringLiteral("Invalid port \"%1\"").arg(ServerPort));
        return;
    }
    m_socket->connectToHost(ServerAddr, port);
}

int TCddb::SendHello()
{
    if (m_state < 0)
        Connect();
    return SendCommand(QStringLiteral("cddb hello %1 %2 %3").arg(HelloUserAndHost(EmailUser), ClientName, ClientVersion),
                       HelloSent, QStringLiteral("Sending hello..."));
}

int TCddb::GetSites()
{
    if (m_state < 0)
        Connect();
    const int sent = SendCommand(QStringLiteral("sites"), SitesRequested, QStringLiteral("Getting sites..."));
    if (sent < 0)
        m_state = NoSites;
    return sent;
}

int TCddb::Proto()
{
    if (!RequireConnection())
        return -1;
    return SendCommand(QStringLiteral("proto 5"), ProtocolRequested, QStringLiteral("Setting protocol level"));
}

int TCddb::Query()
{
    if (!RequireConnection() || !RequireLogin())
        return -1;
    return SendCommand(CddbQueryText(m_cdInfo.TOC), QuerySent, QStringLiteral("Querying CD"));
}

int TCddb::Read()
{
    if (!RequireConnection() || !RequireLogin() || !RequireChosenMatch() || !RequireReadableMatch())
        return -1;
    const QString command = QStringLiteral("cddb read %1 %2").arg(m_cdInfo.Category.trimmed(),
                                                                  m_cdInfo.DiscId.trimmed().toLower());
    const int sent = SendCommand(command, ReadSent, QStringLiteral("Reading CD info"));
    // A read starts from an empty entry, so nothing of an earlier disc can pass for its answer.
    if (sent >= 0)
        m_entryLines.fill(QString());
    return sent;
}

int TCddb::Quit()
{
    if (!RequireConnection())
        return -1;
    const int sent = SendCommand(QStringLiteral("quit"), QuitSent, QStringLiteral("Quitting"));
    if (sent >= 0)
        Status(QStringLiteral("Closing connection"));
    return sent;
}

void TCddb::Disconnect()
{
    Status(QStringLiteral("Closing connection"));
    if (!m_socket->isClosed())
        m_socket->close();
    Status(QStringLiteral("Connection closed"));
}

bool TCddb::RequireConnection()
{
    if (m_state >= 0)
        return true;
    Status(QStringLiteral("Not connected"));
    return false;
}

bool TCddb::RequireLogin()
{
    if (m_loggedIn)
        return true;
    Status(QStringLiteral("Not logged in"));
    return false;
}

int TCddb::SendCommand(const QString& command, ProtocolState sentState, const QString& sentText)
{
    const qint64 sent = m_socket->sendLine(command);
    if (sent < 0) {
        Status(QStringLiteral("CDDB Component Internal Error: TICSSocket.SendStr failed"));
        return -1;
    }
    m_state = sentState;
    Status(sentText);
    DataExchange(command + CrLf);
    return int(sent);
}

void TCddb::IsConnected()
{
    m_state = Connected;
}

void TCddb::IsDisconnected()
{
    FlushLineTraffic();
    m_state = Closed;
    m_loggedIn = false;
}

void TCddb::SocketDataAvailable(const QString& line)
{
    const QString received = TrimControls(line);
    m_lineTraffic += received + CrLf;
    const ProtocolState awaiting = m_state;
    TParseResults results;
    // Only the parser's own faults end the connection here; a host handler's exception goes on.
    try {
        results = DispatchLine(received);
    } catch (const ECddbReplyError& error) {
        FailConnection(error.Message());
        return;
    }
    // The traffic of a reply is told once, when its last line has come.
    if (EndsReply(awaiting, results)) {
        m_socket->endOfReply();
        FlushLineTraffic();
    }
}

// A reply ends with the line that moves the conversation on or says the server is ready; a
// line that does neither leaves the reply, its time limit and its size cap running.
bool TCddb::EndsReply(ProtocolState awaiting, const TParseResults& results) const
{
    if (results.contains(TParseResult::MoreInputStoC))
        return false;
    return m_state != awaiting || results.contains(TParseResult::Ready);
}

// The state is tested in this order, each test after the parser before it has run; no parser
// moves to a state tested later, so a line is parsed once.
TParseResults TCddb::DispatchLine(const QString& line)
{
    TParseResults results;
    if (m_state == Connected)
        results = ParseSignOnBanner(line);
    if (m_state == HelloSent)
        results = ParseHello(line);
    if (m_state == SitesRequested)
        results = ParseSites(line);
    if (m_state == ProtocolRequested)
        results = ParseProto(line);
    if (m_state == QuerySent)
        results = ParseQuery(line);
    if (m_state == ReadSent)
        results = ParseRead(line);
    if (m_state == QuitSent)
        EndQuit();
    return results;
}

void TCddb::EndQuit()
{
    Status(QStringLiteral("Connection closed"));
    m_state = Closed;
    m_socket->close();
}

void TCddb::FailConnection(const QString& reason)
{
    // A server may close after "quit" without its goodbye line: the conversation is over as asked.
    if (m_state == QuitSent) {
        FlushLineTraffic();
        EndQuit();
        return;
    }
    FlushLineTraffic();
    m_state = Closed;
    m_loggedIn = false;
    m_socket->close();
    Status(QStringLiteral("CDDB Component Internal Error: TICSSocket failed because of error \"%1\"").arg(reason));
}

void TCddb::FlushLineTraffic()
{
    if (!m_lineTraffic.isEmpty())
        DataExchange(std::exchange(m_lineTraffic, QString()));
}
