#pragma once
// A small SMTP client for the CDDB submission by mail: connect, HELO, the mail transfer
// (sender, recipient and data) and QUIT, each an asynchronous request that ends with one call
// of the done handler. Every request has a time limit. Headers say iso-8859-1; the body goes
// as ISO-8859-1 lines ending in CR LF, dot-stuffed. GUI thread only; owns its socket.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class SmtpClient : public QObject {
    Q_OBJECT

public:
    enum class Request { Connect, Helo, Mail, Quit };

    struct Message {
        QString from; // envelope sender, From and Sender
        QString to;   // envelope recipient and To
        QString subject;
        QStringList lines; // the body
    };

    struct Events {
        // error is 0 on success, else the server's reply code or -1 for a connection fault.
        std::function<void(Request request, int error)> done;
        // Every line sent or received, and the data block once.
        std::function<void(const QString& text)> display;
        // Offered every header line before it is sent; text appended after a CR LF adds lines.
        std::function<void(QString& line)> headerLine;
    };

    // A reply's lines together, continuation lines included, stay within this size.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    void setEvents(Events events) { m_events = std::move(events); }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    QString errorMessage() const { return m_error; }

    // "smtp" or a number; 0 for anything else.
    static quint16 PortNumber(const QString& port);

    // Each starts one request; the next may start from the done handler of the one before.
    void connectToServer(const QString& host, quint16 port);
    void helo(const QString& clientHost);
    void mail(const Message& message);
    void quit();
    void abort();

private:
    // One command and the reply codes that let the request go on.
    struct Step {
        QByteArray command; // empty: only a reply is awaited
        QList<int> accepted;
    };

    void start(Request request, QList<Step> steps);
    void sendNextStep();
    void onReadyRead();
    void onReply(int code, const QString& text);
    void onSocketError();
    void finish(int error, const QString& message);
    QByteArray dataBlock(const Message& message);

    QTcpSocket m_socket;
    QTimer m_timer;
    Events m_events;
    Request m_request = Request::Connect;
    QList<Step> m_steps;
    bool m_busy = false;
    QString m_error;
    QString m_replyText;
    qint64 m_replyBytes = 0;
    int m_timeoutMs = 30000;
};
