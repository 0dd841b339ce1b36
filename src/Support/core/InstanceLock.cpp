#include "Support/core/InstanceLock.h"

#include "Support/core/Supportfolders.h"
#include "vcl/core/Paths.h"

TInstanceLock::TInstanceLock(const QString& executableFileName)
{
    const QString folder = GetRuntimeDir();
    if (!ForceDirectories(folder))
        return;
    m_lock = std::make_unique<QLockFile>(PathJoin(folder, QStringLiteral("Grelvant.") + executableFileName));
    // The lock lives as long as the program, however long that is.
    m_lock->setStaleLockTime(0);
    m_acquired = m_lock->tryLock(0);
}

TInstanceLock::~TInstanceLock() = default;
