#include "ripper/ProcessingRun.h"

#include "Support/core/Supportfolders.h"
#include "ripper/NameTemplates.h"
#include "ripper/TrackList.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"

namespace {

bool IsChecked(const std::vector<bool>& checked, int index)
{
    return size_t(index) < checked.size() && checked[size_t(index)];
}

QString TargetOf(const TStrings& values, const TTargetNaming& naming)
{
    const QString folder = PathJoin(naming.Directory, FolderNameFromTemplate(naming.FolderTemplate, values));
    const QString target = PathJoin(
        folder, FittedName(FileNameFromTemplate(naming.FileTemplate, values), QLatin1Char('.') + naming.FormatCode));
    if (!IsInsideFolder(target, naming.Directory))
        throw Exception(QStringLiteral("The target \"%1\" lies outside the folder \"%2\"").arg(target, naming.Directory));
    if (!ForceDirectories(folder))
        throw Exception(QStringLiteral("Unable to create directory %1").arg(folder));
    return target;
}

} // namespace

QStringList BuildFileList(const TTrackList& tracks, const std::vector<bool>& checked, const TTargetNaming& naming)
{
    QStringList targets;
    for (int i = 0; i < tracks.Count(); ++i) {
        const TStringList* values = tracks.ValueList(i);
        targets << (IsChecked(checked, i) && values ? TargetOf(*values, naming) : NotSelectedTarget);
    }
    return targets;
}

TProcessingRun MakeProcessingRun(const TTrackList& tracks, const std::vector<bool>& checked,
                                 const QStringList& targets, TProcessingRun options)
{
    options.Tracks.clear();
    for (int i = 0; i < tracks.Count(); ++i)
        options.Tracks.push_back({IsChecked(checked, i), targets.value(i, NotSelectedTarget), tracks.ValueLines(i)});
    return options;
}
