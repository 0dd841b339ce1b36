#include "Support/core/InstanceLock.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "vcl/core/Paths.h"

#include <cerrno>

TInstanceLock::TInstanceLock(const QString& executableFileName)
{
    const QString folder = GetRuntimeDir();
    errno = 0;
    if (!ForceDirectories(folder)) {
        m_failure = qt_error_string(errno);
        return;
    }
    m_lock = std::make_unique<QLockFile>(PathJoin(folder, QStringLiteral("Grelvant.") + executableFileName));
    // The lock lives as long as the program, however long that is.
    m_lock->setStaleLockTime(0);
    errno = 0;
    m_acquired = m_lock->tryLock(0);
    // QLockFile gives no reason of its own: the system's is that of the call that failed, the
    // creation or the write of the lock's content.
    if (!m_acquired && m_lock->error() != QLockFile::LockFailedError)
        m_failure = qt_error_string(errno);
}

void TInstanceLock::ShowFailure() const
{
    ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_INSTANCE_LOCK_FAILED"),
                                     QStringLiteral("Il programma non può partire: il file \"{0}\" non può essere creato: {1}"),
                                     {m_lock ? m_lock->fileName() : GetRuntimeDir(), m_failure}));
}

TInstanceLock::~TInstanceLock() = default;
