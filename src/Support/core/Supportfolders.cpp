/*
 * Resolves the folders the programs use. Each one comes first from a process-wide FolderOverrides
 * record guarded by a mutex, and otherwise from the environment, the password database or fixed
 * system paths. ScopedFolderOverrides installs a replacement for its lifetime and puts back the
 * record it found, so nested scopes must end in reverse order. The Get...Dir functions build on
 * one another (root, program name, subfolder) and create each folder they return.
 */
#include "Support/core/Supportfolders.h"

#include "Support/core/Supportfiles.h"
#include "vcl/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace {

QMutex overridesMutex;
// An empty field means no override for that folder; each getter checks its own field.
FolderOverrides overrides;

QString Environment(const char* name)
{
    // qgetenv gives empty bytes for an unset variable, so unset and empty look the same.
    return QFile::decodeName(qgetenv(name));
}

QString ExecutablePath()
{
    // The /proc link resolves to the running executable's full path, or to an empty text if it
    // cannot be read.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// Never "/": without HOME the password database names the home folder.
QString HomeFolder()
{
    QString home = Environment("HOME");
    if (home.isEmpty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
            home = QFile::decodeName(entry->pw_dir);
    }
    // A home of "/" is replaced too, so per-user data never lands directly under the root.
    if (home.isEmpty() || home == QStringLiteral("/"))
        home = QDir::tempPath();
    return home;
}

QString UserDataPath()
{
    // The XDG rules ignore a relative value.
    const QString data = Environment("XDG_DATA_HOME");
    // An empty value is not absolute, so an unset variable falls back as well, to
    // HOME/.local/share.
    if (QDir::isAbsolutePath(data))
        return ExcludeTrailingPathDelimiter(data);
    return PathJoin(HomeFolder(), QStringLiteral(".local/share"));
}

QString CommonDataPath()
{
    const QString root = GetFolderOverrides().commonAppDataRoot;
    return root.isEmpty() ? QStringLiteral("/var/lib") : ExcludeTrailingPathDelimiter(root);
}

QString RootOf(int csidl)
{
    const QString path = GetSysPathInfo(csidl).Path;
    // A csidl other than the two known ones has an empty path here, so the home folder is used.
    return IncludeTrailingPathDelimiter(path.isEmpty() ? HomeFolder() : path);
}

} // namespace

FolderOverrides GetFolderOverrides()
{
    // Returned by copy under the lock, so the caller works on a snapshot.
    QMutexLocker lock(&overridesMutex);
    return overrides;
}

void SetFolderOverrides(const FolderOverrides& replacement)
{
    QMutexLocker lock(&overridesMutex);
    overrides = replacement;
}

ScopedFolderOverrides::ScopedFolderOverrides(const FolderOverrides& replacement) : m_previous(GetFolderOverrides())
{
    SetFolderOverrides(replacement);
}

ScopedFolderOverrides::~ScopedFolderOverrides()
{
    SetFolderOverrides(m_previous);
}

StructSysPathInfo GetSysPathInfo(int csidl)
{
    StructSysPathInfo info;
    if (csidl == CSIDL_APPDATA)
        info.Path = UserDataPath();
    else if (csidl == CSIDL_COMMON_APPDATA)
        info.Path = CommonDataPath();
    return info;
}

QString GetProgramName()
{
    const QString name = GetFolderOverrides().programName;
    return name.isEmpty() ? FileNameWithoutExt(ExecutablePath()) : name;
}

QString GetAppDir()
{
    const QString folder = GetFolderOverrides().appDir;
    // An override gets a trailing separator added; otherwise the folder part of the executable's
    // path is used.
    return folder.isEmpty() ? ExtractFilePath(ExecutablePath()) : IncludeTrailingPathDelimiter(folder);
}

QString GetAppSubDir(const QString& name)
{
    return ForceSubDirectory(GetAppDir(), name);
}

QString GetUserAppDataRoot()
{
    return RootOf(CSIDL_APPDATA);
}

QString GetUserAppDataDir()
{
    // With no overrides and no XDG_DATA_HOME, a program named player run with HOME /home/u gets
    // /home/u/.local/share/player/.
    return ForceSubDirectory(GetUserAppDataRoot(), GetProgramName());
}

QString GetUserAppDataSubDir(const QString& name)
{
    return ForceSubDirectory(GetUserAppDataDir(), name);
}

QString GetCommonAppDataRoot()
{
    return RootOf(CSIDL_COMMON_APPDATA);
}

QString GetCommonAppDataDir()
{
    return ForceSubDirectory(GetCommonAppDataRoot(), GetProgramName());
}

QString GetRuntimeDir()
{
    QString folder = GetFolderOverrides().runtimeDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return IncludeTrailingPathDelimiter(folder.isEmpty() ? HomeFolder() : folder);
}

bool ForceDirectories(const QString& path)
{
    // True only when the folder exists afterwards; an empty path is false.
    return !path.isEmpty() && QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString ForceSubDirectory(const QString& folder, const QString& name)
{
    const QString path = IncludeTrailingPathDelimiter(PathJoin(folder, name));
    // A failure to create the folder is ignored and the path is returned anyway, so the caller
    // learns of it only when a later file operation there fails.
    ForceDirectories(path);
    return path;
}
