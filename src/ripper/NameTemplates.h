#pragma once
// File and folder names of a track's target from the user's templates, such as
// "[TrackNumber]. [TrackTitle]" and "[CdArtist] - [CdTitle]". A variable is replaced by the
// value of the track value list line of its name. Values (titles from CDDB, the user's tags)
// never steer a path: they lose "/", "\" and control characters on the way in, and a folder
// name has no empty, "." or ".." segment. Pure functions; any thread.

#include <QString>
#include <QStringList>

class TStrings;

// TrackNumber, TrackTitle, CdArtist, CdTitle, CdGenre, CdYear: written "[name]", exact case.
const QStringList& TemplateVariables();

// Each variable with a line in values replaced, variable by variable in the order above;
// a value is never searched for the variable that inserted it. Other tokens stay.
QString ExpandTemplate(const QString& nameTemplate, const TStrings& values);
// One file name: the expansion without the characters file names may not hold, leading
// blanks dropped.
QString FileNameFromTemplate(const QString& nameTemplate, const TStrings& values);
// A relative folder path, "/"-separated: the template's own "\" separates folders, each
// shortened to fit the file system (FittedName, vcl/core/Paths.h). Empty when the template names no folder.
QString FolderNameFromTemplate(const QString& nameTemplate, const TStrings& values);

// True when path lies inside folder (both taken as written, "." and ".." resolved).
bool IsInsideFolder(const QString& path, const QString& folder);
