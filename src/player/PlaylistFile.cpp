#include "player/PlaylistFile.h"

#include "vcl/core/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsM3u(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("M3U"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<QStringList> ReadPlaylistFile(const QString& path)
{
    QString text;
    if (!TextCodec::ReadTextFile(path, text))
        return std::nullopt;
    const bool m3u = IsM3u(path);
    const QDir folder = QFileInfo(path).absoluteDir();
    QStringList entries;
    for (const QString& line : TextCodec::SplitLines(text)) {
        if (line.trimmed().isEmpty() || (m3u && line.startsWith(u'#')))
            continue;
        entries.append(QDir::cleanPath(folder.absoluteFilePath(line)));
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
