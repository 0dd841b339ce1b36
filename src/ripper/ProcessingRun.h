#pragma once
// The window's side of starting a run: the format code, the target path of every track from
// the name templates, and the snapshot of the run that the track worker takes. GUI thread.

#include "cdengine/TrackProcesser.h"

#include <QString>
#include <QStringList>
#include <vector>

class TTrackList;

// What names the targets of a run.
struct TTargetNaming {
    QString Directory;      // the target folder the user chose
    QString FileTemplate;
    QString FolderTemplate;
    QString FormatCode;     // "MP3", "OGG" or "WAV"
};

// The folder a destination as typed names: without the blanks around it, a leading "~" standing
// for the home folder. Raises Exception naming it when it is not an absolute path, which
// would otherwise name a folder under whatever the working folder happens to be.
QString TargetFolder(const QString& typed);

// One entry per track: the full target path of a checked track (folder from the folder
// template inside the target folder, file name from the file template, "." and the format
// code), NotSelectedTarget for the others. Creates nothing. Raises Exception when a path
// would leave the target folder.
QStringList BuildFileList(const TTrackList& tracks, const std::vector<bool>& checked, const TTargetNaming& naming);
// Creates the folder of every target with all missing levels. Raises Exception when one
// cannot be made.
void CreateTargetFolders(const QStringList& targets);

// What the targets of a run would do to the files on disk, entry by entry.
struct TTargetCheck {
    // Why the run cannot go as it stands, one text per fault naming its tracks: targets
    // that coincide (one would overwrite the other) and names that are empty.
    QStringList Conflicts;
    std::vector<bool> Conflicting;
    // A file the entry writes exists already: the run would replace it.
    std::vector<bool> Existing;

    bool HasExisting() const;
    // Which tracks' files exist; and the question whose Yes lets the run replace them.
    QString ExistingNotice() const;
    QString ReplaceQuestion() const;
};
// deleteWav: the run deletes its WAV files, so an existing one is none of its targets.
TTargetCheck CheckTargets(const QStringList& targets, const QString& formatCode, bool deleteWav);

// The run as the worker will see it: options as given, and per track its check mark, its
// target and a copy of its value list.
TProcessingRun MakeProcessingRun(const TTrackList& tracks, const std::vector<bool>& checked,
                                 const QStringList& targets, TProcessingRun options);
