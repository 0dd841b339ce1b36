// CDDB over HTTP: commands as the query string of a GET to the CDDB script, submissions as the
// body of a POST; the reply body is parsed when the request completes.

#include "cddb/Cddb.h"

#include "Support/core/Supportstring.h"
#include "cddb/CddbText.h"
#include "cddb/DiscId.h"
#include "vcl/core/TextCodec.h"

#include <QThread>

namespace {

const QString CrLf = QStringLiteral("\r\n");

} // namespace

struct TCddb::HttpRequest {
    QString url;
    QString startText;
    ProtocolState state = Closed;
    bool post = false;
};

QString TCddb::HelloText() const
{
    return QString::fromLatin1(UrlEncode(HelloUserAndHost(EmailUser)) + '+' + UrlEncode(ClientName) + '+'
                               + UrlEncode(ClientVersion));
}

QString TCddb::ServerUrl(const QString& path) const
{
    return QStringLiteral("http://") + ServerAddr + path;
}

QString TCddb::CommandUrl(const QString& encodedCmd) const
{
    return ServerUrl(ServerAdditionalAddr) + QStringLiteral("?cmd=") + encodedCmd + QStringLiteral("&hello=")
        + HelloText() + QStringLiteral("&proto=5");
}

bool TCddb::RequireHttp()
{
    if (ServerType == TServerType::HTTP)
        return true;
    Status(QStringLiteral("Selected server not an HTTP server"));
    return false;
}

int TCddb::http_query_gen(const QString& command)
{
    if (!RequireHttp())
        return -1;
    return StartHttpRequest(
        {CommandUrl(QString::fromLatin1(UrlEncode(command))), QStringLiteral("Querying CD"), QuerySent, false});
}

int TCddb::http_query()
{
    return http_query_gen(CddbQueryText(m_cdInfo.TOC));
}

bool TCddb::RequireChosenMatch()
{
    // Only the match of a successful query is read.
    if (m_state == MatchChosen)
        return true;
    Status(QStringLiteral("Can't perform a CDDB READ without a successful CDDB QUERY!"));
    return false;
}

bool TCddb::RequireReadableMatch()
{
    // The server chose these; they go into a command only when they look like what they are.
    if (IsCddbCategory(m_cdInfo.Category.trimmed()) && IsDiscIdText(m_cdInfo.DiscId.trimmed()))
        return true;
    Status(QStringLiteral("CDDB Component Internal Error: the match holds no valid category and disc id"));
    return false;
}

int TCddb::http_read()
{
    if (!RequireChosenMatch() || !RequireHttp() || !RequireReadableMatch())
        return -1;
    const QString url = CommandUrl(QStringLiteral("cddb+read+") + m_cdInfo.Category.trimmed() + QLatin1Char('+')
                                   + m_cdInfo.DiscId.trimmed());
    const int started = StartHttpRequest({url, QStringLiteral("Reading CD info"), ReadSent, false});
    // A read starts from an empty entry, so nothing of an earlier disc can pass for its answer.
    if (started == 0)
        m_entryLines.fill(QString());
    return started;
}

int TCddb::http_read_gen(const QString& unused)
{
    Q_UNUSED(unused);
    return http_read();
}

int TCddb::http_sites()
{
    if (!RequireHttp())
        return -1;
    return StartHttpRequest({CommandUrl(QStringLiteral("sites")), QStringLiteral("Getting sites"), SitesRequested, false});
}

int TCddb::http_submit()
{
    if (!RequireHttp())
        return -1;
    const QString startText = SubmissionType == TSubmissionType::TEST ? QStringLiteral("Test-submitting CD info")
                                                                      : QStringLiteral("Submitting CD info");
    return StartHttpRequest({ServerUrl(QStringLiteral("/~cddb/submit.cgi")), startText, SubmissionPosted, true});
}

QByteArray TCddb::SubmitBody() const
{
    QString body;
    for (const QString& line : m_entryLines) {
        if (line.trimmed().isEmpty())
            break;
        body += line + CrLf;
    }
    return body.toLatin1();
}

QList<CddbHttpClient::Header> TCddb::SubmitHeaders() const
{
    // Every value is kept to one line, so none can add a header of its own.
    const auto value = [](const QString& text) { return ReplaceLineBreaks(text, QStringLiteral(" ")).toLatin1(); };
    return {
        {"Category", value(m_cdInfo.Category.trimmed())},
        {"Discid", CddbDiscIdText(m_cdInfo.TOC).toUpper().toLatin1()},
        {"User-Email", value(EmailUser)},
        {"Submit-Mode", SubmissionType == TSubmissionType::TEST ? QByteArray("test") : QByteArray("submit")},
        {"X-Cddbd-Note", value(m_noteToUser)},
    };
}

int TCddb::StartHttpRequest(const HttpRequest& request)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The one HTTP client serves one request at a time; the one under way goes on.
    if (m_http->isBusy()) {
        Status(RequestFailureText(request.post, QStringLiteral("Another request is under way")));
        return -1;
    }
    Status(request.startText);
    DataExchange(request.url + CrLf);
    const QUrl url(request.url, QUrl::TolerantMode);
    const bool started = request.post ? m_http->post(url, SubmitBody(), SubmitHeaders()) : m_http->get(url);
    if (!started) {
        m_state = RequestFailed;
        Status(RequestFailureText(request.post, m_http->reasonPhrase()));
        return -1;
    }
    m_state = request.state;
    return 0;
}

QString TCddb::RequestFailureText(bool post, const QString& reason) const
{
    return QStringLiteral("CDDB Component Internal Error: THttpCli.%1 failed because of error \"%2\"")
        .arg(post ? QStringLiteral("PostAsync") : QStringLiteral("GetAsync"), reason);
}

void TCddb::HttpOnRequestDone(const CddbHttpClient::Result& result)
{
    const ProtocolState requestState = m_state;
    if (result.ok) {
        // Level 5 replies are ISO-8859-1. The traffic is told once, however long the reply.
        const QString body = QString::fromLatin1(result.body);
        DataExchange(body);
        FinishReply(requestState, TextCodec::SplitLines(body));
    } else {
        FailRequest(requestState, result.reason);
    }
    if (OnRequestDone)
        OnRequestDone();
}

void TCddb::FailRequest(ProtocolState requestState, const QString& reason)
{
    m_state = RequestFailed;
    Status(RequestFailureText(requestState == SubmissionPosted, reason));
}

void TCddb::FinishReply(ProtocolState requestState, const QStringList& lines)
{
    const auto parseAll = [&](const std::function<void(const QString&)>& parser) {
        return ParseReplyLines(requestState, [&] {
            for (const QString& line : lines)
                parser(line);
        });
    };
    const auto complete = [&] {
        if (m_state != requestState)
            return true;
        FailRequest(requestState, QStringLiteral("Incomplete or unexpected CDDB reply"));
        return false;
    };
    switch (requestState) {
    case QuerySent:
        if (parseAll([this](const QString& line) { ParseQuery(line); }) && complete())
            Status(QStringLiteral("Query Parsed"));
        break;
    case SitesRequested:
        if (parseAll([this](const QString& line) { ParseSites(line); }))
            complete();
        break;
    case ReadSent:
        // A failed read has told its reason already and leaves the disc in hand as it was.
        if (!parseAll([this](const QString& line) { ParseRead(line); }) || !complete() || m_state != EntryRead)
            break;
        if (ParseReplyLines(requestState, [this] { ParseCurrentEntry(); }))
            Status(QStringLiteral("Read Parsed"));
        break;
    case SubmissionPosted:
        parseAll([this](const QString& line) { ParseSubmit(line); });
        break;
    default:
        break;
    }
}

bool TCddb::ParseReplyLines(ProtocolState requestState, const std::function<void()>& parse)
{
    // Only the parser's own faults end the request here; a host handler's exception goes on
    // to the host's caller as it was raised.
    try {
        parse();
        return true;
    } catch (const ECddbReplyError& error) {
        FailRequest(requestState, error.Message());
        return false;
    }
}
