#pragma once
// TCddb: the CDDB client component. It holds the server settings and the client identity,
// the disc record a lookup fills, the match lines, the entry lines and the server list; it
// talks CDDB over HTTP and over the line protocol, submits entries by mail and keeps discs in
// a local database through the local CDDB library. It never raises on a network or protocol
// failure: outcomes are texts through OnStatusMessage, traffic goes through OnDataExchange.
// GUI thread only; owns its HTTP client, its line socket, its mail client and the drive access
// it was given.

#include "cddb/CddbDriveAccess.h"
#include "cddb/CddbHttpClient.h"
#include "cddb/SmtpClient.h"
#include "cddb/CddbTypes.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class CddbLineSocket;
class TLocalCDDB;

class TCddb : public QObject {
    Q_OBJECT

public:
    // Reading a TOC may wait for a drive to spin up, so construction does it only when asked.
    enum class InitialToc { Skip, Read };

    // Where the protocol stands; State() gives these numbers.
    enum ProtocolState : int {
        Closed = -1,
        Connected = 0,
        ProtocolLevelIllegal = 0,
        HelloSent = 1,
        HandshakeDone = 2,
        MatchChosen = 3,
        MatchesReceived = 4,
        NoMatch = 5,
        QuerySent = 6,
        SitesRequested = 7,
        SitesReceived = 8,
        ProtocolRequested = 9,
        ProtocolLevel5 = 10,
        ReadSent = 11,
        EntryRead = 12,
        ReadRefused = 13,
        SubmissionPosted = 14,
        QuitSent = 15,
        RequestFailed = 16,
        ReadOnlyAllowed = 17,
        ReadWriteAllowed = 18,
        NoSites = 19,
        MailSubmitting = 20,
        MailFailed = 21,
    };

    explicit TCddb(QObject* owner = nullptr, std::unique_ptr<CddbDriveAccess> drives = nullptr,
                   InitialToc initialToc = InitialToc::Skip);
    ~TCddb() override;

    // Published properties.
    bool InternalTOCRetrieve = false; // the component reads the disc's TOC itself
    QString LocalCDDBPath = QStringLiteral("./");
    QString LocalCDDBDLLPath = QStringLiteral("./LocalCDDB.so");
    TStatusEvent OnStatusMessage;
    TStatusEvent OnDataExchange;
    TMatchEvent OnMatch;
    // Called once when an HTTP request has ended and its reply, if any, has been handled.
    std::function<void()> OnRequestDone;
    QString EmailUser;
    QString EmailSubmit = QStringLiteral("test-submit@freedb.org");
    // The mailboxes smtp_submit puts into EmailSubmit for a test and for a real submission.
    QString EmailTestMailbox = QStringLiteral("test-submit@freedb.org");
    QString EmailSubmitMailbox = QStringLiteral("freedb-submit@freedb.org");
    QString ServerAddr;
    QString ServerAdditionalAddr = QStringLiteral("/~cddb/cddb.cgi");
    QString ServerPort;
    TServerType ServerType = TServerType::CDDBP;
    QString ServerLatitude;
    QString ServerLongitude;
    QString ServerDescription;
    TSubmissionType SubmissionType = TSubmissionType::TEST;
    QString MailServerAddress;
    QString MailServerPort = QStringLiteral("smtp");
    QString ClientName = QStringLiteral("GrelvantCddb");
    QString ClientVersion = QStringLiteral("1.1");
    QString ClientComments;
    int Tag = 0;

    QString NoteToUser() const { return m_noteToUser; }
    // Keeps the first 70 characters.
    void SetNoteToUser(const QString& text);
    QString ProxyAddress() const;
    void SetProxyAddress(const QString& address);
    QString ProxyPort() const;
    void SetProxyPort(const QString& port);
    // Time limit of every HTTP request, line-protocol reply and mail step.
    int requestTimeoutMs() const;
    void setRequestTimeoutMs(int milliseconds);

    // The disc in hand; the caller reads and changes the fields in place.
    TCDInfo& GetCDInfo() { return m_cdInfo; }
    void SetCDInfo(const TCDInfo& info) { m_cdInfo = info; }
    // Index accessors raise Exception("Range check error") outside 0..511 and 0..99.
    QString GetEntryLine(int index) const;
    void SetEntryLine(int index, const QString& text);
    TServer& GetServerByIndex(int index);
    void SetServerByIndex(int index, const TServer& server);
    const TMatchArray& Matches() const { return m_matches; }
    const TCdRoms& CdRoms() const { return m_cdRoms; }
    int State() const { return m_state; }
    bool LoggedIn() const { return m_loggedIn; }

    // Drives, named by device path. Each lists the drives once, then reads the chosen one.
    bool ChangeActiveDrive(quint8 index);
    bool ChangeActiveDrivePath(const QString& devicePath);
    bool RefreshDrives();
    quint8 GetActiveDrive() const { return m_cdRoms.ActiveDrive; }
    QString GetActiveDrivePath();

    // Reply parsers, chosen by State; each reports its texts and returns what the line meant.
    TParseResults Parse(const QString& line);
    TParseResults ParseSignOnBanner(const QString& line);
    TParseResults ParseHello(const QString& line);
    TParseResults ParseProto(const QString& line);
    TParseResults ParseSites(const QString& line);
    TParseResults ParseQuery(const QString& line);
    TParseResults ParseRead(const QString& line);
    void ParseSubmit(const QString& line);

    // xmcd entries: EntryLines into CDInfo (raises ECddbReplyError for a bad number, leaving CDInfo
    // as it was) and CDInfo into EntryLines (false when the entry does not fit).
    void ParseCurrentEntry();
    bool FormCurrentEntry();

    // CDDB over HTTP: 0 when the request was started, -1 when not.
    int http_query_gen(const QString& command);
    int http_query();
    int http_read();
    int http_read_gen(const QString& unused);
    int http_sites();
    int http_submit();
    // The HTTP client's completion: parses the reply by the state the request left.
    void HttpOnRequestDone(const CddbHttpClient::Result& result);

    // CDDB line protocol over TCP: each call sends one command and returns the bytes sent, or
    // -1 having said why; the replies come through SocketDataAvailable.
    void Connect();
    int SendHello();
    int GetSites();
    int Proto();
    int Query();
    int Read();
    int Quit();
    void Disconnect();
    // The line socket's events.
    void IsConnected();
    void IsDisconnected();
    void SocketDataAvailable(const QString& line);

    // Submission by mail of the entry in EntryLines: 0 when the mail exchange has started.
    int smtp_submit();
    // The mail client's events.
    void SmtpOnRequestDone(SmtpClient::Request request, int error);
    void SmtpOnDisplay(const QString& text);
    void SmtpOnHeaderLine(QString& line);

    // The local database through the local CDDB library; each returns the library's result.
    // Relative paths of the library and the database are taken in the program folder.
    int ParseEntry();
    int FormEntry();
    int SaveInfoToLocalCDDB();
    int ReadInfoFromLocalCDDB();
    TMatches& FindMatchesFromLocalCDDB(TMatches& matches);

private:
    struct CodeReply;
    struct HttpRequest;

    // False, having said so, when there is no drive interface.
    bool RequireDriveInterface();
    void ListDrives();
    bool ReadDrive(quint8 index);
    void Status(const QString& text);
    void DataExchange(const QString& text);

    std::optional<TParseResults> ApplyCodeReply(int code, std::span<const CodeReply> table);
    TParseResults ParseCodeTable(const QString& line, std::span<const CodeReply> table);
    int AskForMatch();
    void ApplyMatch(const QString& matchLine);
    TParseResults EndMatchList();
    void AddSite(const QString& line);

    QString HelloText() const;
    QString ServerUrl(const QString& path) const;
    // The GET URL of a command whose text is already URL-encoded.
    QString CommandUrl(const QString& encodedCmd) const;
    // False, having said so, when the server is not an HTTP server.
    bool RequireHttp();
    // False, having said so, when no match is chosen, or when it cannot be part of a command.
    bool RequireChosenMatch();
    bool RequireReadableMatch();
    QList<CddbHttpClient::Header> SubmitHeaders() const;
    QByteArray SubmitBody() const;
    int StartHttpRequest(const HttpRequest& request);
    QString RequestFailureText(bool post, const QString& reason) const;
    void FailRequest(ProtocolState requestState, const QString& reason);
    void FinishReply(ProtocolState requestState, const QStringList& lines);
    // Runs a parse; false, having failed the request, when the reply cannot be read.
    bool ParseReplyLines(ProtocolState requestState, const std::function<void()>& parse);

    bool RequireConnection();
    bool RequireLogin();
    int SendCommand(const QString& command, ProtocolState sentState, const QString& sentText);
    TParseResults DispatchLine(const QString& line);
    bool EndsReply(ProtocolState awaiting, const TParseResults& results) const;
    // The end of the conversation that "quit" asked for.
    void EndQuit();
    void FailConnection(const QString& reason);
    void FlushLineTraffic();

    void FailMail(const QString& step, const QString& reason);
    bool PrepareMail(SmtpClient::Message& message);

    // Runs a call on a bridge to the local library; -1, having said so, without a library.
    int WithLocalCddb(const std::function<int(TLocalCDDB&)>& call);
    void ReportLocalResult(int result, std::initializer_list<std::pair<int, const char*>> texts);

    std::unique_ptr<CddbDriveAccess> m_drives;
    CddbHttpClient* m_http;
    CddbLineSocket* m_socket;
    SmtpClient* m_smtp;
    QString m_lineTraffic;
    SmtpClient::Message m_mail;
    TCdRoms m_cdRoms;
    TCDInfo m_cdInfo;
    TMatchArray m_matches;
    std::array<QString, MaxEntryLines> m_entryLines;
    TServerArray m_servers;
    ProtocolState m_state = Closed;
    bool m_loggedIn = false;
    QString m_noteToUser = QStringLiteral("Submitted with the Grelvant CDDB component");
};
