#pragma once
// A CDDB server for tests: protocol level 5 over HTTP on 127.0.0.1, answering query, read and
// sites from a small database and submissions with the header checks of a real server. It can
// be told to misbehave. Lives on the thread that created it; records every request it gets.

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
    // with a match list of about hugeReplyBytes (4 MB unless set).
    enum class Fault { None, NoFinalLineBreak, TruncatedReply, HtmlPage, Http404, Http500, ResetConnection, NeverReply, HugeReply };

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

    const QList<Request>& requests() const { return m_requests; }
    QString lastCommand() const;

private:
    void onNewConnection();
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
    QList<Entry> m_entries;
    QStringList m_sites;
    QList<Request> m_requests;
    Fault m_fault = Fault::None;
    int m_queryCode = 0;
    int m_readCode = 0;
    qsizetype m_hugeReplyBytes = 4 * 1000 * 1000;
};
