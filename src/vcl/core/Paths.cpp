/*
 * Path texts are handled purely as strings, split at the last "/", without touching the file
 * system. Only FittedName consults the file-name encoding, to measure names in bytes.
 */
#include "vcl/core/Paths.h"

#include <QFile>
#include <QTextBoundaryFinder>

QString PathJoin(const QString& folder, const QString& name)
{
    // An empty folder gives name as it is, leading separators included; otherwise they are
    // stripped, so PathJoin("a/", "/b") is "a/b".
    if (folder.isEmpty())
        return name;
    QString relative = name;
    while (relative.startsWith(PathDelim))
        relative.remove(0, 1);
    return IncludeTrailingPathDelimiter(folder) + relative;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    return path.endsWith(PathDelim) ? path : path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    QString result = path;
    // A lone "/" is kept, so the root stays a path; "//" becomes "/".
    while (result.size() > 1 && result.endsWith(PathDelim))
        result.chop(1);
    return result;
}

QString ExtractFilePath(const QString& path)
{
    return path.left(path.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileExt(const QString& path)
{
    const QString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the name part is searched, so a dot in a folder is ignored; "a.tar.gz" gives ".gz" and
    // ".bashrc" gives ".bashrc".
    return dot < 0 ? QString() : name.mid(dot);
}

QString PathFromBackslashes(const QString& path)
{
    QString result = path;
    return result.replace(u'\\', PathDelim);
}

QString FittedName(const QString& name, const QString& extension)
{
    // With ".txt" room is 251, so a name of 130 letters of two bytes each keeps 125 of them. An
    // extension over 255 bytes makes room negative, and only the extension is returned.
    const qsizetype room = MaxNameBytes - QFile::encodeName(extension).size();
    if (QFile::encodeName(name).size() <= room)
        return name + extension;
    // Whole characters as the user sees them: a letter keeps its accents.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype fits = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        if (QFile::encodeName(name.left(end)).size() > room)
            break;
        fits = end;
    }
    return name.left(fits) + extension;
}
