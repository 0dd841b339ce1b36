/*
 * Keeps libmpv's property sets, property reads and commands in one queue with at most one of them
 * sent and unanswered, so each goes out only after the one before it was answered. Each send gets
 * the next id from a counter. Reply takes every libmpv event and claims only the answer whose id
 * matches the request in flight; it then sends the next request and calls the answered request's
 * callback. A new set or read replaces a waiting request of the same kind for the same name,
 * unless a command or the other kind for that name waits after it.
 */
#include "platform/mci/MpvRequests.h"

#include <algorithm>
#include <mpv/client.h>
#include <vector>

namespace {

mpv_format FormatOf(TMpvRequests::TFormat format)
{
    switch (format) {
    case TMpvRequests::TFormat::Flag: return MPV_FORMAT_FLAG;
    case TMpvRequests::TFormat::Double: return MPV_FORMAT_DOUBLE;
    case TMpvRequests::TFormat::Node: break;
    }
    return MPV_FORMAT_NODE;
}

} // namespace

void TMpvRequests::Set(const QByteArray& name, TValue value, TReply onReply)
{
    // The format is not read for a set: Send picks flag or double from the alternative the value
    // holds.
    Add({TKind::Set, name, value, TFormat::Double, {}, std::move(onReply)});
}

void TMpvRequests::Get(const QByteArray& name, TFormat format, TReply onReply)
{
    Add({TKind::Get, name, {}, format, {}, std::move(onReply)});
}

void TMpvRequests::Command(const QStringList& words, TReply onReply)
{
    Add({TKind::Command, {}, {}, TFormat::Double, words, std::move(onReply)});
}

bool TMpvRequests::Setting(const QByteArray& name) const
{
    const auto setOf = [&](const TRequest& request) { return request.kind == TKind::Set && request.name == name; };
    // The request in flight counts as well as those waiting.
    if (m_sent && setOf(*m_sent))
        return true;
    return std::any_of(m_waiting.begin(), m_waiting.end(), setOf);
}

bool TMpvRequests::UnansweredFor(qint64 milliseconds) const
{
    // False while nothing is sent, however long requests have waited.
    return m_sent && m_sentAt.elapsed() >= milliseconds;
}

void TMpvRequests::Add(TRequest request)
{
    // Example: with [Set volume 50] waiting, adding Set volume 70 overwrites it in place. With
    // [Set volume 50, Get volume] waiting, the scan meets the Get first, so the new set is
    // appended.
    if (TRequest* earlier = Mergeable(request.kind, request.name))
        *earlier = std::move(request);
    else
        m_waiting.push_back(std::move(request));
    SendNext();
}

TMpvRequests::TRequest* TMpvRequests::Mergeable(TKind kind, const QByteArray& name)
{
    if (kind == TKind::Command)
        return nullptr;
    // A command orders what comes before it against what comes after it; so does a read
    // against a set of the same property.
    for (auto it = m_waiting.rbegin(); it != m_waiting.rend(); ++it) {
        if (it->kind == TKind::Command)
            return nullptr;
        if (it->name == name)
            return it->kind == kind ? &*it : nullptr;
    }
    return nullptr;
}

void TMpvRequests::SendNext()
{
    while (!m_sent && !m_waiting.empty()) {
        TRequest request = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The id grows before every send, so a late reply carrying an older id is never claimed.
        ++m_sentId;
        const int result = Send(request);
        if (result >= 0) {
            m_sent = std::move(request);
            m_sentAt.start();
            return;
        }
        // A negative result means libmpv took nothing and will send no reply. The request is
        // answered now with a zeroed event that carries the error, and the loop moves on to the
        // next waiting request.
        mpv_event refused {};
        refused.error = result;
        Answer(request, refused);
    }
}

int TMpvRequests::Send(const TRequest& request)
{
    switch (request.kind) {
    case TKind::Set:
        if (const bool* flag = std::get_if<bool>(&request.value)) {
            int value = *flag ? 1 : 0;
            return mpv_set_property_async(m_mpv, m_sentId, request.name.constData(), MPV_FORMAT_FLAG, &value);
        } else {
            double value = std::get<double>(request.value);
            return mpv_set_property_async(m_mpv, m_sentId, request.name.constData(), MPV_FORMAT_DOUBLE, &value);
        }
    case TKind::Get: return mpv_get_property_async(m_mpv, m_sentId, request.name.constData(), FormatOf(request.format));
    case TKind::Command: break;
    }
    std::vector<QByteArray> bytes;
    std::vector<const char*> args;
    for (const QString& word : request.words)
        bytes.push_back(word.toUtf8());
    // Pointers are taken only once bytes has stopped growing. bytes keeps the UTF-8 copies alive
    // until the call returns, and the list ends with nullptr.
    for (const QByteArray& word : bytes)
        args.push_back(word.constData());
    args.push_back(nullptr);
    return mpv_command_async(m_mpv, m_sentId, args.data());
}

bool TMpvRequests::Reply(const mpv_event& event)
{
    const bool reply = event.event_id == MPV_EVENT_SET_PROPERTY_REPLY || event.event_id == MPV_EVENT_GET_PROPERTY_REPLY
                       || event.event_id == MPV_EVENT_COMMAND_REPLY;
    // Any other event goes back to the caller as unclaimed.
    if (!reply || !m_sent || event.reply_userdata != m_sentId)
        return false;
    const TRequest answered = std::move(*m_sent);
    m_sent.reset();
    // The next request goes out first: what the answer asks for comes after what already waits.
    SendNext();
    Answer(answered, event);
    return true;
}

void TMpvRequests::Answer(const TRequest& request, const mpv_event& reply)
{
    if (request.onReply)
        request.onReply(reply);
}
