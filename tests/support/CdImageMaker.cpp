/*
 * Writes BIN/CUE images whose stored bytes are the positional audio of their disc sectors, and
 * rebuilds the bytes a reader should get from them. WriteCdImage lays tracks out in disc sectors.
 * It counts PREGAP silence in totalSectors and silences but stores nothing for it, so each stored
 * byte equals the positional audio of its disc position. DiscAudio and TrackAudio derive the
 * expected bytes from the same positions, with zeros in each PREGAP. WriteAudioCdImage reuses that
 * layout and overwrites its single .bin with the given audio.
 */
#include "support/CdImageMaker.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kSectorBytes = 2352;
constexpr int kFramesPerSecond = 75;

// Converts a sector count to the cue sheet's mm:ss:ff at 75 frames a second: 4575 sectors give
// 01:01:00 and 150 give 00:02:00.
QString Msf(int sector)
{
    return QStringLiteral("%1:%2:%3")
        .arg(sector / (60 * kFramesPerSecond), 2, 10, QLatin1Char('0'))
        .arg(sector / kFramesPerSecond % 60, 2, 10, QLatin1Char('0'))
        .arg(sector % kFramesPerSecond, 2, 10, QLatin1Char('0'));
}

void WriteAll(QFile& file, const QByteArray& bytes)
{
    if (file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
}

void OpenForWriting(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + file.fileName().toStdString());
}

QString TwoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Appends the positional audio of disc sectors [first, first + sectors) to file.
void WriteDiscSectors(QFile& file, qint64 first, qint64 sectors)
{
    // Generates 450 sectors (1,058,400 bytes) at a time, so a long track is never held in memory
    // whole; 1000 sectors are written as 450, 450 and 100.
    constexpr qint64 chunkSectors = 450;
    for (qint64 sector = first; sector < first + sectors; sector += chunkSectors) {
        const qint64 count = std::min<qint64>(chunkSectors, first + sectors - sector);
        WriteAll(file, PositionalAudio(sector * kSectorBytes, count * kSectorBytes));
    }
}

} // namespace

void FillPositionalAudio(qint64 firstByte, quint8* out, qint64 bytes)
{
    for (qint64 at = 0; at < bytes; ++at) {
        const qint64 position = firstByte + at;
        // Each sample takes four bytes: bytes 0 and 1 hold the left channel and bytes 2 and 3 the
        // right, each low byte first. Position 4 is sample 1's left low byte, 1, and position 5
        // its high byte, 0. Each byte depends only on its position, so any window matches the same
        // bytes cut from a larger one.
        const qint64 sample = position / 4;
        const quint16 left = quint16(sample);
        const quint16 right = quint16(0xA5A5 ^ (sample >> 16));
        const quint16 channel = position % 4 < 2 ? left : right;
        out[at] = quint8(position % 2 == 0 ? channel : channel >> 8);
    }
}

QByteArray PositionalAudio(qint64 firstByte, qint64 bytes)
{
    QByteArray audio(bytes, '\0');
    FillPositionalAudio(firstByte, reinterpret_cast<quint8*>(audio.data()), bytes);
    return audio;
}

QByteArray CdImage::DiscAudio(int first, int sectors) const
{
    // Zeroes each silence's overlap with the requested range. For a silence (100, 150) read from
    // sector 90 for 20 sectors, sectors 100 to 109 are cleared, starting at byte 23520 of the
    // result.
    QByteArray audio = PositionalAudio(qint64(first) * kSectorBytes, qint64(sectors) * kSectorBytes);
    for (const auto& [start, count] : silences) {
        const int from = std::max(first, start);
        const int to = std::min(first + sectors, start + count);
        if (from < to)
            audio.replace(qsizetype(from - first) * kSectorBytes, qsizetype(to - from) * kSectorBytes,
                          QByteArray(qsizetype(to - from) * kSectorBytes, '\0'));
    }
    return audio;
}

QByteArray CdImage::TrackAudio(int track) const
{
    // track is 1-based and must lie within the track count. The span runs to the next track's
    // INDEX 01, so it includes that track's gap and PREGAP; the last track runs to totalSectors.
    const int start = trackStarts[size_t(track - 1)];
    const int end = size_t(track) < trackStarts.size() ? trackStarts[size_t(track)] : totalSectors;
    return DiscAudio(start, end - start);
}

CdImage WriteCdImage(const QString& folder, const std::vector<CdImageTrack>& tracks, const CdImageOptions& options)
{
    CdImage image;
    const QDir dir(folder);
    image.cueFile = dir.filePath(options.name + QStringLiteral(".cue"));
    QString cue;
    QFile bin;
    int fileStart = 0; // disc sector where the current file begins
    const auto startFile = [&](const QString& binName) {
        bin.close();
        bin.setFileName(dir.filePath(binName));
        OpenForWriting(bin);
        image.binFiles << bin.fileName();
        cue += QStringLiteral("FILE \"%1\" BINARY\r\n").arg(binName);
        fileStart = image.totalSectors;
    };
    if (!options.filePerTrack)
        startFile(options.binName.isEmpty() ? options.name + QStringLiteral(".bin") : options.binName);
    for (size_t i = 0; i < tracks.size(); ++i) {
        const CdImageTrack& track = tracks[i];
        if (options.filePerTrack)
            startFile(QStringLiteral("%1 %2.bin").arg(options.name, TwoDigits(int(i + 1))));
        cue += QStringLiteral("  TRACK %1 %2\r\n")
                   .arg(TwoDigits(int(i + 1)), track.data ? QStringLiteral("MODE1/2352") : QStringLiteral("AUDIO"));
        if (track.pregapSectors > 0) {
            cue += QStringLiteral("    PREGAP %1\r\n").arg(Msf(track.pregapSectors));
            // The PREGAP is counted but not stored. Take one file with track 1 of 100 sectors and
            // track 2 with a 150-sector PREGAP. The silence becomes (100, 150), totalSectors
            // becomes 250 and fileStart 150. Track 2's INDEX 01 is then 250 - 150 = 100, written
            // as 00:01:25.
            image.silences.emplace_back(image.totalSectors, track.pregapSectors);
            image.totalSectors += track.pregapSectors;
            fileStart += track.pregapSectors; // the file's positions skip the silence
        }
        if (track.gapSectors > 0) {
            cue += QStringLiteral("    INDEX 00 %1\r\n").arg(Msf(image.totalSectors - fileStart));
            WriteDiscSectors(bin, image.totalSectors, track.gapSectors);
            image.totalSectors += track.gapSectors;
        }
        cue += QStringLiteral("    INDEX 01 %1\r\n").arg(Msf(image.totalSectors - fileStart));
        image.trackStarts.push_back(image.totalSectors);
        WriteDiscSectors(bin, image.totalSectors, track.sectors);
        image.totalSectors += track.sectors;
    }
    image.binFile = image.binFiles.value(0);
    QFile cueFile(image.cueFile);
    OpenForWriting(cueFile);
    WriteAll(cueFile, cue.toUtf8());
    return image;
}

CdImage WriteCdImage(const QString& folder, const std::vector<CdImageTrack>& tracks, const QString& name)
{
    CdImageOptions options;
    options.name = name;
    return WriteCdImage(folder, tracks, options);
}

CdImage WriteAudioCdImage(const QString& folder, const std::vector<QByteArray>& trackAudio, const QString& name)
{
    std::vector<CdImageTrack> tracks;
    for (const QByteArray& audio : trackAudio)
        tracks.push_back({int((audio.size() + kSectorBytes - 1) / kSectorBytes)});
    CdImage image = WriteCdImage(folder, tracks, name);
    QFile bin(image.binFile);
    // Truncating replaces the positional audio just stored. The padded tracks are written back to
    // back, matching the gapless layout computed above.
    OpenForWriting(bin);
    for (size_t i = 0; i < trackAudio.size(); ++i) {
        QByteArray sectors = trackAudio[i];
        sectors.append(qsizetype(tracks[i].sectors) * kSectorBytes - sectors.size(), '\0');
        WriteAll(bin, sectors);
    }
    return image;
}
