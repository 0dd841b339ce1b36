#include "player/InstanceChannel.h"

#include "Support/core/Supportfolders.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(InstanceLine, NamesThePathMadeAbsolute)
{
    const QString here = QDir::currentPath();
    EXPECT_EQ(InstanceLine({}), QByteArray());
    EXPECT_EQ(InstanceLine({QString()}), QByteArray());
    EXPECT_EQ(InstanceLine({"song.mp3"}), ("POLLWICK_ADD_TRACK_MESSAGE_ID " + here + "/song.mp3").toUtf8());
    EXPECT_EQ(InstanceLine({"/a/list.m3u"}), QByteArray("POLLWICK_OPEN_PLAYLIST_MESSAGE_ID /a/list.m3u"));
    EXPECT_EQ(InstanceLine({"/a/LIST.PVL"}), QByteArray("POLLWICK_OPEN_PLAYLIST_MESSAGE_ID /a/LIST.PVL"));
    EXPECT_EQ(InstanceLine({"/a/b\nPOLLWICK_ADD_TRACK_MESSAGE_ID /etc"}), QByteArray()) << "never two lines";
    EXPECT_EQ(InstanceLine({"--enqueue", "song.mp3"}), ("POLLWICK_ENQUEUE_TRACK_MESSAGE_ID " + here + "/song.mp3").toUtf8());
    EXPECT_EQ(InstanceLine({"--enqueue", "/a/list.m3u"}), QByteArray("POLLWICK_ENQUEUE_TRACK_MESSAGE_ID /a/list.m3u"));
    EXPECT_EQ(InstanceLine({"--enqueue"}), QByteArray()) << "nothing to enqueue: an activation";
    const QString longPath = "/" + QString(2000, 'x') + ".mp3";
    EXPECT_EQ(InstanceLine({longPath}), ("POLLWICK_ADD_TRACK_MESSAGE_ID " + longPath).toUtf8()) << "no atom limit";
}

TEST(ParseInstanceLine, AcceptsKnownNamesWithAbsolutePathsOnly)
{
    struct Case {
        QByteArray line;
        bool accepted;
        QString name;
        QString path;
    };
    const Case cases[] = {
        {"", true, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID /m/a b.mp3", true, kAddTrackMessage, "/m/a b.mp3"},
        {"POLLWICK_OPEN_PLAYLIST_MESSAGE_ID /m/l.pvl", true, kOpenPlaylistMessage, "/m/l.pvl"},
        {"POLLWICK_ENQUEUE_TRACK_MESSAGE_ID /m/x.ogg", true, kEnqueueTrackMessage, "/m/x.ogg"},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID song.mp3", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID ", false, {}, {}},
        {"OTHER_MESSAGE /m/a.mp3", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID /m/\xff.mp3", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID :/m/a.mp3", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID /m/a.mp3\r", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID /m/a\rb.mp3", false, {}, {}},
        {"POLLWICK_ADD_TRACK_MESSAGE_ID /m/a\nb.mp3", false, {}, {}},
        {QByteArray("POLLWICK_ADD_TRACK_MESSAGE_ID /m/a.mp3") + '\0' + ".txt", false, {}, {}},
        {QByteArray("POLLWICK_ADD_TRACK_MESSAGE_ID /m/a.mp3") + '\0', false, {}, {}},
    };
    for (const Case& c : cases) {
        TInstanceMessage message{"x", "y"};
        EXPECT_EQ(ParseInstanceLine(c.line, message), c.accepted) << c.line.constData();
        if (c.accepted) {
            EXPECT_EQ(message.Name, c.name);
            EXPECT_EQ(message.Path, c.path);
        }
    }
}

class InstanceServerTest : public ::testing::Test {
protected:
    InstanceServerTest()
    {
        EXPECT_TRUE(server.Listen("Pollwick", [this](const TInstanceMessage& m) { received.append(m); }));
    }
    // Sends raw bytes and waits until the server dropped the client.
    void SendRaw(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(InstanceSocketPath("Pollwick"));
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.flush();
        ASSERT_TRUE(WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }

    TempFolder temp;
    ScopedFolderOverrides overrides{{.runtimeDir = temp.File("runtime")}};
    bool made = QDir().mkpath(temp.File("runtime"));
    TInstanceServer server;
    QList<TInstanceMessage> received;
};

TEST_F(InstanceServerTest, ASecondCopyHandsItsFileOver)
{
    EXPECT_TRUE(SendToRunningInstance("Pollwick", {"/m/song.mp3"}, 0));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].Name, kAddTrackMessage);
    EXPECT_EQ(received[0].Path, "/m/song.mp3");
    EXPECT_TRUE(SendToRunningInstance("Pollwick", {}, 0));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_TRUE(received[1].Name.isEmpty()) << "an activation";
    EXPECT_FALSE(SendToRunningInstance("Other", {"/m/song.mp3"}, 0)) << "another program's socket is not ours";
}

TEST_F(InstanceServerTest, BadClientsAreDropped)
{
    SendRaw("UNKNOWN /m/a.mp3\n");
    SendRaw("POLLWICK_ADD_TRACK_MESSAGE_ID relative.mp3\n");
    SendRaw("POLLWICK_ADD_TRACK_MESSAGE_ID /" + QByteArray(TInstanceServer::kMaxLineBytes + 10, 'a') + "\n");
    SendRaw("POLLWICK_ADD_TRACK_MESSAGE_ID /never/ends"); // dropped by the time limit
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(SendToRunningInstance("Pollwick", {"/m/ok.mp3"}, 0)) << "still listening";
    ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
}

TEST(InstanceServer, ASocketLeftByADeadCopyIsReplaced)
{
    TempFolder temp;
    ScopedFolderOverrides overrides{{.runtimeDir = temp.File("runtime")}};
    QDir().mkpath(temp.File("runtime"));
    QFile stale(InstanceSocketPath("Pollwick"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    TInstanceServer server;
    EXPECT_TRUE(server.Listen("Pollwick", {}));
    EXPECT_FALSE(SendToRunningInstance("Nobody", {}, 200)) << "no copy: gives up";
}

} // namespace
