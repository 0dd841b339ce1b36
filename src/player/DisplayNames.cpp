#include "player/DisplayNames.h"

#include "player/TrackInfo.h"

#include <QFileInfo>

QString TDisplayNames::DisplayName(const QString& path, bool showFileNames)
{
    const QString title = showFileNames ? QString() : Title(path).trimmed();
    return title.isEmpty() ? QFileInfo(path).fileName() : title;
}

QString TDisplayNames::Title(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile()) {
        m_titles.remove(path);
        return {};
    }
    const qint64 size = file.size();
    const QDateTime modified = file.lastModified();
    auto found = m_titles.find(path);
    if (found != m_titles.end() && found->size == size && found->modified == modified)
        return found->title;
    const QString title = ReadTitleOf(path);
    m_titles.insert(path, Entry{size, modified, title});
    return title;
}
