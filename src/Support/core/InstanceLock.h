#pragma once
// The single-instance rule: a lock file "Grelvant." + the executable's file name in the
// runtime folder. The first copy of an executable holds it for its whole run; a copy under
// another file name takes a lock of its own. A lock left by a copy that died is taken over.
// A lock that cannot be made (a full disk, a file-size limit) keeps the program from starting,
// and the program says why. GUI thread only; owns the lock.

#include <QLockFile>
#include <QString>
#include <memory>

class TInstanceLock {
public:
    // Tries to take the lock of the executable named executableFileName (no folder).
    explicit TInstanceLock(const QString& executableFileName);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // False when another copy holds the lock, or it cannot be made.
    bool Acquired() const { return m_acquired; }
    // The system's reason why the lock could not be made; empty when it was taken or another
    // copy holds it.
    QString FailureReason() const { return m_failure; }
    // The error box that tells why the program does not start; needs the message boxes.
    void ShowFailure() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
    QString m_failure;
};
