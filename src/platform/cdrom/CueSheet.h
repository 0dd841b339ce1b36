#pragma once
// Cue sheets of BIN/CUE disc images: the parser (text in, record out) and the disc that the
// record and the sizes of its files lay out. No I/O here: CueImageDevice reads the files.
//
// Read: FILE "name" BINARY (a plain name beside the cue sheet), TRACK nn AUDIO, MODE1/2352 or
// MODE2/2352, INDEX nn mm:ss:ff, PREGAP mm:ss:ff, REM, and the text-only CATALOG, CDTEXTFILE,
// FLAGS, ISRC, PERFORMER, SONGWRITER and TITLE, which change nothing on the disc. Tracks are
// numbered from 1 in order; the index points of the sheet rise within each file; several
// FILEs follow each other on the disc. Anything else is an error that names its line.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// A place in one of the sheet's files, in sectors of 2352 bytes.
struct CuePoint {
    int file = 0;
    int sector = 0;
};

struct CueTrack {
    int number = 0;
    bool audio = true;
    int line = 0; // of its TRACK line
    std::optional<CuePoint> index00; // start of the gap before the track
    std::optional<CuePoint> index01; // start of the track
    int pregapSectors = 0; // silence stored in no file, before the track's first index
};

struct CueFile {
    QString name;
    int line = 0;
};

struct CueSheet {
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
    QString error; // "Line n: why", or why the whole sheet is unusable; empty when it parsed

    bool Ok() const { return error.isEmpty(); }
};

CueSheet ParseCueSheet(const QString& text);

// A stretch of the disc: sectors of one file, or silence (file -1).
struct CueExtent {
    int file = -1;
    qint64 fileSector = 0;
    int discSector = 0;
    int sectors = 0;
};

struct CueDisc {
    std::vector<CueExtent> extents; // in disc order, from sector 0 to the lead-out
    std::vector<int> trackStarts;   // logical sector of each track's INDEX 01
    std::vector<bool> dataTracks;
    int leadOut = 0;
    // False when the last file ends before its last track begins: the lead-out then lies
    // right after that track's start, standing for an end nobody knows.
    bool leadOutKnown = true;
    QString error;

    bool Ok() const { return error.isEmpty(); }
};

// The disc of a parsed sheet whose files hold fileBytes bytes each. A file shorter than
// the points the sheet names in it still spans them on the disc (up to one sector past its
// last point), so the tracks it lacks are there and fail to read, as on a damaged disc.
CueDisc LayOutCueDisc(const CueSheet& sheet, const std::vector<qint64>& fileBytes);
