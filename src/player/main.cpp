// Pollwick, the audio player: one copy per executable file name; a second start hands its file
// to the running copy and ends.

#include "player/InstanceChannel.h"
#include "player/Pollwick.h"

#include "Support/core/InstanceLock.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/Events.h"

#include <QFileInfo>
#include <memory>

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const TInstanceLock lock(executable);
    if (!lock.Acquired()) {
        SendToRunningInstance(executable, arguments);
        return 0;
    }
    Guarded([&] {
        app.Initialize();
        SetApplicationTitle(QStringLiteral("Pollwick Audio Player"));
        auto window = std::make_unique<TFormPollwick>(arguments);
        window->RegisterMessages(executable);
        window->show();
        QApplication::exec();
    });
    return 0;
}
