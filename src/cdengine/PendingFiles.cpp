#include "cdengine/PendingFiles.h"

#include "vcl/core/Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;
// Hidden, and the program's own: no other program's file is taken for a temporary of ours.
const QString kTemporaryPrefix = QStringLiteral(".kestrun-");
const QString kTemporarySuffix = QStringLiteral(".part");
// A run writes its temporary continuously; one left alone this long lost its run.
constexpr qint64 kStaleSeconds = 60;

QString RandomLetters(int count)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString text;
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return text;
}

} // namespace

TPendingFiles::~TPendingFiles()
{
    Discard();
}

void TPendingFiles::Discard()
{
    for (Entry& entry : m_entries) {
        if (!entry.committed)
            QFile::remove(entry.temporaryName);
    }
    std::erase_if(m_entries, [](const Entry& entry) { return !entry.committed; });
}

void TPendingFiles::RemoveStale(const QString& folder)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-kStaleSeconds);
    const QFileInfoList entries = QDir(folder).entryInfoList({kTemporaryPrefix + u'*' + kTemporarySuffix},
                                                            QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.lastModified() < limit)
            QFile::remove(entry.filePath());
    }
}

QString TPendingFiles::Add(const QString& finalName)
{
    // Hidden and short: the final name may already take all the length a name may have.
    const QString folder = QFileInfo(finalName).path();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString name = folder + u'/' + kTemporaryPrefix + RandomLetters(8) + kTemporarySuffix;
        // Created as any new file is (0666 less the umask), so the final file's rights are the usual.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_entries.push_back({finalName, name});
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    throw EFCreateError(finalName, qt_error_string(errno));
}

void TPendingFiles::Commit(const QString& finalName)
{
    CommitAs(finalName, finalName);
}

void TPendingFiles::CommitAs(const QString& finalName, const QString& otherName)
{
    for (Entry& entry : m_entries) {
        if (entry.finalName != finalName || entry.committed)
            continue;
        if (std::rename(QFile::encodeName(entry.temporaryName).constData(), QFile::encodeName(otherName).constData()) != 0)
            throw EWriteError(otherName, qt_error_string(errno));
        entry.finalName = otherName;
        entry.committed = true;
        return;
    }
    Q_ASSERT_X(false, "TPendingFiles::Commit", "no pending file of that name");
}

QString TPendingFiles::InFinalTerms(QString text) const
{
    for (const Entry& entry : m_entries)
        text.replace(entry.temporaryName, entry.finalName);
    return text;
}
