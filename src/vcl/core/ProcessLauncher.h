#pragma once
// The seam through which the programs start other programs. The real implementation lives
// in platform/desktop; tests install a recording fake.

#include <QString>
#include <QStringList>
#include <memory>

struct LaunchResult {
    qint64 processId = 0; // 0 when the program could not be started
    int errorCode = 0;    // errno of the failure
};

class IProcessLauncher {
public:
    virtual ~IProcessLauncher() = default;
    // Starts program with arguments, detached, without a shell; does not wait for it.
    virtual LaunchResult StartDetached(const QString& program, const QStringList& arguments) = 0;
};
