#pragma once
// Worker threads' calls into the thread of a QObject (the GUI thread, for a window): each runs
// its work there while the caller waits, or at once when the caller is already on that thread.
// What work raises is raised again in the caller, never inside Qt's event loop.
//
// The gate can be closed on the context's thread, as the context is about to go: from then on a
// call returns at once without running its work, and a call waiting for its turn stops waiting.
// So that thread may wait for a worker that would otherwise wait for it. Close the gate before
// the context is destroyed while workers may still call.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

class TThreadGate {
public:
    explicit TThreadGate(QObject& context) : m_context(context), m_state(std::make_shared<State>()) {}

    // True when work ran; false, without running it, once the gate is closed.
    template <typename Work>
    bool Run(Work&& work);

    void Close()
    {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->closed = true;
        }
        m_state->changed.notify_all();
    }

    bool Closed() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->closed;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
    };
    // One call on its way; shared with the queued event, which may outlive the caller's wait.
    struct Call {
        bool started = false;
        bool done = false;
        std::exception_ptr error;
    };

    QObject& m_context;
    std::shared_ptr<State> m_state;
};

template <typename Work>
bool TThreadGate::Run(Work&& work)
{
    if (QThread::currentThread() == m_context.thread()) {
        if (Closed())
            return false;
        work();
        return true;
    }
    const auto state = m_state;
    const auto call = std::make_shared<Call>();
    if (Closed())
        return false;
    QMetaObject::invokeMethod(
        &m_context,
        [state, call, &work] {
            {
                // Closed before its turn: the caller has gone on and work may be gone.
                const std::lock_guard lock(state->mutex);
                if (state->closed)
                    return;
                call->started = true;
            }
            try {
                work();
            } catch (...) {
                call->error = std::current_exception();
            }
            {
                const std::lock_guard lock(state->mutex);
                call->done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    // Work that has started is waited for: it uses the caller's data.
    state->changed.wait(lock, [&] { return call->done || (state->closed && !call->started); });
    if (!call->done)
        return false;
    lock.unlock();
    if (call->error)
        std::rethrow_exception(call->error);
    return true;
}
