/*
 * Turns the track list and the naming options into the target paths of a run and checks them
 * before anything is written. BuildFileList expands the templates for each checked track and
 * rejects a path that leaves the chosen folder. CheckTargets groups the entries by their first
 * output file to find empty names, shared targets and files already present. CreateTargetFolders
 * makes the folders, and MakeProcessingRun copies the per-track state for the worker. Unchecked
 * tracks carry NotSelectedTarget through each of these, so the indexes stay aligned with the track
 * list.
 */
#include "ripper/ProcessingRun.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "ripper/NameTemplates.h"
#include "ripper/TrackList.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

bool IsChecked(const std::vector<bool>& checked, int index)
{
    // A checks vector shorter than the list reads as unchecked for the missing tracks; a negative
    // index becomes a huge size_t and fails the bound too.
    return size_t(index) < checked.size() && checked[size_t(index)];
}

QString TargetOf(const TStrings& values, const TTargetNaming& naming)
{
    const QString folder = PathJoin(naming.Directory, FolderNameFromTemplate(naming.FolderTemplate, values));
    const QString target = PathJoin(
        folder, FittedName(FileNameFromTemplate(naming.FileTemplate, values), QLatin1Char('.') + naming.FormatCode));
    // Both paths are cleaned and Directory gets a trailing "/", so "/music" accepts
    // "/music/a/b.mp3" but rejects "/music/../x.mp3" and "/musicx/b.mp3".
    if (!IsInsideFolder(target, naming.Directory))
        throw Exception(QStringLiteral("The target \"%1\" lies outside the folder \"%2\"").arg(target, naming.Directory));
    return target;
}

QString TrackNumbers(const std::vector<int>& indexes)
{
    QStringList numbers;
    // Numbers are shown one-based: indexes {0, 2} read "1, 3".
    for (const int index : indexes)
        numbers << QString::number(index + 1);
    return numbers.join(QLatin1String(", "));
}

// The first file a target writes stands for all of them: they differ by extension only.
QString FirstOutput(const QString& target, const QString& formatCode, bool deleteWav)
{
    // cleanPath makes targets that differ only by "." or ".." segments or doubled slashes compare
    // as one output in CheckTargets.
    return QDir::cleanPath(TTrackProcesser::OutputFiles(target, formatCode, deleteWav).first());
}

} // namespace

QString TargetFolder(const QString& typed)
{
    const QString folder = typed.trimmed();
    // Only "~" alone or "~/..." expands, so "~/Music" with home "/home/a" gives "/home/a/Music";
    // "~user" is not absolute and raises below.
    if (folder == u'~' || folder.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + folder.mid(1);
    if (!QDir::isAbsolutePath(folder))
        throw Exception(TranslateFormat(QStringLiteral("MSG_DIRECTORY_NOT_ABSOLUTE"),
                                        QStringLiteral("La destinazione \"{0}\" non è un percorso completo (che inizia con / o ~)"),
                                        {folder}));
    return folder;
}

QStringList BuildFileList(const TTrackList& tracks, const std::vector<bool>& checked, const TTargetNaming& naming)
{
    QStringList targets;
    for (int i = 0; i < tracks.Count(); ++i) {
        const TStringList* values = tracks.ValueList(i);
        // A checked track without a value list also gets NotSelectedTarget, so later steps skip it
        // as if it were unchecked.
        targets << (IsChecked(checked, i) && values ? TargetOf(*values, naming) : NotSelectedTarget);
    }
    return targets;
}

void CreateTargetFolders(const QStringList& targets)
{
    for (const QString& target : targets) {
        if (target == NotSelectedTarget)
            continue;
        // Only the folder part of the target is created; the file itself is left to the run.
        const QString folder = QFileInfo(target).path();
        if (!ForceDirectories(folder))
            throw Exception(QStringLiteral("Unable to create directory %1").arg(folder));
    }
}

bool TTargetCheck::HasExisting() const
{
    return std::find(Existing.begin(), Existing.end(), true) != Existing.end();
}

QString TTargetCheck::ExistingNotice() const
{
    std::vector<int> indexes;
    for (size_t i = 0; i < Existing.size(); ++i) {
        if (Existing[i])
            indexes.push_back(int(i));
    }
    return TranslateFormat(QStringLiteral("MSG_FILES_EXIST"), QStringLiteral("I file delle tracce {0} esistono già"),
                           {TrackNumbers(indexes)});
}

QString TTargetCheck::ReplaceQuestion() const
{
    return ExistingNotice() + QStringLiteral(". ") + Translate(QStringLiteral("MSG_REPLACE_FILES"), QStringLiteral("Sostituirli?"));
}

TTargetCheck CheckTargets(const QStringList& targets, const QString& formatCode, bool deleteWav)
{
    TTargetCheck check;
    // Both flag vectors are sized to the targets up front, so they line up with the tracks even
    // for skipped entries.
    check.Conflicting.assign(size_t(targets.size()), false);
    check.Existing.assign(size_t(targets.size()), false);
    // Entries by the file they write.
    QHash<QString, std::vector<int>> byOutput;
    for (int i = 0; i < targets.size(); ++i) {
        if (targets[i] == NotSelectedTarget)
            continue;
        const QString output = FirstOutput(targets[i], formatCode, deleteWav);
        // An output with nothing before its extension, such as "/dir/.mp3", has an empty base
        // name: it is reported and kept out of the grouping, so it cannot also raise a
        // shared-target text.
        if (QFileInfo(output).completeBaseName().isEmpty()) {
            check.Conflicts << TranslateFormat(QStringLiteral("MSG_NO_FILE_NAME"),
                                               QStringLiteral("La traccia {0} non ha un nome di file"), {QString::number(i + 1)});
            check.Conflicting[size_t(i)] = true;
            continue;
        }
        // The entries are visited in ascending order, so each group lists its tracks in index
        // order and front() is its first track.
        byOutput[output].push_back(i);
        check.Existing[size_t(i)] = TTrackProcesser::OutputsExist(targets[i], formatCode, deleteWav);
    }
    // One text per shared file, in the order of its first track.
    for (int i = 0; i < targets.size(); ++i) {
        // The group is found again by recomputing the output; unselected and empty-named entries
        // were never inserted and find none.
        const auto group = byOutput.constFind(targets[i] == NotSelectedTarget ? QString() : FirstOutput(targets[i], formatCode, deleteWav));
        // Only the group's first track emits the text, so tracks 2 and 5 sharing a file give one
        // message, "2, 5", at track 2's place.
        if (group == byOutput.cend() || group->size() < 2 || group->front() != i)
            continue;
        for (const int index : *group)
            check.Conflicting[size_t(index)] = true;
        check.Conflicts << TranslateFormat(QStringLiteral("MSG_SAME_TARGET"),
                                           QStringLiteral("Le tracce {0} hanno lo stesso file di destinazione: {1}"),
                                           {TrackNumbers(*group), targets[i]});
    }
    return check;
}

TProcessingRun MakeProcessingRun(const TTrackList& tracks, const std::vector<bool>& checked,
                                 const QStringList& targets, TProcessingRun options)
{
    // Tracks are rebuilt from scratch, dropping any already in options; targets.value supplies
    // NotSelectedTarget when the list is shorter than the tracks.
    options.Tracks.clear();
    for (int i = 0; i < tracks.Count(); ++i)
        options.Tracks.push_back(
            {IsChecked(checked, i), targets.value(i, NotSelectedTarget), tracks.ValueLines(i), tracks.IsDataTrack(i)});
    return options;
}
