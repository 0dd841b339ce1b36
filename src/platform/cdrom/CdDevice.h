#pragma once
// The CD device seam: what the programs need of a CD drive (or of a disc image opened as one)
// and of the system that lists and opens drives. The real implementation is libcdio on the
// sysfs drive list for drives and our own cue sheet reader for images (LibcdioSystem); tests
// install a fake system with fake devices.
// Use devices only through their drive owner (CdDrive), which serialises every call.

#include "vcl/core/Seam.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// One raw CD-DA sector: 588 stereo samples of 16 bits.
inline constexpr int CdSectorBytes = 2352;
// Sectors per second, and the 2-second lead-in that MSF addresses include.
inline constexpr int CdFramesPerSecond = 75;
inline constexpr int CdLeadInSectors = 150;

// A disc's table of contents as an MMC READ TOC answer (format 0, MSF addresses): 4-byte
// header (length, first and last track number) and 100 descriptors of 8 bytes (reserved;
// ADR and CONTROL; track number; reserved; 0, minute, second, frame). The descriptor after
// the last track is the lead-out.
// Where descriptor index begins in the raw TOC.
constexpr int CdTocDescriptorOffset(int index)
{
    return 4 + index * 8;
}
inline constexpr int CdRawTocSize = CdTocDescriptorOffset(100);
using CdRawToc = std::array<quint8, CdRawTocSize>;
inline constexpr quint8 CdControlDataTrack = 0x04;

// Writes the header of a TOC of tracks first to last (its length counts the lead-out).
void PutTocHeader(CdRawToc& raw, int first, int last);
// Writes descriptor index (ADR 1) with the address of logical block lba (lead-in included).
void PutTocDescriptor(CdRawToc& raw, int index, quint8 control, quint8 trackNumber, int lba);

struct CdDriveResult {
    bool ok = false;
    QString error; // why the drive or the system refused, when not ok
};

class ICdDevice {
public:
    virtual ~ICdDevice() = default;
    // False with no disc or when the drive cannot tell its TOC.
    virtual bool ReadToc(CdRawToc& raw) = 0;
    // Where the disc's last session begins, as a logical sector: 0 on a single-session disc
    // and when the drive cannot tell.
    virtual int LastSessionStart() = 0;
    // False when the TOC's lead-out is no fact of the disc: an image shorter than its cue
    // sheet cannot tell where its last track ends.
    virtual bool LeadOutKnown() { return true; }
    // Reads count raw CD-DA sectors from logical sector lsn into buffer (count × 2352 bytes).
    // False when any of them cannot be read, past the end of the disc too.
    virtual bool ReadAudio(int lsn, int count, quint8* buffer) = 0;
    virtual bool MediaPresent() = 0;
    virtual CdDriveResult Eject() = 0;
    // Prevents (true) or allows (false) removing the disc.
    virtual bool LockDoor(bool lock) = 0;
};

// A drive as the system lists it.
struct CdDriveEntry {
    QString devicePath; // "/dev/sr0", or the .cue file of an image
    quint8 hostAdapter = 0;
    quint8 target = 0;
    quint8 lun = 0;
    QByteArray inquiry; // the drive's standard INQUIRY data (up to 96 bytes)
    bool isImage = false;
};

struct CdOpenResult {
    std::unique_ptr<ICdDevice> device; // null when it cannot be opened
    QString error;                     // why, when the system can tell
};

using MediaChangeHandler = std::function<void(const QString& devicePath, bool present)>;

class ICdSystem {
public:
    virtual ~ICdSystem() = default;
    // False when no way to reach CD drives exists on this system.
    virtual bool IsAvailable() = 0;
    // The CD drives in the system's order, then the disc images the user named.
    virtual std::vector<CdDriveEntry> ListDrives() = 0;
    // The open device, or why it cannot be opened.
    virtual CdOpenResult Open(const QString& devicePath) = 0;
    // Starts announcing disc arrival and removal in the real drives (not images) through
    // onChange, on the calling thread's event loop, for as long as the returned object lives.
    // Null when the system announces nothing, so the caller polls.
    virtual std::unique_ptr<QObject> WatchMedia(MediaChangeHandler onChange) = 0;
};

SeamSlot<ICdSystem>& CdSystem();
