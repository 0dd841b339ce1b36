#pragma once
// The ways a program is told to end from outside, turned into its own close so that it ends
// as its close button ends it: SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, the end of the
// session) call the close on the GUI thread's event loop, through a socket pair that the signal
// handler only writes to, so a signal that comes during the start closes the program once it
// runs. Where the run ends by exit() before the close ran (Qt's X layer does so when the X
// server goes away), the last words run instead. One object for the run, made and destroyed on
// the GUI thread; it puts the default signal handling back when it goes.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // close may be called again by a later signal while an earlier close is still under way.
    explicit TTerminationSignals(std::function<void()> close);
    ~TTerminationSignals() override;
    // Call once what the last words use exists: statics made after this call are gone by the
    // time they run.
    void SetLastWords(std::function<void()> lastWords);

private:
    void TakeSignals();

    std::function<void()> m_close;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
