#pragma once
// The requests a client makes of libmpv, sent with libmpv's asynchronous calls so that no caller
// waits while libmpv's core waits (on a sound server that no longer answers, say). libmpv may
// reorder asynchronous requests, so each goes out only once libmpv has answered the one before.
// A set of a property that finds an earlier set of the same property still waiting, with no
// command between them, takes that one's place; so does a read of a property already waiting to
// be read. The owner's thread only; the owner hands libmpv's replies to Reply. Owns no handle.

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <optional>
#include <variant>

struct mpv_handle;
struct mpv_event;

class TMpvRequests {
public:
    // Called with libmpv's reply event (its error, and its data for a read or a command); an
    // event with an error and no data when libmpv refused the request outright.
    using TReply = std::function<void(const mpv_event& reply)>;
    using TValue = std::variant<bool, double>;
    enum class TFormat { Flag, Double, Node };

    explicit TMpvRequests(mpv_handle* mpv) : m_mpv(mpv) {}
    TMpvRequests(const TMpvRequests&) = delete;
    TMpvRequests& operator=(const TMpvRequests&) = delete;

    void Set(const QByteArray& name, TValue value, TReply onReply = {});
    void Get(const QByteArray& name, TFormat format, TReply onReply);
    void Command(const QStringList& words, TReply onReply = {});
    // False when the event is no reply to a request of this queue.
    bool Reply(const mpv_event& event);
    // A set of name waits or is under way.
    bool Setting(const QByteArray& name) const;
    // libmpv has left the request under way unanswered for milliseconds or longer.
    bool UnansweredFor(qint64 milliseconds) const;

private:
    enum class TKind { Set, Get, Command };
    struct TRequest {
        TKind kind = TKind::Command;
        QByteArray name;
        TValue value;
        TFormat format = TFormat::Double;
        QStringList words;
        TReply onReply;
    };

    void Add(TRequest request);
    // The waiting request that a new one of this kind and name takes the place of.
    TRequest* Mergeable(TKind kind, const QByteArray& name);
    void SendNext();
    int Send(const TRequest& request);
    static void Answer(const TRequest& request, const mpv_event& reply);

    mpv_handle* m_mpv;
    std::deque<TRequest> m_waiting;
    std::optional<TRequest> m_sent; // under way, answered by m_sentId
    quint64 m_sentId = 0;
    QElapsedTimer m_sentAt;
};
