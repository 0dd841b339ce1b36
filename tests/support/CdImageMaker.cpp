#include "support/CdImageMaker.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

constexpr int kSectorBytes = 2352;
constexpr int kFramesPerSecond = 75;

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

} // namespace

void FillPositionalAudio(qint64 firstByte, quint8* out, qint64 bytes)
{
    for (qint64 at = 0; at < bytes; ++at) {
        const qint64 position = firstByte + at;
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

namespace {

void OpenForWriting(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + file.fileName().toStdString());
}

// Lays the tracks out one after the other and writes the cue sheet of name.bin.
CdImage WriteCueSheet(const QString& folder, const std::vector<CdImageTrack>& tracks, const QString& name)
{
    CdImage image;
    image.binFile = QDir(folder).filePath(name + QStringLiteral(".bin"));
    image.cueFile = QDir(folder).filePath(name + QStringLiteral(".cue"));

    QString cue = QStringLiteral("FILE \"%1.bin\" BINARY\n").arg(name);
    for (size_t i = 0; i < tracks.size(); ++i) {
        image.trackStarts.push_back(image.totalSectors);
        cue += QStringLiteral("  TRACK %1 %2\n    INDEX 01 %3\n")
                   .arg(int(i + 1), 2, 10, QLatin1Char('0'))
                   .arg(tracks[i].data ? QStringLiteral("MODE1/2352") : QStringLiteral("AUDIO"), Msf(image.totalSectors));
        image.totalSectors += tracks[i].sectors;
    }
    QFile cueFile(image.cueFile);
    OpenForWriting(cueFile);
    WriteAll(cueFile, cue.toUtf8());
    return image;
}

} // namespace

CdImage WriteCdImage(const QString& folder, const std::vector<CdImageTrack>& tracks, const QString& name)
{
    const CdImage image = WriteCueSheet(folder, tracks, name);
    QFile bin(image.binFile);
    OpenForWriting(bin);
    constexpr qint64 chunkSectors = 450;
    for (qint64 sector = 0; sector < image.totalSectors; sector += chunkSectors) {
        const qint64 sectors = std::min<qint64>(chunkSectors, image.totalSectors - sector);
        WriteAll(bin, PositionalAudio(sector * kSectorBytes, sectors * kSectorBytes));
    }
    return image;
}

CdImage WriteAudioCdImage(const QString& folder, const std::vector<QByteArray>& trackAudio, const QString& name)
{
    std::vector<CdImageTrack> tracks;
    for (const QByteArray& audio : trackAudio)
        tracks.push_back({int((audio.size() + kSectorBytes - 1) / kSectorBytes)});
    const CdImage image = WriteCueSheet(folder, tracks, name);
    QFile bin(image.binFile);
    OpenForWriting(bin);
    for (size_t i = 0; i < trackAudio.size(); ++i) {
        QByteArray sectors = trackAudio[i];
        sectors.append(qsizetype(tracks[i].sectors) * kSectorBytes - sectors.size(), '\0');
        WriteAll(bin, sectors);
    }
    return image;
}
