/*
 * Keeps each track as a list line holding its title, with a TTrackValues object of NAME=value
 * lines attached. Fill creates these from the CD reader, giving each track a placeholder title and
 * its number and length. Every accessor reaches the object through ValueList, which returns null
 * for an index out of range, so each getter has an empty answer there. The free functions compute
 * check-box states from the per-track data flags; in the toggling functions a data track is never
 * checked.
 */
#include "ripper/TrackList.h"

#include "Support/core/Supportlanguage.h"
#include "cdengine/CdReader.h"
#include "platform/cdrom/CdDevice.h"
#include "ripper/DiscScan.h"

#include <algorithm>

void TTrackList::Fill(const TCdReader& reader)
{
    Clear();
    const QString prefix = Translate(QStringLiteral("PREFISSO_TRACCIA"), QStringLiteral("Traccia"));
    // Tracks count from 1 while TrackEntry is zero-based, hence track - 1 for the control bits.
    for (int track = 1; track <= reader.TrackCount(); ++track) {
        const QString number = QString::number(track);
        const QString title = prefix + QLatin1Char(' ') + number;
        // A title starts as the translated prefix and the number, such as "Traccia 3".
        AddTrack(title,
                 {QStringLiteral("TRACKNUMBER=") + number, QStringLiteral("TRACKTITLE=") + title,
                  QStringLiteral("TRACKLENGTH=") + TrackLengthText(reader, track)},
                 (reader.TrackEntry(track - 1).Control & CdControlDataTrack) != 0);
    }
}

void TTrackList::AddTrack(const QString& title, const QStringList& valueLines, bool dataTrack)
{
    auto values = std::make_unique<TTrackValues>();
    values->AddStrings(valueLines);
    values->DataTrack = dataTrack;
    // The unique_ptr is moved in, so the list owns the value object from here.
    AddObject(title, std::move(values));
}

TStringList* TTrackList::ValueList(int index) const
{
    // dynamic_cast gives null for an attached object that is not a string list, the same answer as
    // for a bad index.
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

bool TTrackList::IsDataTrack(int index) const
{
    // Only TTrackValues carries DataTrack, so a plain string list reads as an audio track.
    const auto* values = dynamic_cast<const TTrackValues*>(ValueList(index));
    return values && values->DataTrack;
}

std::vector<bool> TTrackList::DataTracks() const
{
    std::vector<bool> data;
    for (int i = 0; i < Count(); ++i)
        data.push_back(IsDataTrack(i));
    return data;
}

std::vector<TTrackListRow> TTrackList::Rows() const
{
    std::vector<TTrackListRow> rows;
    for (int i = 0; i < Count(); ++i) {
        const TStringList* values = ValueList(i);
        const bool hasLength = values && values->IndexOfName(QStringLiteral("TRACKLENGTH")) >= 0;
        rows.push_back({QString::number(i + 1), Strings(i),
                        hasLength ? values->Values(QStringLiteral("TRACKLENGTH")) : QStringLiteral("??:??"),
                        IsDataTrack(i)});
    }
    return rows;
}

namespace {

bool IsData(const std::vector<bool>& dataTracks, size_t index)
{
    return index < dataTracks.size() && dataTracks[index];
}

} // namespace

std::vector<bool> CheckAllToggled(const std::vector<bool>& checks, const std::vector<bool>& dataTracks)
{
    // Data tracks count as checked. So checks {1,0,0} with data {0,0,1} gives {1,1,0}, and {1,1,0}
    // then gives {0,0,0}; empty checks give an empty vector.
    bool allChecked = true;
    for (size_t i = 0; i < checks.size(); ++i)
        allChecked = allChecked && (checks[i] || IsData(dataTracks, i));
    std::vector<bool> toggled(checks.size(), false);
    if (!allChecked) {
        for (size_t i = 0; i < toggled.size(); ++i)
            toggled[i] = !IsData(dataTracks, i);
    }
    return toggled;
}

std::vector<bool> InvertedChecks(const std::vector<bool>& checks, const std::vector<bool>& dataTracks)
{
    std::vector<bool> inverted(checks.size());
    for (size_t i = 0; i < checks.size(); ++i)
        inverted[i] = !checks[i] && !IsData(dataTracks, i);
    return inverted;
}

std::vector<bool> AudioTracksChecked(const std::vector<bool>& dataTracks)
{
    // Inverting an all-clear vector ticks exactly the audio tracks.
    return InvertedChecks(std::vector<bool>(dataTracks.size(), false), dataTracks);
}

std::vector<bool> KeptChecks(const std::vector<bool>& checks, int count)
{
    // A negative count gives an empty vector; rows past the old size start unchecked and old marks
    // beyond count are dropped.
    std::vector<bool> kept(size_t(std::max(count, 0)), false);
    std::copy_n(checks.begin(), std::min(checks.size(), kept.size()), kept.begin());
    return kept;
}
