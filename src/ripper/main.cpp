// Kestrun, the CD ripper: one copy per executable file name, then the main window.

#include "ripper/DataModule.h"
#include "ripper/Settings.h"
#include "ripper/Vantrel.h"

#include "Support/core/InstanceLock.h"
#include "Support/core/ProgramInfo.h"
#include "Support/core/TerminationSignals.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Events.h"

#include <QFileInfo>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    IgnoreFileSizeLimitSignal();
    CatchTerminationSignals();
    TApplication app(argc, argv);
    std::unique_ptr<TFormVantrel> window;
    // Before the lock: a signal that comes while the program starts closes it once it runs.
    TTerminationSignals endRequests(
        [&] {
            if (window)
                window->CloseWithoutAsking();
        },
        [&app] { app.SetEnding(); });
    const TInstanceLock lock(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!lock.Acquired() && lock.FailureReason().isEmpty())
        return 0;
    // Stays a failure unless the window ran: a start that raised has been shown, not survived.
    int result = EXIT_FAILURE;
    Guarded([&] {
        app.Initialize();
        SetApplicationTitle(QStringLiteral("Sorvik"));
        if (!lock.Acquired()) {
            lock.ShowFailure();
            return;
        }
        SetProgramInfo({QStringLiteral("Sorvell"), QStringLiteral("1.1.0"), QStringLiteral("1.0.0")});
        SetCommandLineArguments(QCoreApplication::arguments().mid(1));
        window = std::make_unique<TFormVantrel>();
        endRequests.SetLastWords([&] { window->PutAutoRunBack(); });
        const TDC dataModule;
        window->show();
        result = endRequests.Exec();
        window.reset();
    });
    return result;
}
