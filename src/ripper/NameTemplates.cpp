#include "ripper/NameTemplates.h"

#include "Support/core/Supportfiles.h"
#include "Support/core/Supportstring.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"

#include <QDir>

namespace {

// What a folder name may not hold; the backslash stays: it separates the template's folders.
const QString kForbiddenFolderChars = QStringLiteral("/:*?\"<>");

bool IsControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// A value inserted into a name can neither add a folder level nor break a line.
QString NameSafeValue(const QString& value)
{
    QString safe = WithoutEscapeSequences(value);
    safe.removeIf([](QChar c) { return c == u'/' || c == u'\\' || IsControl(c); });
    return safe;
}

// A name beginning with "." is hidden from the user: leading dots go, with the blanks
// around them.
QString NotHidden(const QString& name)
{
    const auto first = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return c != u'.' && c != u' '; });
    return name.mid(first - name.cbegin());
}

} // namespace

const QStringList& TemplateVariables()
{
    static const QStringList variables = {QStringLiteral("TrackNumber"), QStringLiteral("TrackTitle"),
                                          QStringLiteral("CdArtist"),    QStringLiteral("CdTitle"),
                                          QStringLiteral("CdGenre"),     QStringLiteral("CdYear")};
    return variables;
}

QString ExpandTemplate(const QString& nameTemplate, const TStrings& values)
{
    QString result = nameTemplate;
    for (const QString& variable : TemplateVariables()) {
        if (values.IndexOfName(variable) >= 0)
            result = StrReplace(result, QLatin1Char('[') + variable + QLatin1Char(']'),
                                NameSafeValue(values.Values(variable)));
    }
    return result;
}

QString FileNameFromTemplate(const QString& nameTemplate, const TStrings& values)
{
    return NotHidden(CleanFileName(ExpandTemplate(nameTemplate, values)));
}

QString FolderNameFromTemplate(const QString& nameTemplate, const TStrings& values)
{
    QString expanded = RemoveChars(ExpandTemplate(nameTemplate, values), kForbiddenFolderChars);
    expanded.removeIf(IsControl);
    QStringList segments = expanded.trimmed().split(QLatin1Char('\\'));
    for (QString& segment : segments)
        segment = FittedName(NotHidden(segment));
    segments.removeIf([](const QString& segment) { return segment.isEmpty(); });
    return segments.join(QLatin1Char('/'));
}

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString cleanFolder = QDir::cleanPath(folder);
    const QString prefix = cleanFolder.endsWith(QLatin1Char('/')) ? cleanFolder : cleanFolder + QLatin1Char('/');
    return QDir::cleanPath(path).startsWith(prefix);
}
