/*
 * Checks the raw READ TOC answer and converts it into TCdToc records, and fills the drive list
 * from the entries the CD system reports. RawTocFault is the single check: IsValidRawToc,
 * RawTocTrackCount and ConvertTOC are all built on it, so a TOC converts whole or not at all.
 * Listing always clears the drive list first, through ListPaths, and identification copies the
 * fixed INQUIRY fields. Listing and TOC reading call RequireInterface before they change any
 * caller's record.
 */
#include "cdengine/Aspicd.h"

#include "platform/cdrom/CdDrive.h"
#include "vcl/core/Exception.h"

namespace {

constexpr int kMaxTracks = 99;

TTocEntry EntryFrom(const WCDTOC& raw, int descriptor, bool keepAudioFlag)
{
    // Bytes 5 to 7 of a descriptor hold minute, second and frame; the low nibble of byte 1 holds
    // the control bits.
    const int at = CdTocDescriptorOffset(descriptor);
    TTocEntry entry;
    entry.Minute = raw[at + 5];
    entry.Second = raw[at + 6];
    entry.Frame = raw[at + 7];
    const quint8 control = raw[at + 1] & 0x0F;
    // The lead-out is converted with keepAudioFlag false, so its IsAudio is always 0.
    entry.IsAudio = keepAudioFlag && !(control & CdControlDataTrack) ? -1 : 0;
    return entry;
}

// Address of a descriptor in sectors from the start of the lead-in.
int DescriptorSector(const WCDTOC& raw, int descriptor)
{
    const int at = CdTocDescriptorOffset(descriptor);
    // Trace: 00:02:00 gives (0*60+2) * CdFramesPerSecond + 0, which is two seconds of frames.
    return (raw[at + 5] * 60 + raw[at + 6]) * CdFramesPerSecond + raw[at + 7];
}

// Fixed-width fields of the standard INQUIRY data, taken as they stand (blanks included).
QString InquiryText(const QByteArray& inquiry, int from, int to)
{
    // Both bounds are inclusive, so 8 to 15 yields the eight vendor bytes.
    return QString::fromLatin1(inquiry.mid(from, to - from + 1));
}

void Identify(const CdDriveEntry& entry, TCdRom& drive)
{
    drive.HostAdapter = entry.hostAdapter;
    drive.Target = entry.target;
    drive.Lun = entry.lun;
    drive.Vendor = InquiryText(entry.inquiry, 8, 15);
    drive.ProductId = InquiryText(entry.inquiry, 16, 31);
    drive.Revision = InquiryText(entry.inquiry, 32, 35);
    drive.VendorSpecific = InquiryText(entry.inquiry, 36, 55);
    // The fields are joined without a separator; their fixed-width blanks keep them apart.
    drive.Description = drive.Vendor + drive.ProductId + drive.Revision;
}

// Clears the list and enters every drive by its device path alone.
std::vector<CdDriveEntry> ListPaths(TCdRoms& drives)
{
    // This call raises before the list is touched, so a missing interface leaves drives unchanged.
    std::vector<CdDriveEntry> entries = ListCdDriveEntries();
    drives.CdRomCount = 0;
    drives.Drives.fill(TCdRom{});
    for (const CdDriveEntry& entry : entries)
        drives.Drives[drives.CdRomCount++].DevicePath = entry.devicePath;
    return entries;
}

} // namespace

QString RawTocFault(const WCDTOC& raw)
{
    // Header bytes 2 and 3 hold the first and last track numbers.
    const int first = raw[2];
    const int last = raw[3];
    if (first < 1 || last < first || last > kMaxTracks)
        return QStringLiteral("The disc's table of contents names no usable tracks (first %1, last %2)").arg(first).arg(last);
    const int count = last - first + 1;
    // Descriptors 0 to count are checked, and descriptor count is the lead-out. For first 1 and
    // last 3, descriptors 1>0, 2>1 and then the lead-out>2 are compared.
    for (int i = 1; i <= count; ++i) {
        if (DescriptorSector(raw, i) > DescriptorSector(raw, i - 1))
            continue;
        const QString previous = QString::number(first + i - 1);
        return i == count ? QStringLiteral("The disc's table of contents is damaged: track %1 does not start before the lead-out").arg(previous)
                          : QStringLiteral("The disc's table of contents is damaged: track %1 does not start after track %2")
                                .arg(QString::number(first + i), previous);
    }
    return {};
}

bool IsValidRawToc(const WCDTOC& raw)
{
    return RawTocFault(raw).isEmpty();
}

int RawTocTrackCount(const WCDTOC& raw)
{
    return IsValidRawToc(raw) ? raw[3] - raw[2] + 1 : 0;
}

bool ConvertTOC(const WCDTOC& raw, TCdToc& toc)
{
    const int count = RawTocTrackCount(raw);
    if (count == 0)
        return false;
    // count is at most 99, so it fits in quint8, and index count stays within Tracks.
    toc.NumTracks = quint8(count);
    for (int i = 0; i < count; ++i)
        toc.Tracks[size_t(i)] = EntryFrom(raw, i, true);
    toc.LeadOut = EntryFrom(raw, count, false);
    return true;
}

bool InterfaceInstalled()
{
    return CdSystem().Get().IsAvailable();
}

void RequireInterface()
{
    if (!InterfaceInstalled())
        throw Exception(QStringLiteral("No usable interface available"));
}

std::vector<CdDriveEntry> ListCdDriveEntries()
{
    RequireInterface();
    std::vector<CdDriveEntry> entries = CdSystem().Get().ListDrives();
    if (entries.size() > size_t(MaxCdRoms))
        entries.resize(size_t(MaxCdRoms));
    return entries;
}

bool GetCdRomDrives(TCdRoms& drives)
{
    const std::vector<CdDriveEntry> entries = ListPaths(drives);
    for (size_t i = 0; i < entries.size(); ++i)
        Identify(entries[i], drives.Drives[i]);
    return !entries.empty();
}

bool InquiryDevice(int index, TCdRoms& drives)
{
    const std::vector<CdDriveEntry> entries = ListPaths(drives);
    // An index out of range still refreshes the paths but identifies nothing; the result is true
    // whenever any drive exists.
    if (index >= 0 && size_t(index) < entries.size())
        Identify(entries[size_t(index)], drives.Drives[size_t(index)]);
    return !entries.empty();
}

bool ReadCdTOC(const TCdRoms& drives, int index, TCdToc& toc)
{
    RequireInterface();
    // The TOC is cleared first, so every failing return leaves it empty.
    toc = TCdToc{};
    if (index < 0 || index >= drives.CdRomCount || index >= MaxCdRoms)
        return true;
    WCDTOC raw{};
    if (!CdDrive::ForPath(drives.Drives[size_t(index)].DevicePath)->ReadToc(raw).ok)
        return true;
    // The result is inverted: true means no TOC could be read.
    return !ConvertTOC(raw, toc);
}
