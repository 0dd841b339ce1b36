#include "vcl/core/FileReplacement.h"

#include "vcl/core/WriteAll.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <climits>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ".<file>.<8 letters or digits>.replacing": hidden, and a shape no user or other program gives
// a file, so that the sweep never takes someone's "<file>.backup" for a temporary.
constexpr char kTemporarySuffix[] = ".replacing";
constexpr int kRandomLength = 8;
constexpr int kNameAttempts = 100;
// The longest name a folder entry may have, less what the temporary adds to the file's name.
constexpr qsizetype kLongestStem = NAME_MAX - 2 - kRandomLength - (sizeof kTemporarySuffix - 1);

// The file's name as the temporary carries it: cut to fit when the name is near the limit.
QString TemporaryStem(const QString& fileName)
{
    QString stem = fileName;
    while (QFile::encodeName(stem).size() > kLongestStem)
        stem.chop(stem.back().isLowSurrogate() ? 2 : 1);
    return stem;
}

QString RandomPart()
{
    static const char characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < kRandomLength; ++i)
        text += QLatin1Char(characters[QRandomGenerator::global()->bounded(int(sizeof characters) - 1)]);
    return text;
}

// A link to the file stays a link: the file it leads to is the one replaced.
QString LinkTarget(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

QString SystemReason()
{
    return qt_error_string(errno);
}

// The temporaries this process is writing: a writer may take longer than the sweep's minute (a
// recording), and its temporary is never stale.
class OpenTemporaries {
public:
    static void Add(const QString& name)
    {
        const QMutexLocker lock(&Mutex());
        Names().insert(name);
    }
    static void Remove(const QString& name)
    {
        const QMutexLocker lock(&Mutex());
        Names().remove(name);
    }
    static bool Contains(const QString& name)
    {
        const QMutexLocker lock(&Mutex());
        return Names().contains(name);
    }

private:
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QSet<QString>& Names()
    {
        static QSet<QString> names;
        return names;
    }
};

} // namespace

// The device a writer fills: every write goes straight to the temporary and must be taken
// whole, else it and all after it fail.
class TFileReplacement::Private : public QIODevice {
public:
    explicit Private(const QString& path) : fileName(path), target(LinkTarget(path))
    {
        RemoveStaleTemporaries(target);
        if (CreateTemporary())
            QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    ~Private() override { Discard(); }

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
        if (!temporary.isOpen())
            return;
        temporary.close();
        QFile::remove(temporaryName);
        OpenTemporaries::Remove(heldName);
    }

    bool Commit()
    {
        // Closing does not say whether the data reached the disk; the sync does.
        if (!failed && ::fsync(temporary.handle()) != 0)
            Fail(SystemReason());
        if (failed) {
            Discard();
            return false;
        }
        temporary.close();
        const bool renamed =
            ::rename(QFile::encodeName(temporaryName).constData(), QFile::encodeName(target).constData()) == 0;
        if (!renamed) {
            Fail(SystemReason());
            QFile::remove(temporaryName);
        }
        OpenTemporaries::Remove(heldName);
        return renamed;
    }

    const QString fileName;
    bool failed = false;
    QString error;

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (failed)
            return -1;
        if (WriteAll(temporary, data, size) == size)
            return size;
        Fail(temporary.errorString());
        return -1;
    }

private:
    // Beside the file, under a name of its own that no one else can have made first.
    bool CreateTemporary()
    {
        const QByteArray target8 = QFile::encodeName(target);
        struct stat existing {};
        const bool exists = ::stat(target8.constData(), &existing) == 0;
        // A folder is never replaced, nor a device (a file put in its place would take its
        // name from everyone), nor a file its owner made read-only; all are told before
        // anything is written.
        if (exists && S_ISDIR(existing.st_mode)) {
            Fail(qt_error_string(EISDIR));
            return false;
        }
        if (exists && !S_ISREG(existing.st_mode)) {
            Fail(QStringLiteral("Not a regular file"));
            return false;
        }
        if (exists && ::access(target8.constData(), W_OK) != 0) {
            Fail(SystemReason());
            return false;
        }
        const QFileInfo file(target);
        const QString prefix = file.path() + QStringLiteral("/.") + TemporaryStem(file.fileName()) + u'.';
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            temporaryName = prefix + RandomPart() + QLatin1String(kTemporarySuffix);
            // Readable by no one else until it has the file's own rights.
            const int fd = ::open(QFile::encodeName(temporaryName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                  exists ? 0600 : 0666);
            if (fd >= 0)
                return TakeTemporary(fd, exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt);
            if (errno != EEXIST)
                break;
        }
        Fail(SystemReason());
        return false;
    }

    bool TakeTemporary(int fd, std::optional<mode_t> mode)
    {
        if (mode && ::fchmod(fd, *mode) != 0) {
            Fail(SystemReason());
            ::close(fd);
            QFile::remove(temporaryName);
            return false;
        }
        temporary.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
        heldName = QFileInfo(temporaryName).canonicalFilePath();
        OpenTemporaries::Add(heldName);
        return true;
    }

    const QString target;
    QString temporaryName;
    // The temporary's name however the folder is spelled, as the sweep compares it.
    QString heldName;
    QFile temporary;
};

TFileReplacement::TFileReplacement(const QString& path) : d(std::make_unique<Private>(path)) {}

TFileReplacement::~TFileReplacement() = default;

QString TFileReplacement::FileName() const
{
    return d->fileName;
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
    return d->Commit();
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
    // Temporaries are made beside the file a link leads to.
    const QFileInfo file(LinkTarget(path));
    const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.") + QRegularExpression::escape(TemporaryStem(file.fileName()))
        + QStringLiteral("\\.[A-Za-z0-9]{%1}").arg(kRandomLength) + QRegularExpression::escape(QLatin1String(kTemporarySuffix))));
    const QDateTime staleBefore = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporaryAgeSeconds);
    // Only names of the temporaries' shape are looked at: the folder may hold thousands of files.
    QDirIterator entries(file.absolutePath(), {u'*' + QLatin1String(kTemporarySuffix)},
                         QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (temporaryName.match(entry.fileName()).hasMatch() && entry.lastModified().toUTC() < staleBefore
            && !OpenTemporaries::Contains(entry.canonicalFilePath()))
            QFile::remove(entry.filePath());
    }
}
