#pragma once
// The ways a program is told to end from outside, turned into its own close so that it ends
// as its close button ends it: SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, the end of the
// session) call the close on the GUI thread's event loop, through a socket pair that the signal
// handler only writes to. The boxes open when a signal comes are answered at once, so that
// nothing waits for a person; the close runs once the program's event loop (Exec) runs, so a
// signal that comes during the start, a box of the start too, closes the program as it begins.
// The handlers are in place from the first line of main (CatchTerminationSignals): a signal
// that comes before this object exists waits for it.
// Where the run ends by exit() before the close ran (Qt's X layer does so when the X server
// goes away), the last words run instead. One object for the run, made and destroyed on the
// GUI thread; it puts the default signal handling back when it goes.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// A write past the file-size limit (ulimit -f) then fails with "File too large" and takes the
// road of every failed write, where the signal's default would end the program on the spot,
// leaving a temporary or a cut file. Call first in main.
void IgnoreFileSizeLimitSignal();

// From here on SIGTERM, SIGINT and SIGHUP no longer end the program on the spot: each is kept
// for the TTerminationSignals made later, which closes the program for it. Call first in main,
// before the application object: making that can take a while (a slow display).
void CatchTerminationSignals();

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // close may be called again by a later signal while an earlier close is still under way;
    // cancelBoxes answers the open boxes as their Cancel does. The close runs first, so that
    // what a box held up learns of the end before the box returns.
    explicit TTerminationSignals(std::function<void()> close, std::function<void()> cancelBoxes = {});
    ~TTerminationSignals() override;
    // Call once what the last words use exists: statics made after this call are gone by the
    // time they run.
    void SetLastWords(std::function<void()> lastWords);
    // The program's event loop (QCoreApplication::exec): a signal that came before it closes
    // the program as it begins.
    int Exec();

private:
    void TakeSignals();

    std::function<void()> m_close;
    std::function<void()> m_cancelBoxes;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_looping = false;
    bool m_endRequested = false;
};
