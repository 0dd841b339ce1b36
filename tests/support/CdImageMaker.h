#pragma once
// BIN/CUE disc images for tests and benchmarks whose audio encodes its own position: sample i
// of the disc holds i in its left channel and a marker with the high bits of i in its right,
// so a duplicated, missing or shifted byte, or swapped channels, change the bytes.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

// The disc's bytes from byte position firstByte (0 = the first byte of sector 0).
QByteArray PositionalAudio(qint64 firstByte, qint64 bytes);
void FillPositionalAudio(qint64 firstByte, quint8* out, qint64 bytes);

struct CdImageTrack {
    int sectors = 0;
    bool data = false; // a MODE1/2352 track
};

struct CdImage {
    QString cueFile;
    QString binFile;
    std::vector<int> trackStarts; // logical sector of each track
    int totalSectors = 0;
};

// Writes name.bin and name.cue into folder, one track after the other without gaps.
// Raises std::runtime_error when a file cannot be written.
CdImage WriteCdImage(const QString& folder, const std::vector<CdImageTrack>& tracks,
                     const QString& name = QStringLiteral("disc"));
// The same with each track's audio given (16-bit stereo CD audio), padded with silence to
// whole sectors.
CdImage WriteAudioCdImage(const QString& folder, const std::vector<QByteArray>& trackAudio,
                          const QString& name = QStringLiteral("disc"));
