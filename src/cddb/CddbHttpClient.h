#pragma once
// Asynchronous HTTP/1.0 GET and POST for the CDDB client: one request at a time, each on a
// connection of its own that is closed at once when the request ends, with a time limit and a
// cap on the whole reply (status line and header included), through an optional HTTP proxy.
// GUI thread only, and it never blocks it; owns the socket of the request under way.

#include "cddb/HttpReplyReader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

class CddbHttpClient : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool ok = false;
        QByteArray body;
        QString reason; // the reply's reason phrase or what went wrong
    };
    using Header = std::pair<QByteArray, QByteArray>;
    // Far above any real entry; a longer reply fails instead of filling the memory.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;
    // What the socket may hold before the client takes it: one read.
    static constexpr qint64 ReadChunkBytes = 64 * 1024;
    // Called once per started request, after the client is free for the next one.
    using DoneHandler = std::function<void(const Result&)>;

    explicit CddbHttpClient(QObject* parent = nullptr);
    ~CddbHttpClient() override;

    void setDoneHandler(DoneHandler handler) { m_onDone = std::move(handler); }
    bool isBusy() const { return m_socket != nullptr; }

    // Only while the client is not busy. False, with reasonPhrase() telling why, when the
    // request could not be started; the done handler is never called before they return.
    bool get(const QUrl& url);
    bool post(const QUrl& url, const QByteArray& body, const QList<Header>& headers);
    QString reasonPhrase() const { return m_reason; }

    QString proxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const QString& address) { m_proxyAddress = address; }
    QString proxyPort() const { return m_proxyPort; }
    void setProxyPort(const QString& port) { m_proxyPort = port; }

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    // The most reply bytes held at once during the last request, the socket's included.
    qint64 largestHeldBytes() const { return m_largestHeld; }

private:
    bool start(const QUrl& url, const QByteArray& method, const QList<Header>& headers, const QByteArray& body);
    QByteArray requestHead(const QUrl& url, const QByteArray& method, const QList<Header>& headers) const;
    bool viaProxy() const { return !m_proxyAddress.isEmpty(); }
    void onReadyRead();
    void onSocketError();
    // Reads what has arrived; false once the reply has ended, well or not.
    bool readArrivedBytes();
    void finishReply(HttpReplyReader::Progress progress);
    // Ends the request under way: its connection is closed at once, then the done handler runs.
    void finish(const Result& result);
    void closeConnection();

    QTcpSocket* m_socket = nullptr; // the request's connection, while one is under way
    QByteArray m_request;
    std::optional<HttpReplyReader> m_reply;
    QTimer m_timer;
    qint64 m_largestHeld = 0;
    QString m_reason;
    QString m_proxyAddress;
    QString m_proxyPort;
    int m_timeoutMs = 30000;
    DoneHandler m_onDone;
};
