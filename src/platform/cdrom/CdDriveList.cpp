/*
 * Builds CdDriveEntry lists from two sources. One is the sr block devices under a sysfs class
 * folder, each read for its INQUIRY bytes and SCSI address. The other is a colon-separated list of
 * cue files, each given a made-up INQUIRY that names the image. Neither function opens a drive:
 * they only read files or text.
 */
#include "platform/cdrom/CdDriveList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

constexpr int kInquiryBytes = 96;

QByteArray ReadInquiry(const QString& deviceFolder)
{
    QFile file(deviceFolder + QStringLiteral("/inquiry"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable inquiry file leaves the entry's INQUIRY empty and still lists the
    // drive.
    return file.read(kInquiryBytes);
}

// The device link ends in "host:channel:target:lun".
void TakeScsiAddress(const QString& deviceFolder, CdDriveEntry& entry)
{
    // Resolves the device link and keeps its last path part. For 2:0:1:0, host is 2, target 1 and
    // lun 0, and the channel is skipped. Any other shape leaves the three fields at 0.
    const QStringList parts = QFileInfo(deviceFolder).canonicalFilePath().section(u'/', -1).split(u':');
    if (parts.size() != 4)
        return;
    entry.hostAdapter = quint8(parts[0].toUInt());
    entry.target = quint8(parts[2].toUInt());
    entry.lun = quint8(parts[3].toUInt());
}

// Standard INQUIRY layout: vendor at 8, product at 16, revision at 32, each blank-padded.
QByteArray ImageInquiry(const QString& cueFile)
{
    QByteArray data(kInquiryBytes, '\0');
    data[0] = 0x05; // CD/DVD device
    const auto put = [&data](int at, int size, const QByteArray& text) {
        // Cuts the text to the field size and pads it with blanks, so a long file name never
        // spills into the next field.
        data.replace(at, size, text.left(size).leftJustified(size, ' '));
    };
    put(8, 8, "IMAGE");
    put(16, 16, QFileInfo(cueFile).completeBaseName().toLatin1());
    put(32, 4, "CUE");
    return data;
}

} // namespace

std::vector<CdDriveEntry> ListSysfsCdDrives(const QString& classBlockFolder)
{
    static const QRegularExpression srName(QStringLiteral("^sr(\\d+)$"));
    // The pairs sort by number first, so sr2 comes before sr10 where a text sort would put it
    // after.
    std::vector<std::pair<uint, QString>> names;
    for (const QString& name : QDir(classBlockFolder).entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = srName.match(name);
        if (match.hasMatch())
            names.emplace_back(match.captured(1).toUInt(), name);
    }
    std::sort(names.begin(), names.end());

    std::vector<CdDriveEntry> drives;
    for (const auto& [number, name] : names) {
        const QString deviceFolder = classBlockFolder + u'/' + name + QStringLiteral("/device");
        CdDriveEntry entry;
        entry.devicePath = QStringLiteral("/dev/") + name;
        entry.inquiry = ReadInquiry(deviceFolder);
        TakeScsiAddress(deviceFolder, entry);
        drives.push_back(entry);
    }
    return drives;
}

std::vector<CdDriveEntry> ListImageDrives(const QString& cueFiles)
{
    std::vector<CdDriveEntry> drives;
    // Empty items, as in a.cue::b.cue, are skipped. Relative paths are made absolute against the
    // current folder.
    for (const QString& file : cueFiles.split(u':', Qt::SkipEmptyParts)) {
        CdDriveEntry entry;
        entry.devicePath = QFileInfo(file).absoluteFilePath();
        entry.inquiry = ImageInquiry(file);
        entry.isImage = true;
        drives.push_back(entry);
    }
    return drives;
}
