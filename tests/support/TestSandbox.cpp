/*
 * Builds the sandbox in a QTemporaryDir. HOME and each XDG variable point at their own subfolder,
 * and the framework's folder overrides point at further subfolders, so any path resolved
 * afterwards lands inside the temporary folder. The rest of the file holds small helpers that
 * read, write and inspect test files.
 */
#include "support/TestSandbox.h"

#include "Support/core/Supportfolders.h"
#include "vcl/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <sys/stat.h>

TestSandbox::TestSandbox()
{
    // Throwing while main constructs the sandbox ends the executable before any test runs.
    if (!m_root.isValid())
        throw std::runtime_error("cannot create the test sandbox");
    const QDir root(m_root.path());
    const struct {
        const char* variable;
        const char* folder;
    } places[] = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& place : places) {
        root.mkpath(QString::fromLatin1(place.folder));
        // encodeName gives the path in the local 8-bit file encoding, since environment variables
        // hold bytes.
        qputenv(place.variable, QFile::encodeName(root.filePath(QString::fromLatin1(place.folder))));
    }
    // GSettings (the desktop's AutoRun setting) keeps its values in a file below XDG_CONFIG_HOME.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    // Only the runtime folder is limited to its owner (0700), as the XDG specification requires of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Nothing a test does reaches the build's program folders or /var/lib.
    root.mkpath(QStringLiteral("program"));
    // Only program is created here; runtime exists from the loop above, and common is passed as a
    // path only.
    SetFolderOverrides({.appDir = root.filePath(QStringLiteral("program")),
                        .commonAppDataRoot = root.filePath(QStringLiteral("common")),
                        .runtimeDir = root.filePath(QStringLiteral("runtime"))});
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// m_dir is declared before m_path and so is constructed first, which is why m_path can be
// initialised from it.
TempFolder::TempFolder() : m_path(m_dir.path())
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempFolder::File(const QString& name) const
{
    return PathJoin(m_path, name);
}

QString TempFolder::Write(const QString& name, const QByteArray& bytes) const
{
    const QString path = File(name);
    // Creates parent folders so a name such as sub/x.txt works; a short write also throws.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write a test file");
    return path;
}

int UnixMode(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // stat follows symlinks, so a link reports its target's mode and a dangling link gives -1.
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return int(status.st_mode & 07777);
}
