/*
 * Moves a track's tag texts between its value list and the tag panel's seven edits, walking
 * TrackTagFields in the same order both ways.
 */
#include "ripper/TrackTags.h"

#include "ripper/TrackList.h"

QStringList TrackTagTexts(const TStrings& values)
{
    QStringList texts;
    for (const TTagField& field : TrackTagFields)
        texts << values.Values(QLatin1String(field.ValueName));
    return texts;
}

void StoreTrackTags(TTrackList& tracks, int index, const QStringList& texts)
{
    TStringList* values = tracks.ValueList(index);
    // An index out of range gives a null list, so nothing changes.
    if (!values)
        return;
    for (size_t i = 0; i < TrackTagFields.size(); ++i)
        values->SetValues(QLatin1String(TrackTagFields[i].ValueName), texts.value(qsizetype(i)));
}
