#pragma once
// The line-mode TCP connection of the CDDB line protocol: lines of ISO-8859-1 ending in CR LF,
// one call per received line. Nothing is written unless the connection is open; every awaited
// reply has a time limit, a line has a length limit and a reply a size cap, and breaking one
// closes the connection with a failure. GUI thread only; owns its socket.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class CddbLineSocket : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 MaxLineBytes = 64 * 1024;
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    struct Events {
        std::function<void()> connected;
        std::function<void()> closed;
        std::function<void(const QString& line)> line;
        // The connection has been closed because of the reason; closed follows.
        std::function<void(const QString& reason)> failed;
    };

    explicit CddbLineSocket(QObject* parent = nullptr);
    ~CddbLineSocket() override;

    void setEvents(Events events) { m_events = std::move(events); }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }

    // Starts connecting; the first reply awaited is the server's greeting.
    void connectToHost(const QString& host, quint16 port);
    bool isOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    // Sends one line and awaits its reply: the bytes written with the CR LF, or -1 when the
    // connection is not open or the text holds a line break of its own.
    qint64 sendLine(const QString& text);
    // The reply awaited is complete: its time limit and size count stop.
    void endOfReply();
    void close();

private:
    void onReadyRead();
    void onStateChanged(QAbstractSocket::SocketState state);
    void onError(QAbstractSocket::SocketError error);
    void awaitReply();
    void fail(const QString& reason);

    QTcpSocket m_socket;
    QTimer m_timer;
    Events m_events;
    int m_timeoutMs = 30000;
    qint64 m_replyBytes = 0;
    bool m_failing = false;
};
