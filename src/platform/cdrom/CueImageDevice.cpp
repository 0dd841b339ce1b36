#include "platform/cdrom/CueImageDevice.h"

#include "vcl/core/TextCodec.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any real cue sheet (99 tracks take a few kilobytes).
constexpr qint64 kMaxCueBytes = 1 << 20;

CdOpenResult Refused(const QString& cueFile, const QString& why)
{
    return {nullptr, QStringLiteral("The disc image \"%1\" cannot be used: %2").arg(cueFile, why)};
}

// Opens path into file for reading only when it is a regular file: a FIFO or a device would
// block the open or the reads for as long as nobody feeds it. Empty when opened, else why not.
QString OpenRegularFile(const QString& path, QFile& file, QIODevice::OpenMode mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return qt_error_string(errno);
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return QStringLiteral("it is not a regular file");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

// Where an opened file really lies when that is not in canonicalFolder (a symbolic link may
// lead anywhere), else empty. Judged on the open descriptor, so a link swapped after the
// check cannot lead elsewhere.
QString PlaceOutside(const QString& canonicalFolder, const QFile& opened)
{
    const QString real = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(opened.handle()));
    return QFileInfo(real).path() == canonicalFolder ? QString() : real;
}

} // namespace

CueImageDevice::CueImageDevice(QString cueFile, std::vector<DataFile> files, CueDisc disc)
    : m_cueFile(std::move(cueFile)), m_files(std::move(files)), m_disc(std::move(disc))
{
}

CdOpenResult CueImageDevice::Open(const QString& cueFile)
{
    QFile cue;
    if (const QString why = OpenRegularFile(cueFile, cue, QIODevice::ReadOnly); !why.isEmpty())
        return Refused(cueFile, why);
    if (cue.size() > kMaxCueBytes)
        return Refused(cueFile, QStringLiteral("it is too large to be a cue sheet"));
    const CueSheet sheet = ParseCueSheet(TextCodec::Decode(cue.read(kMaxCueBytes)));
    if (!sheet.Ok())
        return Refused(cueFile, sheet.error);

    const QString folder = QFileInfo(cueFile).absolutePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    std::vector<DataFile> files;
    std::vector<qint64> sizes;
    for (const CueFile& named : sheet.files) {
        DataFile data{folder + u'/' + named.name, std::make_unique<QFile>()};
        const QString why = OpenRegularFile(data.path, *data.file, QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (!why.isEmpty())
            return Refused(cueFile, QStringLiteral("the file \"%1\" (line %2) cannot be opened: %3")
                                        .arg(data.path)
                                        .arg(named.line)
                                        .arg(why));
        if (const QString outside = PlaceOutside(canonicalFolder, *data.file); !outside.isEmpty())
            return Refused(cueFile, QStringLiteral("Line %1: the file \"%2\" leads to \"%3\", which does not lie beside the cue sheet")
                                        .arg(named.line)
                                        .arg(named.name, outside));
        // Tracks are read from start to end: the widest read-ahead costs the least.
        posix_fadvise(data.file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
        sizes.push_back(data.file->size());
        files.push_back(std::move(data));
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
    QFile& file = *m_files[size_t(extent.file)].file;
    const qint64 offset = (extent.fileSector + fromSector - extent.discSector) * CdSectorBytes;
    // Blocks in a row need no seek.
    return (file.pos() == offset || file.seek(offset)) && file.read(reinterpret_cast<char*>(out), bytes) == bytes;
}

bool CueImageDevice::MediaPresent()
{
    return QFileInfo::exists(m_cueFile)
        && std::all_of(m_files.begin(), m_files.end(), [](const DataFile& data) { return QFileInfo::exists(data.path); });
}
