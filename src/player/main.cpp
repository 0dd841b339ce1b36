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

void ReportNotHandedOver(const QString& executable, const QStringList& arguments)
{
    QString text = executable + QStringLiteral(": the running copy did not answer");
    if (!arguments.isEmpty())
        text += QStringLiteral("; not handed over: ") + arguments.join(QLatin1Char(' '));
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeLimitSignal();
    TApplication app(argc, argv);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const TInstanceLock lock(executable);
    if (!lock.Acquired() && lock.FailureReason().isEmpty()) {
        if (SendToRunningInstance(executable, arguments))
            return 0;
        ReportNotHandedOver(executable, arguments);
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
        std::unique_ptr<TFormPollwick> window;
        TTerminationSignals endRequests(
            [&] {
                if (window)
                    window->close();
            },
            [&app] { app.SetEnding(); });
        window = std::make_unique<TFormPollwick>(enqueue ? QStringList() : arguments);
        // The settings that only a close writes are written by the last words as well.
        endRequests.SetLastWords([&] { window->SaveRepeatShuffle(); });
        window->RegisterMessages(executable);
        window->show();
        if (!enqueued.isEmpty())
            window->ShellCmd.OnCmdCustom(QStringLiteral("Enqueue in Pollwick"), QFileInfo(enqueued).absoluteFilePath(), {});
        endRequests.Exec();
    });
    return ExitStatusOnceMpvIsDown(lock.Acquired() ? 0 : EXIT_FAILURE);
}
