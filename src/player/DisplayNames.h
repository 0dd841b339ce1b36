#pragma once
// The names the playlist shows: a file's title, or its file name when it has none or the user
// asked for file names. Titles read once are kept by path, size and modification time, so a
// refresh of a long list reads only the files that changed. GUI thread only.

#include <QHash>
#include <QString>

class TDisplayNames {
public:
    QString DisplayName(const QString& path, bool showFileNames);

private:
    struct Entry {
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds since the epoch
        QString title;
    };
    QString Title(const QString& path);

    QHash<QString, Entry> m_titles;
};
