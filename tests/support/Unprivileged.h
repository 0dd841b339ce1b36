#pragma once
// Tests of permissions run their operation as a user without privileges: as "nobody" when the
// tests run as root (as CI does), else as the user running them, who has none to drop.

#include "support/ExternalTools.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A folder that the user of RunUnprivileged may write, inside one everybody may pass through.
class UnprivilegedFolder {
public:
    UnprivilegedFolder();
    const QString& Path() const { return m_path; }
    QString File(const QString& name) const;
    // Makes that user the owner of path, so that its permission bits decide; true on success.
    bool GiveToUser(const QString& path) const;
    // A copy of an executable in the folder, which that user can start wherever the build lies.
    QString Install(const QString& program) const;

private:
    QTemporaryDir m_root;
    QString m_path;
};

// Runs program as that user and waits for it.
ToolRun RunUnprivileged(const QString& program, const QStringList& arguments);
