#pragma once
// Starts programs detached (the child is re-parented to init, so no zombie is left) and
// reports why a start failed, which QProcess::startDetached cannot.

#include "vcl/core/ProcessLauncher.h"

class PosixProcessLauncher : public IProcessLauncher {
public:
    LaunchResult StartDetached(const QString& program, const QStringList& arguments) override;
};

// The launcher the programs use: the POSIX one unless a test installed another.
IProcessLauncher& ProcessLauncher();
std::unique_ptr<IProcessLauncher> InstallProcessLauncher(std::unique_ptr<IProcessLauncher> launcher);
