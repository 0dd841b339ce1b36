#include "support/TestSandbox.h"

#include "Support/core/Supportfolders.h"
#include "vcl/core/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

TestSandbox::TestSandbox()
{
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
        qputenv(place.variable, QFile::encodeName(root.filePath(QString::fromLatin1(place.folder))));
    }
    // GSettings (the desktop's AutoRun setting) keeps its values in a file below XDG_CONFIG_HOME.
    qputenv("GSETTINGS_BACKEND", "keyfile");
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Nothing a test does reaches the build's program folders or /var/lib.
    root.mkpath(QStringLiteral("program"));
    SetFolderOverrides({.appDir = root.filePath(QStringLiteral("program")),
                        .commonAppDataRoot = root.filePath(QStringLiteral("common")),
                        .runtimeDir = root.filePath(QStringLiteral("runtime"))});
}

namespace {

// A file or folder of the sandbox as a test found it.
struct SandboxEntry {
    bool folder = false;
    QByteArray bytes;
    QFileDevice::Permissions permissions;
    bool operator==(const SandboxEntry&) const = default;
};

// Every file and folder below root, by path; sockets and the like stand as empty files.
QMap<QString, SandboxEntry> Contents(const QString& root)
{
    QMap<QString, SandboxEntry> contents;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        SandboxEntry found{.folder = entry.isDir(), .bytes = {}, .permissions = entry.permissions()};
        if (entry.isFile())
            found.bytes = ReadFile(entry.filePath());
        contents.insert(entry.filePath(), found);
    }
    return contents;
}

// Puts the sandbox back as each test found it, so what one test leaves there (settings, logs,
// a file where a folder belongs) never reaches the tests after it in the same process.
class SandboxKeeper : public ::testing::EmptyTestEventListener {
public:
    explicit SandboxKeeper(QString root) : m_root(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override { m_found = Contents(m_root); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const QMap<QString, SandboxEntry> left = Contents(m_root);
        // Longest paths first: what a folder holds goes before the folder.
        const QStringList paths = left.keys();
        for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
            const bool folder = left[*path].folder;
            const auto found = m_found.constFind(*path);
            if (found == m_found.cend() || found->folder != folder)
                folder ? QDir().rmdir(*path) : QFile::remove(*path);
        }
        for (auto found = m_found.cbegin(); found != m_found.cend(); ++found) {
            if (left.value(found.key()) == *found)
                continue;
            if (found->folder) {
                QDir().mkpath(found.key());
            } else {
                QFile file(found.key());
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(found->bytes);
            }
            QFile::setPermissions(found.key(), found->permissions);
        }
    }

private:
    QString m_root;
    QMap<QString, SandboxEntry> m_found;
};

} // namespace

void TestSandbox::KeepForEachTest() const
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new SandboxKeeper(m_root.path()));
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    return int(status.st_mode & 07777);
}
