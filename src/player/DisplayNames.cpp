#include "player/DisplayNames.h"

#include "player/TrackInfo.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// The file name without its folder.
QString FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QString TDisplayNames::DisplayName(const QString& path, bool showFileNames)
{
    const QString title = showFileNames ? QString() : Title(path).trimmed();
    return title.isEmpty() ? FileName(path) : title;
}

QString TDisplayNames::Title(const QString& path)
{
    // One stat a refresh: a long list is refreshed often, and QFileInfo asks several times.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        m_titles.remove(path);
        return {};
    }
    const qint64 modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    const auto found = m_titles.constFind(path);
    if (found != m_titles.cend() && found->size == status.st_size && found->modified == modified)
        return found->title;
    const QString title = ReadTitleOf(path);
    m_titles.insert(path, Entry{status.st_size, modified, title});
    return title;
}
