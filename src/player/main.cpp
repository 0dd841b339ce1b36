// Pollwick, the audio player: one copy per executable file name; a second start hands its file
// to the running copy and ends.

#include "player/InstanceChannel.h"
#include "player/PollwickAbout.h"
#include "player/Pollwick.h"

#include "Support/core/InstanceLock.h"
#include "Support/core/TerminationSignals.h"
#include "platform/mci/MpvTeardown.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Events.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Line breaks written out, so the name stays on the line that reports it.
QString OnOneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

void ReportNotHandedOver(const QString& executable, const QString& reason, const QStringList& arguments)
{
    QString text = executable + QStringLiteral(": ") + reason;
    if (!arguments.isEmpty())
        text += QStringLiteral("; not handed over: ") + OnOneLine(arguments.join(QLatin1Char(' ')));
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeLimitSignal();
    CatchTerminationSignals();
    TApplication app(argc, argv);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    std::unique_ptr<TFormPollwick> window;
    // Before the lock: a signal that comes while the program starts, or during the box of a
    // lock that cannot be made, closes it once it runs.
    TTerminationSignals endRequests(
        [&] {
            if (window)
                window->close();
        },
        [&app] { app.SetEnding(); });
    const TInstanceLock lock(executable);
    if (!lock.Acquired() && lock.FailureReason().isEmpty()) {
        // Refused before anything is sent: the running window is not brought to the front.
        if (!CanHandOver(arguments)) {
            ReportNotHandedOver(executable, QStringLiteral("the path of its file holds a line break"), arguments);
            return EXIT_FAILURE;
        }
        if (SendToRunningInstance(executable, arguments))
            return 0;
        ReportNotHandedOver(executable, QStringLiteral("the running copy did not answer"), arguments);
        return EXIT_FAILURE;
    }
    Guarded([&] {
        app.Initialize();
        SetApplicationTitle(QStringLiteral("Pollwick Audio Player"));
        if (!lock.Acquired()) {
            lock.ShowFailure();
            return;
        }
        SetProgramInfo(PollwickProgramInfo);
        // "--enqueue <file>" with no copy running: the program starts as without a file, then
        // enqueues it.
        const QString enqueued = EnqueuedFile(arguments);
        const bool enqueue = arguments.value(0) == QLatin1String("--enqueue");
        window = std::make_unique<TFormPollwick>(enqueue ? QStringList() : arguments);
        // The settings that only a close writes are written by the last words as well.
        endRequests.SetLastWords([&] {
            if (window)
                window->SaveRepeatShuffle();
        });
        window->RegisterMessages(executable);
        window->show();
        if (!enqueued.isEmpty())
            window->ShellCmd.OnCmdCustom(QStringLiteral("Enqueue in Pollwick"), QFileInfo(enqueued).absoluteFilePath(), {});
        endRequests.Exec();
        window.reset();
    });
    return ExitStatusOnceMpvIsDown(lock.Acquired() ? 0 : EXIT_FAILURE);
}
