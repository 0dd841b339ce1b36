#pragma once
// Records every program start as "program|argument|argument..." and answers with result.
// Install with ScopedFakeProcessLauncher.

#include "platform/desktop/PosixProcessLauncher.h"
#include "support/ScopedFake.h"

class RecordingLauncher : public IProcessLauncher {
public:
    LaunchResult StartDetached(const QString& program, const QStringList& arguments) override
    {
        started.append((QStringList{program} + arguments).join(u'|'));
        return result;
    }
    QStringList started;
    LaunchResult result{4242, 0};
};

using ScopedFakeProcessLauncher = ScopedFake<RecordingLauncher, IProcessLauncher, &InstallProcessLauncher>;
