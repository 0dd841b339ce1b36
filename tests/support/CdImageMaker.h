#pragma once
// BIN/CUE disc images for tests and benchmarks whose audio encodes its own position: sample i
// of the disc holds i in its left channel and a marker with the high bits of i in its right,
// so a duplicated, missing or shifted byte, or swapped channels, change the bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>
#include <vector>

// The disc's bytes from byte position firstByte (0 = the first byte of sector 0).
QByteArray PositionalAudio(qint64 firstByte, qint64 bytes);
void FillPositionalAudio(qint64 firstByte, quint8* out, qint64 bytes);

struct CdImageTrack {
    int sectors = 0;   // from its INDEX 01 on, stored in the file
    bool data = false; // a MODE1/2352 track
    int gapSectors = 0;    // stored before INDEX 01, from an INDEX 00
    int pregapSectors = 0; // silence before the track that no file stores (PREGAP)
};

struct CdImageOptions {
    QString name = QStringLiteral("disc"); // of the cue sheet, name.cue
    QString binName;                       // of the one .bin; empty: name.bin
    bool filePerTrack = false;             // "name nn.bin" for track nn instead
};

struct CdImage {
    QString cueFile;
    QString binFile;   // the first of binFiles
    QStringList binFiles;
    std::vector<int> trackStarts; // logical sector of each track's INDEX 01
    int totalSectors = 0;
    std::vector<std::pair<int, int>> silences; // (first sector, sectors) of each PREGAP

    // What the disc holds from sector first on: the positional audio, silence in a PREGAP.
    QByteArray DiscAudio(int first, int sectors) const;
    // The bytes of a track (1-based) as the TOC spans it: to the next track or the end.
    QByteArray TrackAudio(int track) const;
};

// Writes the cue sheet and its .bin files into folder, the tracks one after the other.
// Raises std::runtime_error when a file cannot be written.
CdImage WriteCdImage(const QString& folder, const std::vector<CdImageTrack>& tracks, const CdImageOptions& options);
CdImage WriteCdImage(const QString& folder, const std::vector<CdImageTrack>& tracks,
                     const QString& name = QStringLiteral("disc"));
// The same with each track's audio given (16-bit stereo CD audio), padded with silence to
// whole sectors.
CdImage WriteAudioCdImage(const QString& folder, const std::vector<QByteArray>& trackAudio,
                          const QString& name = QStringLiteral("disc"));
