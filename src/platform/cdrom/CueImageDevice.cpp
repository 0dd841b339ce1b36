#include "platform/cdrom/CueImageDevice.h"

#include "vcl/core/TextCodec.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <fcntl.h>

namespace {

// Far above any real cue sheet (99 tracks take a few kilobytes).
constexpr qint64 kMaxCueBytes = 1 << 20;

CdOpenResult Refused(const QString& cueFile, const QString& why)
{
    return {nullptr, QStringLiteral("The disc image \"%1\" cannot be used: %2").arg(cueFile, why)};
}

} // namespace

CueImageDevice::CueImageDevice(QString cueFile, std::vector<std::unique_ptr<QFile>> files, CueDisc disc)
    : m_cueFile(std::move(cueFile)), m_files(std::move(files)), m_disc(std::move(disc))
{
}

CdOpenResult CueImageDevice::Open(const QString& cueFile)
{
    QFile cue(cueFile);
    if (!cue.open(QIODevice::ReadOnly))
        return Refused(cueFile, cue.errorString());
    if (cue.size() > kMaxCueBytes)
        return Refused(cueFile, QStringLiteral("it is too large to be a cue sheet"));
    const CueSheet sheet = ParseCueSheet(TextCodec::Decode(cue.read(kMaxCueBytes)));
    if (!sheet.Ok())
        return Refused(cueFile, sheet.error);

    const QString folder = QFileInfo(cueFile).absolutePath();
    std::vector<std::unique_ptr<QFile>> files;
    std::vector<qint64> sizes;
    for (const CueFile& named : sheet.files) {
        auto file = std::make_unique<QFile>(folder + u'/' + named.name);
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return Refused(cueFile, QStringLiteral("the file \"%1\" (line %2) cannot be opened: %3")
                                        .arg(file->fileName())
                                        .arg(named.line)
                                        .arg(file->errorString()));
        // Tracks are read from start to end: the widest read-ahead costs the least.
        posix_fadvise(file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
        sizes.push_back(file->size());
        files.push_back(std::move(file));
    }
    CueDisc disc = LayOutCueDisc(sheet, sizes);
    if (!disc.Ok())
        return Refused(cueFile, disc.error);
    return {std::unique_ptr<ICdDevice>(new CueImageDevice(cueFile, std::move(files), std::move(disc))), {}};
}

bool CueImageDevice::ReadToc(CdRawToc& raw)
{
    raw.fill(0);
    const int count = int(m_disc.trackStarts.size());
    PutTocHeader(raw, 1, count);
    for (int i = 0; i < count; ++i)
        PutTocDescriptor(raw, i, m_disc.dataTracks[size_t(i)] ? CdControlDataTrack : 0, quint8(i + 1),
                         m_disc.trackStarts[size_t(i)] + CdLeadInSectors);
    constexpr quint8 kLeadOutTrack = 0xAA;
    PutTocDescriptor(raw, count, 0, kLeadOutTrack, m_disc.leadOut + CdLeadInSectors);
    return true;
}

bool CueImageDevice::ReadAudio(int lsn, int count, quint8* buffer)
{
    if (lsn < 0 || count < 0 || lsn > m_disc.leadOut - count)
        return false;
    for (const CueExtent& extent : m_disc.extents) {
        const int from = std::max(lsn, extent.discSector);
        const int to = std::min(lsn + count, extent.discSector + extent.sectors);
        if (from < to && !ReadExtent(extent, from, to - from, buffer + qint64(from - lsn) * CdSectorBytes))
            return false;
    }
    return true;
}

bool CueImageDevice::ReadExtent(const CueExtent& extent, int fromSector, int sectors, quint8* out)
{
    const qint64 bytes = qint64(sectors) * CdSectorBytes;
    if (extent.file < 0) {
        std::memset(out, 0, size_t(bytes));
        return true;
    }
    QFile& file = *m_files[size_t(extent.file)];
    const qint64 offset = (extent.fileSector + fromSector - extent.discSector) * CdSectorBytes;
    // Blocks in a row need no seek.
    return (file.pos() == offset || file.seek(offset)) && file.read(reinterpret_cast<char*>(out), bytes) == bytes;
}

bool CueImageDevice::MediaPresent()
{
    return QFileInfo::exists(m_cueFile)
        && std::all_of(m_files.begin(), m_files.end(), [](const auto& file) { return QFileInfo::exists(file->fileName()); });
}
