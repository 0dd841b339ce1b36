#pragma once
// Path texts with "/" as the separator. Every join of a folder and a name goes through
// PathJoin, so a folder with or without its trailing separator gives one separator.

#include <QString>

inline constexpr QChar PathDelim = u'/';

QString PathJoin(const QString& folder, const QString& name);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);
// The folder part with its trailing separator; empty when the path has no folder part.
QString ExtractFilePath(const QString& path);
QString ExtractFileName(const QString& path);
// From the last dot of the file name, the dot included; empty when the name has none.
QString ExtractFileExt(const QString& path);
// A relative path written with backslashes in settings and in the design ("Grelvant\Sorvell").
QString PathFromBackslashes(const QString& path);

// The longest name a folder entry may have, in bytes of the file-name encoding.
inline constexpr qsizetype MaxNameBytes = 255;
// name + extension, name shortened at a character boundary so that the whole fits in
// MaxNameBytes; unchanged when it fits.
QString FittedName(const QString& name, const QString& extension = QString());
