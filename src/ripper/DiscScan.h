#pragma once
// What a scan reads off the disc in the reader: the identifier text that the CDDB lookup
// sends and the length text of each track. Pure functions of the reader's TOC; GUI thread
// (the reader's TOC is not read while a track is ripped).

#include <QString>

class TCdReader;
struct TCdToc;
struct TTrackData;

// Hours, minutes and seconds of a TOC address; frames are dropped, minutes above 59 fold
// into hours.
struct THms {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};
THms MsfToHms(const TTrackData& entry);

// The reader's TOC as the drive access layer's record.
TCdToc TocOf(const TCdReader& reader);

// "<id in 8 capital hex digits> <tracks> <frame offset of each track> <disc seconds>": the
// arguments of a "cddb query" command.
QString DiscQueryText(const TCdReader& reader);

// "mm:ss", or "h:mm:ss" from one hour on, of a 1-based track; "??:??" when it has none, or
// when it is the last and the disc cannot tell its end.
QString TrackLengthText(const TCdReader& reader, int track);
