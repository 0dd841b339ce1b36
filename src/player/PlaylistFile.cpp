#include "player/PlaylistFile.h"

#include "vcl/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsM3u(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("M3U"), Qt::CaseInsensitive) == 0;
}

// "file:///music/a%20b.mp3", "http://host/stream": a scheme and a slash.
bool IsAddress(const QString& line)
{
    static const QRegularExpression address(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:/"));
    return address.match(line).hasMatch();
}

// The local path of a file address, percent-decoded; empty for any other address, for a file
// on another host, and for a path that decodes to a line break or a NUL (saved, it would split
// the entry or make the list unreadable).
QString LocalPathOf(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return QString();
    const QString path = url.path(QUrl::FullyDecoded);
    return IsStorablePath(path) && !path.contains(QChar(0)) ? path : QString();
}

// The bytes of a regular file no bigger than the bound, or why not. Anything else is never
// opened: a FIFO would block the open, a device may never end. Opened without waiting and read
// no further than the bound, should something else have taken the file's place since.
std::optional<QByteArray> ReadListBytes(const QString& path, TPlaylistRefusal& refusal)
{
    using Reason = TPlaylistRefusal::Reason;
    const auto refuse = [&refusal](Reason why, const QString& words = QString()) {
        refusal = {why, words};
        return std::nullopt;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat facts {};
    if (stat(name.constData(), &facts) != 0) {
        const int error = errno;
        return refuse(error == ENOENT ? Reason::Missing : Reason::System, qt_error_string(error));
    }
    if (!S_ISREG(facts.st_mode))
        return refuse(Reason::NotRegular);
    if (facts.st_size > kMaxPlaylistBytes)
        return refuse(Reason::TooLarge);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return refuse(Reason::System, qt_error_string(errno));
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return refuse(Reason::System, file.errorString());
    }
    // Read in pieces: a single read of the bound would reserve all of it for every list.
    constexpr qint64 kPieceBytes = qint64(64) << 10;
    QByteArray bytes;
    bytes.reserve(facts.st_size);
    for (QByteArray piece = file.read(kPieceBytes); !piece.isEmpty(); piece = file.read(kPieceBytes)) {
        bytes += piece;
        if (bytes.size() > kMaxPlaylistBytes)
            return refuse(Reason::TooLarge);
    }
    if (file.error() != QFileDevice::NoError)
        return refuse(Reason::System, file.errorString());
    return bytes;
}

} // namespace

std::optional<QStringList> ReadPlaylistFile(const QString& path, TPlaylistRefusal* refusal)
{
    TPlaylistRefusal unasked;
    TPlaylistRefusal& why = refusal ? *refusal : unasked;
    const std::optional<QByteArray> bytes = ReadListBytes(path, why);
    if (!bytes)
        return std::nullopt;
    const QString text = TextCodec::Decode(*bytes);
    // A playlist is text: anything else (a media file, a UTF-16 list) would give lines of noise.
    if (text.contains(QChar(0))) {
        why = {TPlaylistRefusal::Reason::NotText, QString()};
        return std::nullopt;
    }
    const bool m3u = IsM3u(path);
    const QDir folder = QFileInfo(path).absoluteDir();
    QStringList entries;
    for (const QString& line : TextCodec::SplitLines(text)) {
        if (line.trimmed().isEmpty() || (m3u && line.startsWith(u'#')))
            continue;
        if (!IsAddress(line)) {
            entries.append(QDir::cleanPath(folder.absoluteFilePath(line)));
        } else if (const QString local = LocalPathOf(line); !local.isEmpty()) {
            // The player plays local files only: other addresses are left out.
            entries.append(QDir::cleanPath(folder.absoluteFilePath(local)));
        }
    }
    return entries;
}

bool WritePlaylistFile(const QString& path, const QStringList& entries, QString* error)
{
    QString text;
    for (const QString& entry : entries)
        text += entry + QStringLiteral("\r\n");
    return TextCodec::WriteTextFile(path, text, error);
}

QString PlaylistSaveName(const QString& chosen, int filterIndex)
{
    if (IsPlaylistFileName(chosen))
        return chosen;
    return chosen + (filterIndex == 1 ? QStringLiteral(".PVL") : QStringLiteral(".M3U"));
}

bool IsPlaylistFileName(const QString& path)
{
    const QString upper = path.toUpper();
    return upper.endsWith(QLatin1String(".M3U")) || upper.endsWith(QLatin1String(".PVL"));
}

bool IsStorablePath(const QString& path)
{
    return !path.contains(u'\r') && !path.contains(u'\n');
}
