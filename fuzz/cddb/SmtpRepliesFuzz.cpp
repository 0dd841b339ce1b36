// The mail client on a server whose replies are any bytes: a local server sends them all and
// closes the connection, while the client connects, greets, sends one message and quits, each
// request started when the one before has succeeded. Every exchange must end, one way or the
// other, with the done handler.
#include "cddb/SmtpClient.h"

#include "FuzzFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <memory>

namespace {

using Request = SmtpClient::Request;

const SmtpClient::Message& Message()
{
    static const SmtpClient::Message message{QStringLiteral("me@example.org"), QStringLiteral("you@example.org"),
                                             QStringLiteral("cddb rock 0c01a302"),
                                             {QStringLiteral("# xmcd"), QStringLiteral(".leading dot")}};
    return message;
}

QTcpServer& Server()
{
    static QTcpServer server;
    if (!server.isListening())
        Require(server.listen(QHostAddress::LocalHost));
    return server;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SmtpClient client;
    client.setTimeoutMs(1000);
    bool ended = false;
    client.setEvents({[&](Request request, int error) {
                          if (error != 0 || request == Request::Quit) {
                              ended = true;
                              return;
                          }
                          if (request == Request::Connect)
                              client.helo(QStringLiteral("fuzz.example.org"));
                          else if (request == Request::Helo)
                              client.mail(Message());
                          else
                              client.quit();
                      },
                      {},
                      {}});
    client.connectToServer(QStringLiteral("127.0.0.1"), Server().serverPort());
    Require(Server().waitForNewConnection(5000));
    const std::unique_ptr<QTcpSocket> peer(Server().nextPendingConnection());
    peer->write(FuzzBytes(data, size));
    peer->disconnectFromHost();
    const QDeadlineTimer deadline(5000);
    while (!ended && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    Require(ended);
    return 0;
}
