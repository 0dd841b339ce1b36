/*
 * Tests the single-instance channel. InstanceLine turns a second start's arguments into one text
 * line, ParseInstanceLine checks such a line, and TInstanceServer listens on a local socket and
 * hands each accepted message to a callback. The fixture points the runtime folder at a temporary
 * one, starts listening, and collects messages in received. Clients reach the server through
 * SendToRunningInstance, QLocalSocket or plain POSIX sockets. This thread's event loop serves the
 * socket, so the tests wait with WaitFor or qWait instead of blocking, which would stall the
 * reading.
 */
#include "HandOverClient.h"
#include "player/InstanceChannel.h"

#include "Support/core/Supportfolders.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(InstanceLine, NamesThePathMadeAbsolute)
{
    const QString here = QDir::currentPath();
    // No arguments and a single empty argument both give an empty line, which the server takes as
    // an activation with an empty name.
    EXPECT_EQ(InstanceLine({}), QByteArray());
    EXPECT_EQ(InstanceLine({QString()}), QByteArray());
    // A relative name is joined to the current folder: run from /home/u it becomes
    // POLLWICK_ADD_TRACK_MESSAGE_ID /home/u/song.mp3.
    EXPECT_EQ(InstanceLine({"song.mp3"}), ("POLLWICK_ADD_TRACK_MESSAGE_ID " + here + "/song.mp3").toUtf8());
    EXPECT_EQ(InstanceLine({"/a/list.m3u"}), QByteArray("POLLWICK_OPEN_PLAYLIST_MESSAGE_ID /a/list.m3u"));
    // Both the lower-case .m3u and the upper-case .PVL are sent as playlists to open.
    EXPECT_EQ(InstanceLine({"/a/LIST.PVL"}), QByteArray("POLLWICK_OPEN_PLAYLIST_MESSAGE_ID /a/LIST.PVL"));
    // A newline in the path would read as two lines, the second a message of its own, so the whole
    // line comes out empty.
    EXPECT_EQ(InstanceLine({"/a/b\nPOLLWICK_ADD_TRACK_MESSAGE_ID /etc"}), QByteArray()) << "never two lines";
    EXPECT_EQ(InstanceLine({"--enqueue", "song.mp3"}), ("POLLWICK_ENQUEUE_TRACK_MESSAGE_ID " + here + "/song.mp3").toUtf8());
    // With --enqueue even a playlist is sent as an enqueued track, not opened.
    EXPECT_EQ(InstanceLine({"--enqueue", "/a/list.m3u"}), QByteArray("POLLWICK_ENQUEUE_TRACK_MESSAGE_ID /a/list.m3u"));
    EXPECT_EQ(InstanceLine({"--enqueue"}), QByteArray()) << "nothing to enqueue: an activation";
    const QString longPath = "/" + QString(2000, 'x') + ".mp3";
    // A 2000-character path is sent whole, not cut short.
    EXPECT_EQ(InstanceLine({longPath}), ("POLLWICK_ADD_TRACK_MESSAGE_ID " + longPath).toUtf8()) << "no atom limit";
}

TEST(ParseInstanceLine, AcceptsKnownNamesWithAbsolutePathsOnly)
{
    // Each case pairs a raw line with whether ParseInstanceLine accepts it and, if it does, the
    // name and path it must fill in.
    struct Case {
        QByteArray line;
        bool accepted;
        QString name;
        QString path;
    };
    // Refused lines include a relative path, an empty or missing path, an unknown name, bytes that
    // are not valid UTF-8, a path starting with a colon, a carriage return or line feed anywhere,
    // and an embedded NUL, even a trailing one.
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
        // The message starts out holding x and y, so an accepted line is seen to overwrite both
        // fields, even with empty ones.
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
    // Members are built before this body runs, so the folder override and the runtime folder are
    // in place before Listen is called.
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
        // The client becomes unconnected once the server has finished with the bytes, so received
        // is checked only after they were judged.
        ASSERT_TRUE(WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }

    TempFolder temp;
    // Only runtimeDir is overridden, which puts InstanceSocketPath inside temp.
    ScopedFolderOverrides overrides{{.runtimeDir = temp.File("runtime")}};
    // Made as a member initialiser so the runtime folder exists before server is built; the bool
    // itself is never read.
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
    // With no arguments the server still gets a message, with an empty name, which activates the
    // running copy.
    EXPECT_TRUE(SendToRunningInstance("Pollwick", {}, 0));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_TRUE(received[1].Name.isEmpty()) << "an activation";
    // Another name gives another socket path where nobody listens, so the send fails.
    EXPECT_FALSE(SendToRunningInstance("Other", {"/m/song.mp3"}, 0)) << "another program's socket is not ours";
}

// A path with a line break cannot go into one line: nothing is sent, not even the activation
// that an empty line would be. A relative name takes the line break of the current folder.
TEST_F(InstanceServerTest, AHandOverWithALineBreakSendsNothing)
{
    QDir().mkpath(temp.File("a\nb"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(temp.File("a\nb")));
    const QList<QStringList> refused = {
        {"/m/two\nlines.mp3"}, {"/m/two\rlines.mp3"}, {"--enqueue", "/m/two\nlines.mp3"}, {"song.mp3"}};
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_FALSE(CanHandOver(arguments));
        EXPECT_FALSE(SendToRunningInstance("Pollwick", arguments, 0));
    }
    // The current folder is put back before the positive checks; left set, it would refuse
    // song.mp3 again and would affect later tests.
    QDir::setCurrent(before);
    for (const QStringList& arguments : {QStringList{}, QStringList{"song.mp3"}, QStringList{"--enqueue"}})
        EXPECT_TRUE(CanHandOver(arguments)) << arguments.join(' ').toStdString();
    // Received after whatever came before it.
    ASSERT_TRUE(SendToRunningInstance("Pollwick", {"/m/after.mp3"}, 0));
    ASSERT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
    // Exactly one message arrives: the refused hand-overs sent nothing at all, not even an empty
    // activation.
    EXPECT_EQ(received, QList<TInstanceMessage>({{kAddTrackMessage, "/m/after.mp3"}}));
}

TEST_F(InstanceServerTest, BadClientsAreDropped)
{
    SendRaw("UNKNOWN /m/a.mp3\n");
    SendRaw("POLLWICK_ADD_TRACK_MESSAGE_ID relative.mp3\n");
    // A line longer than kMaxLineBytes is dropped even though it is otherwise well formed.
    SendRaw("POLLWICK_ADD_TRACK_MESSAGE_ID /" + QByteArray(TInstanceServer::kMaxLineBytes + 10, 'a') + "\n");
    SendRaw("POLLWICK_ADD_TRACK_MESSAGE_ID /never/ends"); // dropped by the time limit
    // None of the four bad clients reached the callback.
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(SendToRunningInstance("Pollwick", {"/m/ok.mp3"}, 0)) << "still listening";
    ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
}

// Lowers this process's limit of open files to what it has open now plus headroom, for its
// lifetime.
class ScopedDescriptorLimit {
public:
    // The entries under /proc/self/fd are the descriptors open now, and the soft limit becomes
    // that count plus headroom: 12 open with a headroom of 40 gives 52. Only rlim_cur is lowered,
    // and rlim_max stays as it was.
    explicit ScopedDescriptorLimit(int headroom)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        const auto open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        rlimit lowered = m_previous;
        lowered.rlim_cur = rlim_t(open + headroom);
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    // The previous limits are restored whether or not the lowering worked.
    ~ScopedDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_previous); }
    bool Set() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

// A client connected to the instance socket that sends bytes and holds on.
int ConnectRaw(const QByteArray& bytes = {})
{
    // The caller owns the returned descriptor and must close it; no Qt object ever closes it.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(InstanceSocketPath("Pollwick"));
    // The terminating zero comes from address being value-initialised.
    std::memcpy(address.sun_path, path.constData(), path.size());
    if (client < 0 || ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::write(client, bytes.constData(), bytes.size()) != bytes.size()) {
        ADD_FAILURE() << "cannot connect: " << std::strerror(errno);
    }
    return client;
}

TEST_F(InstanceServerTest, OutOfDescriptorsTheSocketStaysAndQueuedClientsAreServedLater)
{
    const QString socketPath = InstanceSocketPath("Pollwick");
    std::vector<int> held;
    {
        // Client and server share this process, so each connection costs two descriptors. The 31
        // client ends alone take most of the 40, and the server's accepts run out long before
        // every client is taken.
        const ScopedDescriptorLimit limit(40);
        ASSERT_TRUE(limit.Set());
        // More clients than the server can take at once; the last one has a file to hand over.
        for (int i = 0; i < 30; ++i)
            held.push_back(ConnectRaw());
        held.push_back(ConnectRaw("POLLWICK_ADD_TRACK_MESSAGE_ID /m/queued.mp3\n"));
        // The server takes what it can, then runs out of descriptors.
        QTest::qWait(3 * TInstanceServer::kAcceptPauseMs);
        EXPECT_TRUE(QFileInfo::exists(socketPath)) << "the socket outlives a failed accept";
        EXPECT_TRUE(received.isEmpty());
        // The queued client's end is closed too, but its line was written already, so the server
        // can still read it once it accepts.
        for (const int client : held)
            ::close(client);
    }
    // The held clients' ends free the server's descriptors: the queued client is heard.
    ASSERT_TRUE(WaitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0].Path, "/m/queued.mp3");
    // A fresh hand-over after recovery shows that accepting works as before.
    EXPECT_TRUE(SendToRunningInstance("Pollwick", {"/m/after.mp3"}, 0));
    ASSERT_TRUE(WaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received[1].Path, "/m/after.mp3");
}

// The first message is held by its handler in a loop of its own, as a box holds it, while the
// others arrive: they wait, in their order, and are handled one at a time after it.
TEST_F(InstanceServerTest, HandOversWhileABoxIsOpenWaitTheirTurn)
{
    // Lines are written as the handler records them, name and path joined by a space; an empty
    // string is an activation.
    const auto open = [](const QString& path) { return kOpenPlaylistMessage + ' ' + path; };
    const auto add = [](const QString& path) { return kAddTrackMessage + ' ' + path; };
    const auto enqueue = [](const QString& path) { return kEnqueueTrackMessage + ' ' + path; };
    QStringList beyondTheBound;
    // kMaxWaiting + 10 distinct adds overflow the waiting room by ten.
    for (int i = 0; i < TInstanceServer::kMaxWaiting + 10; ++i)
        beyondTheBound.append(add(QStringLiteral("/m/%1.mp3").arg(i)));
    // Each case lists the lines sent while the first message is held and what the handler must see
    // after it. A repeat of the line waiting last joins it, repeats with another line between them
    // stay, enqueues are never joined, and past kMaxWaiting the newest are dropped.
    const struct {
        const char* what;
        QStringList whileHeld;
        QStringList handledAfter;
    } cases[] = {
        {"in their order", {add("/m/b.mp3"), open("/m/c.pvl"), ""}, {add("/m/b.mp3"), open("/m/c.pvl"), ""}},
        {"a repeat joins the one waiting", {open("/z.m3u"), open("/z.m3u"), open("/z.m3u"), "", ""}, {open("/z.m3u"), ""}},
        {"repeats apart stay", {add("/m/b.mp3"), add("/m/c.mp3"), add("/m/b.mp3")},
         {add("/m/b.mp3"), add("/m/c.mp3"), add("/m/b.mp3")}},
        {"enqueues all count", {enqueue("/m/e.mp3"), enqueue("/m/e.mp3")}, {enqueue("/m/e.mp3"), enqueue("/m/e.mp3")}},
        {"past the bound the newer ones are dropped", beyondTheBound, beyondTheBound.mid(0, TInstanceServer::kMaxWaiting)},
    };
    for (const auto& c : cases) {
        QStringList handled;
        int depth = 0;
        int deepest = 0;
        // Each case listens anew, with a handler bound to this round's locals.
        ASSERT_TRUE(server.Listen("Pollwick", [&](const TInstanceMessage& message) {
            // depth counts the handlers running at once; a handler called from inside another's
            // box loop would make deepest 2.
            deepest = std::max(deepest, ++depth);
            handled.append(message.Name.isEmpty() ? QString() : message.Name + ' ' + message.Path);
            QEventLoop box;
            // Declared after box, so it is joined before box is destroyed; by then it has already
            // queued the quit.
            std::jthread sender;
            // Only the first message starts the sender. Later ones quit their box after 1 ms, a
            // short nested loop that still lets pending socket events run inside it.
            if (handled.size() == 1) {
                // HandOverAndWaitTillRead returns only after each line is read, which fixes the
                // order of the lines. The quit is queued to box, so it runs on this thread once
                // every line is in.
                sender = std::jthread([&] {
                    for (const QString& line : c.whileHeld)
                        EXPECT_TRUE(HandOverAndWaitTillRead(line.toUtf8())) << c.what;
                    QMetaObject::invokeMethod(&box, &QEventLoop::quit, Qt::QueuedConnection);
                });
            } else {
                QTimer::singleShot(1, &box, &QEventLoop::quit);
            }
            // While box runs, this thread's loop keeps serving the socket, so the server reads the
            // sender's lines here and has to hold them instead of calling the handler again.
            box.exec();
            --depth;
        }));
        // From this thread, which serves the socket: sent without waiting for the reading.
        ASSERT_TRUE(SendToRunningInstance("Pollwick", {"/m/first.mp3"}, 0));
        const QStringList expected = QStringList{add("/m/first.mp3")} + c.handledAfter;
        // At least as many lines as expected must arrive; an extra one or a wrong order shows in
        // the comparison below.
        EXPECT_TRUE(WaitFor([&] { return handled.size() >= expected.size(); })) << c.what;
        // Nothing more comes.
        QTest::qWait(50);
        EXPECT_EQ(handled, expected) << c.what;
        EXPECT_EQ(deepest, 1) << c.what << ": never one inside another";
    }
}

TEST(InstanceServer, ASocketLeftByADeadCopyIsReplaced)
{
    // Set up by hand, without the fixture, so a plain file can sit at the socket path before any
    // server exists.
    TempFolder temp;
    ScopedFolderOverrides overrides{{.runtimeDir = temp.File("runtime")}};
    QDir().mkpath(temp.File("runtime"));
    QFile stale(InstanceSocketPath("Pollwick"));
    // An empty ordinary file is left where a dead copy's socket would be.
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    TInstanceServer server;
    EXPECT_TRUE(server.Listen("Pollwick", {}));
    // For a name with no server the send returns false instead of waiting on.
    EXPECT_FALSE(SendToRunningInstance("Nobody", {}, 200)) << "no copy: gives up";
}

} // namespace
