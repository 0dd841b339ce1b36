#pragma once
// The tag panel's rules: which edit shows which value of the selected track, and how an edit
// goes back into that track's value list. GUI thread.

#include <QStringList>
#include <array>

class TStrings;
class TTrackList;

struct TTagField {
    const char* EditName;  // the edit in the tag panel
    const char* ValueName; // its line in the track value list
};

// In the order the edits are written back.
inline constexpr std::array<TTagField, 7> TrackTagFields = {{
    {"TagTitolo", "TRACKTITLE"},
    {"TagArtista", "CDARTIST"},
    {"TagAlbum", "CDTITLE"},
    {"TagTraccia", "TRACKNUMBER"},
    {"TagGenere", "CDGENRE"},
    {"TagAnno", "CDYEAR"},
    {"TagCommento", "COMMENT"},
}};

// The seven edits' texts, in the order of TrackTagFields; empty for a missing line.
QStringList TrackTagTexts(const TStrings& values);
// Writes the seven texts into the value list of track index only; an empty text removes its
// line. Nothing happens for an index out of range.
void StoreTrackTags(TTrackList& tracks, int index, const QStringList& texts);
