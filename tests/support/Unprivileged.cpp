/*
 * Lets permission tests act as an unprivileged user. When running as root, files are chowned to
 * nobody:nogroup and programs run through setpriv with that uid and gid and no supplementary
 * groups. Otherwise ownership is left alone and programs run directly.
 */
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool RunningAsRoot() { return ::geteuid() == 0; }

} // namespace

UnprivilegedFolder::UnprivilegedFolder() : m_path(QDir(m_root.path()).filePath(QStringLiteral("user")))
{
    // The root gets mode 0711: group and others may pass through it to user but cannot list it.
    QFile::setPermissions(m_root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                             | QFile::ExeOther);
    QDir().mkpath(m_path);
    GiveToUser(m_path);
}

QString UnprivilegedFolder::File(const QString& name) const { return QDir(m_path).filePath(name); }

bool UnprivilegedFolder::GiveToUser(const QString& path) const
{
    if (!RunningAsRoot())
        return true;
    const passwd* user = ::getpwnam("nobody");
    const group* userGroup = ::getgrnam("nogroup");
    // Returns false when either account is missing or chown fails.
    return user && userGroup && ::chown(QFile::encodeName(path).constData(), user->pw_uid, userGroup->gr_gid) == 0;
}

QString UnprivilegedFolder::Install(const QString& program) const
{
    // The copy goes next to user, inside the root everyone may pass, with mode 0555. An existing
    // file of that name makes QFile::copy fail, and the result is then empty.
    const QString copy = QDir(m_root.path()).filePath(QFileInfo(program).fileName());
    if (!QFile::copy(program, copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                    | QFile::ReadOther | QFile::ExeOther);
    return copy;
}

ToolRun RunUnprivileged(const QString& program, const QStringList& arguments)
{
    if (!RunningAsRoot())
        return RunTool(program, arguments);
    return RunTool(QStringLiteral("setpriv"),
                   QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", program} + arguments);
}
