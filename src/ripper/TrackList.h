#pragma once
// The ripper's track list: one entry per disc track in disc order, its text the track's
// title and its object the track's value list of NAME=value lines (TRACKNUMBER, TRACKTITLE,
// TRACKLENGTH, CDARTIST, CDTITLE, CDGENRE, CDYEAR, COMMENT), which the list owns. Names are
// looked up without regard to case; a missing line reads as the empty text. GUI thread only:
// a run works from a copy (ProcessingRun.h).

#include "vcl/core/StringList.h"

#include <QStringList>
#include <vector>

class TCdReader;

// One row of the track list view.
struct TTrackListRow {
    QString Caption; // the 1-based position, whatever the track's number says
    QString Title;
    QString Length;
    bool Data = false;
};

// A track's value list, which also knows whether the track holds data rather than audio.
class TTrackValues : public TStringList {
public:
    bool DataTrack = false;
};

class TTrackList : public TStringList {
public:
    // Rebuilds the list from the disc in the reader: "Traccia <n>" titles, each value list
    // holding TRACKNUMBER, TRACKTITLE and TRACKLENGTH, in that order, and the TOC's data flag.
    void Fill(const TCdReader& reader);
    void AddTrack(const QString& title, const QStringList& valueLines, bool dataTrack = false);

    // The value list of an entry; null for an index out of range.
    TStringList* ValueList(int index) const;
    QString Value(int index, const QString& name) const;
    QStringList ValueLines(int index) const;
    bool IsDataTrack(int index) const;
    // The data flag of every entry, in list order.
    std::vector<bool> DataTracks() const;

    std::vector<TTrackListRow> Rows() const;
};

// The bulk check commands never check a data track (dataTracks: per position, missing ones
// are audio). The check-all button: when every audio track is checked all marks clear,
// otherwise every audio track is checked.
std::vector<bool> CheckAllToggled(const std::vector<bool>& checks, const std::vector<bool>& dataTracks);
std::vector<bool> InvertedChecks(const std::vector<bool>& checks, const std::vector<bool>& dataTracks);
std::vector<bool> AudioTracksChecked(const std::vector<bool>& dataTracks);
// The marks of a list rebuilt with count entries, kept by position; new positions unchecked.
std::vector<bool> KeptChecks(const std::vector<bool>& checks, int count);
