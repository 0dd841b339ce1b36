#pragma once
// Asynchronous HTTP GET and POST for the CDDB client: one request at a time, each with a time
// limit and a cap on the reply's size, through an optional HTTP proxy. GUI thread only; owns
// its network access manager.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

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
    // What the network layer may hold before the client takes it: one read.
    static constexpr qint64 ReadChunkBytes = 64 * 1024;
    // Called once per started request, after the client is free for the next one.
    using DoneHandler = std::function<void(const Result&)>;

    explicit CddbHttpClient(QObject* parent = nullptr);
    ~CddbHttpClient() override;

    void setDoneHandler(DoneHandler handler) { m_onDone = std::move(handler); }
    bool isBusy() const { return m_reply != nullptr; }

    // Only while the client is not busy. False, with reasonPhrase() telling why, when the
    // request could not be started.
    bool get(const QUrl& url);
    bool post(const QUrl& url, const QByteArray& body, const QList<Header>& headers);
    QString reasonPhrase() const { return m_reason; }

    QString proxyAddress() const { return m_proxyAddress; }
    void setProxyAddress(const QString& address) { m_proxyAddress = address; }
    QString proxyPort() const { return m_proxyPort; }
    void setProxyPort(const QString& port) { m_proxyPort = port; }

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    // The most reply bytes held at once during the last request, the network layer's included.
    qint64 largestHeldBytes() const { return m_largestHeld; }

private:
    bool prepare(const QUrl& url, QNetworkRequest& request);
    void watch(QNetworkReply* reply);
    void onReadyRead();
    void onFinished();
    void onTimeout();
    // Takes what has arrived; false when the reply has grown too long.
    bool takeArrivedBytes();

    QNetworkAccessManager* m_manager;
    QNetworkReply* m_reply = nullptr;
    QTimer m_timer;
    bool m_timedOut = false;
    bool m_tooLong = false;
    QByteArray m_body;
    qint64 m_largestHeld = 0;
    QString m_reason;
    QString m_proxyAddress;
    QString m_proxyPort;
    int m_timeoutMs = 30000;
    DoneHandler m_onDone;
};
