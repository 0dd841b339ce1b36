#pragma once
// A scripted SMTP server for tests on 127.0.0.1 that answers as a real one and refuses at a
// chosen step: the greeting, HELO, MAIL FROM or QUIT. Lives on the thread that created it;
// records the commands and the data it gets.

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class SmtpTestServer : public QObject {
    Q_OBJECT

public:
    enum class FailAt { None, Connect, Helo, Mail, Quit };

    explicit SmtpTestServer(QObject* parent = nullptr);

    bool start();
    quint16 port() const { return m_server.serverPort(); }
    void setFailAt(FailAt step) { m_failAt = step; }
    int connections() const { return m_connections; }
    const QStringList& commands() const { return m_commands; }
    const QByteArray& data() const { return m_data; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& line);

    QTcpServer m_server;
    FailAt m_failAt = FailAt::None;
    int m_connections = 0;
    bool m_inData = false;
    QStringList m_commands;
    QByteArray m_data;
};
