#pragma once
// A second start's hand-over that returns only once the running copy has read the line and let
// the client go, so a test knows the message arrived. Any thread.

#include "player/InstanceChannel.h"

#include <QLocalSocket>

inline bool HandOverAndWaitTillRead(const QByteArray& line)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceSocketPath(QStringLiteral("Pollwick")));
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(line + '\n');
    socket.flush();
    return socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(60000);
}
