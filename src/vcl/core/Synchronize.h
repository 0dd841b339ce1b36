#pragma once
// A worker thread's call into the thread of a QObject (the GUI thread, for a window): runs
// work there while the caller waits, or at once when the caller is already on that thread.
// What work raises is raised again in the caller, never inside Qt's event loop.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>

template <typename Work>
void RunOnThreadOf(QObject& context, Work&& work)
{
    if (QThread::currentThread() == context.thread()) {
        work();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        &context,
        [&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}
