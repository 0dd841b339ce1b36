#pragma once
// For targets whose parser reads a file by name: the fuzzer's bytes as a file in a folder of
// the run's own, and the checks that end a run when a property does not hold.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

inline void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The folder lasts as long as the process.
inline const QTemporaryDir& FuzzFolder()
{
    static const QTemporaryDir folder;
    Require(folder.isValid());
    return folder;
}

// Writes bytes as the file name (a path inside the folder, its folders made) and gives its path.
inline QString WriteFuzzFile(const QByteArray& bytes, const QString& name)
{
    const QString path = FuzzFolder().filePath(name);
    Require(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    return path;
}

inline QByteArray FuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
