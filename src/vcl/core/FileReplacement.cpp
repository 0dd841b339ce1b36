#include "vcl/core/FileReplacement.h"

#include "vcl/core/WriteAll.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <unistd.h>

// The device a writer fills: every write goes straight to the temporary and must be taken
// whole, else it and all after it fail.
class TFileReplacement::Private : public QIODevice {
public:
    explicit Private(const QString& path) : file(path)
    {
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        else
            Fail(file.errorString());
    }

    bool isSequential() const override { return true; }

    void Fail(const QString& reason)
    {
        if (failed)
            return;
        failed = true;
        error = reason;
        setErrorString(reason);
    }

    // The temporary goes at once, not only with the object.
    void Discard()
    {
        if (!file.isOpen())
            return;
        file.cancelWriting();
        file.commit();
    }

    QSaveFile file;
    bool failed = false;
    QString error;

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (failed)
            return -1;
        if (WriteAll(file, data, size) == size)
            return size;
        Fail(file.errorString());
        return -1;
    }
};

TFileReplacement::TFileReplacement(const QString& path) : d(std::make_unique<Private>(path)) {}

TFileReplacement::~TFileReplacement() = default;

QString TFileReplacement::FileName() const
{
    return d->file.fileName();
}

bool TFileReplacement::IsGood() const
{
    return !d->failed;
}

QIODevice& TFileReplacement::Device()
{
    return *d;
}

bool TFileReplacement::Write(QByteArrayView bytes)
{
    return !d->failed && d->write(bytes.data(), bytes.size()) == bytes.size();
}

bool TFileReplacement::Commit()
{
    // The commit's own sync does not say whether the data reached the disk.
    if (!d->failed && ::fsync(d->file.handle()) != 0)
        d->Fail(qt_error_string(errno));
    if (d->failed) {
        d->Discard();
        return false;
    }
    if (!d->file.commit()) {
        d->Fail(d->file.errorString());
        return false;
    }
    return true;
}

QString TFileReplacement::ErrorString() const
{
    return d->error;
}

bool ReplaceFileContent(const QString& path, QByteArrayView bytes, QString* error)
{
    TFileReplacement file(path);
    const bool replaced = file.Write(bytes) && file.Commit();
    if (!replaced && error)
        *error = file.ErrorString();
    return replaced;
}

// A replacement takes milliseconds: a temporary this old is no live writer's.
constexpr qint64 kStaleTemporaryAgeSeconds = 60;

void RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo file(path);
    const QRegularExpression temporaryName(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(file.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryAgeSeconds);
    const QFileInfoList entries =
        QDir(file.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (temporaryName.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < staleBefore)
            QFile::remove(entry.absoluteFilePath());
    }
}
