#pragma once
// A CDDB server for tests on 127.0.0.1: over HTTP (protocol level 5) or the line protocol
// (the level the client asks for; ISO-8859-1 below level 6, UTF-8 from it), answering query,
// read and sites from a small database and HTTP submissions with the header checks of a real
// server. It can be told to misbehave. Lives on the thread that created it; records every
// request and every line-protocol command it gets.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class CddbTestServer : public QObject {
    Q_OBJECT

public:
    // TruncatedReply drops the reply's last line (the closing "." of a list); HugeReply answers
    // with a match list of about hugeReplyBytes (4 MB unless set); LongLine with one line of
    // 70,000 bytes. Over the line protocol faults apply to the replies of hello, query, read and
    // sites, and two more of the line protocol alone: Drip answers with a "211" line every few
    // milliseconds, EndlessReply with "211" lines as fast as the client takes them, both without end.
    // Five more of HTTP alone, each after a request: EndlessHeaderLines sends "200 OK" and header
    // lines without end, EndlessHeaderLine one header line that never ends, EndlessStatusLine a
    // status line that never ends, HeaderDrip a header line every few milliseconds without end;
    // CutAfterStatusLine closes the connection after "HTTP/1.1 200 OK". Three more of HTTP change
    // how a reply is framed: InterimContinue sends "HTTP/1.1 100 Continue" before it, Chunked
    // sends its body in chunks, UnreadableTransferCoding claims the codings "gzip, chunked".
    enum class Fault {
        None, NoFinalLineBreak, TruncatedReply, HtmlPage, Http404, Http500, ResetConnection, NeverReply, HugeReply,
        LongLine, Drip, EndlessReply, EndlessHeaderLines, EndlessHeaderLine, EndlessStatusLine, HeaderDrip,
        CutAfterStatusLine, InterimContinue, Chunked, UnreadableTransferCoding,
    };

    struct Entry {
        QString category;
        QString discId;
        QString title;      // "Artist / Title", as a match line shows it
        int trackCount = 0; // a query with this track count and no exact id matches inexactly
        QStringList lines;  // the xmcd entry
    };

    struct Request {
        QByteArray method;
        QByteArray host; // the Host header, or the host of a proxy request's absolute URL
        QByteArray path;
        QMap<QString, QString> query; // decoded form fields: cmd, hello, proto
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit CddbTestServer(QObject* parent = nullptr);

    bool start();
    // "127.0.0.1:<port>", what a client puts as its server address.
    QString address() const;
    quint16 port() const { return m_server.serverPort(); }

    void addEntry(const Entry& entry) { m_entries.append(entry); }
    void addSite(const QString& line) { m_sites.append(line); }
    // Faults apply to every following request.
    void setFault(Fault fault) { m_fault = fault; }
    // Answers every following query (or read) with this code instead of looking it up.
    void setQueryCode(int code) { m_queryCode = code; }
    void setReadCode(int code) { m_readCode = code; }
    void setHugeReplyBytes(qsizetype bytes) { m_hugeReplyBytes = bytes; }
    // Every following HTTP request is answered this long after it has come, as a slow server does.
    void setReplyDelayMs(int milliseconds) { m_replyDelayMs = milliseconds; }
    // Connections the server holds open: a client's closed connection is gone from here.
    int openConnections() const { return m_openConnections; }
    // The line protocol instead of HTTP on every following connection, greeting with the
    // banner code (200, 201, 432, or 999 for a line no server sends) and answering a hello with the hello code (200, 402, 431).
    void setLineProtocol(bool on) { m_lineProtocol = on; }
    void setBannerCode(int code) { m_bannerCode = code; }
    // Off: "quit" closes the connection without the goodbye line.
    void setQuitReplied(bool replied) { m_quitReplied = replied; }
    void setHelloCode(int code) { m_helloCode = code; }
    const QStringList& lineCommands() const { return m_lineCommands; }

    const QList<Request>& requests() const { return m_requests; }
    QString lastCommand() const;

private:
    struct LineSession {
        int level = 1;
        bool shookHands = false;
    };

    void onNewConnection();
    void startLineSession(QTcpSocket* socket);
    void onLineReadyRead(QTcpSocket* socket);
    void answerLine(QTcpSocket* socket, LineSession& session, const QString& command);
    QStringList answerProto(LineSession& session, const QStringList& words) const;
    QStringList answerHello(LineSession& session, const QStringList& words) const;
    // Sends a reply with the fault applied; false when the connection is gone.
    bool sendReply(QTcpSocket* socket, const LineSession& session, QStringList lines, bool faulty);
    // Writes linesPerTick "211" lines every intervalMs while the socket lives and holds little unsent.
    static void streamLines(QTcpSocket* socket, int intervalMs, int linesPerTick);
    // Writes bytes every intervalMs while the socket lives and holds little unsent.
    static void streamBytes(QTcpSocket* socket, int intervalMs, const QByteArray& bytes);
    // The HTTP faults that answer with a head that never ends; false for the others.
    static bool sendEndlessHead(QTcpSocket* socket, Fault fault);
    void onReadyRead(QTcpSocket* socket);
    bool parseRequest(const QByteArray& data, Request& request) const;
    void respond(QTcpSocket* socket, const Request& request);
    void sendHttp(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body);
    QStringList answer(const Request& request) const;
    QStringList answerCommand(const QString& command) const;
    QStringList answerQuery(const QStringList& words) const;
    QStringList answerRead(const QStringList& words) const;
    QStringList answerSites() const;
    QStringList answerSubmit(const Request& request) const;
    QString matchLine(const Entry& entry) const;
    QStringList hugeMatchList() const;

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QTcpSocket*, LineSession> m_sessions;
    QStringList m_lineCommands;
    bool m_lineProtocol = false;
    int m_bannerCode = 200;
    bool m_quitReplied = true;
    int m_helloCode = 200;
    QList<Entry> m_entries;
    QStringList m_sites;
    QList<Request> m_requests;
    Fault m_fault = Fault::None;
    int m_queryCode = 0;
    int m_readCode = 0;
    qsizetype m_hugeReplyBytes = 4 * 1000 * 1000;
    int m_replyDelayMs = 0;
    int m_openConnections = 0;
};
