#include "player/PlaylistFile.h"

#include "vcl/core/FileReplacement.h"
#include "vcl/core/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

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

} // namespace

std::optional<QStringList> ReadPlaylistFile(const QString& path, TFileRefusal* refusal)
{
    TFileRefusal unasked;
    TFileRefusal& why = refusal ? *refusal : unasked;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxPlaylistBytes, why);
    if (!bytes)
        return std::nullopt;
    const QString text = TextCodec::Decode(*bytes);
    // A playlist is text: anything else (a media file, a UTF-16 list) would give lines of noise.
    if (text.contains(QChar(0))) {
        why = {TFileRefusal::Reason::NotText, QString(), kMaxPlaylistBytes};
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

bool WritePlaylistFile(const QString& path, const QStringList& entries, TFileRefusal* refusal)
{
    TFileRefusal unasked;
    TFileRefusal& why = refusal ? *refusal : unasked;
    QByteArray bytes;
    for (const QString& entry : entries) {
        bytes += TextCodec::Encode(entry);
        bytes += "\r\n";
        // Stored, it would be refused at the next start.
        if (bytes.size() > kMaxPlaylistBytes) {
            why = {TFileRefusal::Reason::TooLarge, QString(), kMaxPlaylistBytes};
            return false;
        }
    }
    QString error;
    if (ReplaceFileContent(path, bytes, &error))
        return true;
    why = {TFileRefusal::Reason::System, error, kMaxPlaylistBytes};
    return false;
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
