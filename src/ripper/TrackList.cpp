#include "ripper/TrackList.h"

#include "Support/core/Supportlanguage.h"
#include "cdengine/CdReader.h"
#include "ripper/DiscScan.h"

#include <algorithm>

void TTrackList::Fill(const TCdReader& reader)
{
    Clear();
    const QString prefix = Translate(QStringLiteral("PREFISSO_TRACCIA"), QStringLiteral("Traccia"));
    for (int track = 1; track <= reader.TrackCount(); ++track) {
        const QString number = QString::number(track);
        const QString title = prefix + QLatin1Char(' ') + number;
        AddTrack(title, {QStringLiteral("TRACKNUMBER=") + number, QStringLiteral("TRACKTITLE=") + title,
                         QStringLiteral("TRACKLENGTH=") + TrackLengthText(reader, track)});
    }
}

void TTrackList::AddTrack(const QString& title, const QStringList& valueLines)
{
    auto values = std::make_unique<TStringList>();
    values->AddStrings(valueLines);
    AddObject(title, std::move(values));
}

TStringList* TTrackList::ValueList(int index) const
{
    return index >= 0 && index < Count() ? dynamic_cast<TStringList*>(Objects(index)) : nullptr;
}

QString TTrackList::Value(int index, const QString& name) const
{
    const TStringList* values = ValueList(index);
    return values ? values->Values(name) : QString();
}

QStringList TTrackList::ValueLines(int index) const
{
    const TStringList* values = ValueList(index);
    return values ? values->ToStringList() : QStringList();
}

std::vector<TTrackListRow> TTrackList::Rows() const
{
    std::vector<TTrackListRow> rows;
    for (int i = 0; i < Count(); ++i) {
        const TStringList* values = ValueList(i);
        const bool hasLength = values && values->IndexOfName(QStringLiteral("TRACKLENGTH")) >= 0;
        rows.push_back({QString::number(i + 1), Strings(i),
                        hasLength ? values->Values(QStringLiteral("TRACKLENGTH")) : QStringLiteral("??:??")});
    }
    return rows;
}

std::vector<bool> CheckAllToggled(const std::vector<bool>& checks)
{
    const bool allChecked = std::all_of(checks.begin(), checks.end(), [](bool checked) { return checked; });
    return std::vector<bool>(checks.size(), !allChecked);
}

std::vector<bool> InvertedChecks(const std::vector<bool>& checks)
{
    std::vector<bool> inverted(checks.size());
    std::transform(checks.begin(), checks.end(), inverted.begin(), [](bool checked) { return !checked; });
    return inverted;
}

std::vector<bool> KeptChecks(const std::vector<bool>& checks, int count)
{
    std::vector<bool> kept(size_t(std::max(count, 0)), false);
    std::copy_n(checks.begin(), std::min(checks.size(), kept.size()), kept.begin());
    return kept;
}
