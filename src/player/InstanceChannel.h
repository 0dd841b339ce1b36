#pragma once
// How a second start of the player hands its argument to the running copy: the copy that holds
// the instance lock listens on a local socket in the runtime folder (its owner only); a second
// copy connects, sends one line and ends. A line is a message name, a space and an absolute
// path, or empty to bring the running window to the front. GUI thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

class QSocketNotifier;

inline const QString kOpenPlaylistMessage = QStringLiteral("POLLWICK_OPEN_PLAYLIST_MESSAGE_ID");
inline const QString kAddTrackMessage = QStringLiteral("POLLWICK_ADD_TRACK_MESSAGE_ID");
inline const QString kEnqueueTrackMessage = QStringLiteral("POLLWICK_ENQUEUE_TRACK_MESSAGE_ID");

// One forwarded request: a message name with its path, or both empty for an activation.
struct TInstanceMessage {
    QString Name;
    QString Path;
    bool operator==(const TInstanceMessage&) const = default;
};

// The socket of the executable named executableFileName, in the runtime folder.
QString InstanceSocketPath(const QString& executableFileName);

// The file of "--enqueue <file>" (the desktop's "Enqueue in Pollwick"); empty for other
// arguments.
QString EnqueuedFile(const QStringList& arguments);

// Whether a second copy can hand its arguments over: not when the path of its file, made
// absolute, holds a line break, which would end the line inside it.
bool CanHandOver(const QStringList& arguments);

// The line a second copy sends for its arguments: empty without one; "--enqueue <file>"
// enqueues the file; a playlist (".m3u", ".pvl" in any case) opens, any other file is added;
// the path made absolute. Empty also for arguments that cannot be handed over.
QByteArray InstanceLine(const QStringList& arguments);

// A received line as a message; false for an unknown name, a relative path, bad UTF-8 or a
// CR, LF or NUL in the line.
bool ParseInstanceLine(const QByteArray& line, TInstanceMessage& message);

// Sends the line for arguments to the running copy, retrying for up to retryMs while it is not
// listening yet; false when no copy answered, and at once, sending nothing, for arguments that
// cannot be handed over.
bool SendToRunningInstance(const QString& executableFileName, const QStringList& arguments, int retryMs = 3000);

// The running copy's side. Only clients of the same user are heard; a line too long or one
// that never ends is dropped with its client. It listens for the whole run: when the process
// has no descriptor left for a client, the clients wait in the socket's queue until one is
// free, instead of the socket going away.
// The handler gets one message at a time, from the event loop, never while it is still
// handling another (a box it opened runs a loop that goes on receiving): messages received
// meanwhile wait their turn. A message equal to the last one waiting, other than an enqueue,
// joins it, since handling it twice in a row ends as handling it once; past kMaxWaiting
// waiting messages, the newer ones are dropped, as a full queue drops them.
class TInstanceServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const TInstanceMessage&)>;
    static constexpr int kMaxLineBytes = 64 * 1024;
    static constexpr int kClientTimeoutMs = 5000;
    // How long accepting pauses when no descriptor is free.
    static constexpr int kAcceptPauseMs = 200;
    static constexpr int kMaxWaiting = 32;

    explicit TInstanceServer(QObject* parent = nullptr);
    ~TInstanceServer() override;
    // Call only while holding the instance lock: a socket left by a dead copy is removed. The
    // handler must not throw: it runs from the event loop.
    bool Listen(const QString& executableFileName, Handler handler);
    QString SocketPath() const { return m_path; }

private:
    void AcceptPending();
    void Serve(int descriptor);
    void StopListening();
    void Receive(const TInstanceMessage& message);
    void HandleNext();

    QString m_path;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_pending;
    QTimer m_resume;
    Handler m_handler;
    std::deque<TInstanceMessage> m_waiting;
    QTimer m_next;
    bool m_handling = false;
};
