#pragma once
// Points HOME, the XDG folders and the framework's folder overrides (program folder, all-users
// root, runtime folder) of this test process at a fresh temporary folder, so tests never
// touch the user's files, the build's program folders or /var/lib, and can run in parallel.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TestSandbox {
public:
    TestSandbox();
    QString Root() const { return m_root.path(); }
    // From now on the sandbox is put back after each test as the test found it, as though each
    // test ran in a process of its own. Called once the test framework is set up.
    void KeepForEachTest() const;

private:
    QTemporaryDir m_root;
};

// The bytes of the file at path; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// A fresh temporary folder for one test, removed at its end.
class TempFolder {
public:
    TempFolder();
    const QString& Path() const { return m_path; }
    // Absolute path of name inside the folder.
    QString File(const QString& name) const;
    // Writes bytes to name (folders created) and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The permission bits of a file or folder (0600, 0755, ...); -1 when it does not exist.
int UnixMode(const QString& path);

