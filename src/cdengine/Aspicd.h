#pragma once
// The drive access layer: the drive list and table-of-contents records, listing the drives,
// identifying them and reading a disc's TOC. The records are plain values owned by whoever
// holds them; the functions may be called from any thread (every drive access goes through
// the drive's owner, CdDrive). Failures of the whole layer raise Exception with fixed texts.

#include "platform/cdrom/CdDevice.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

inline constexpr int MaxCdRoms = 26;
inline constexpr int MaxTocEntries = 100;

struct TCdRom {
    quint8 HostAdapter = 0;
    quint8 Target = 0;
    quint8 Lun = 0;
    QString Vendor;
    QString ProductId;
    QString Revision;
    QString VendorSpecific;
    QString Description;
    // The device path ("/dev/sr0", or a .cue image) stands where a drive letter stood.
    QString DevicePath;
};

struct TCdRoms {
    quint8 ActiveDrive = 0;
    quint8 CdRomCount = 0;
    std::array<TCdRom, MaxCdRoms> Drives{};
};

// Start address as the drive reports it: minute, second, frame with the 2-second lead-in.
struct TTocEntry {
    quint8 Minute = 0;
    quint8 Second = 0;
    quint8 Frame = 0;
    quint8 Reserved = 0;
    qint32 IsAudio = 0; // -1 audio, 0 data (always 0 in LeadOut)
};

struct TCdToc {
    quint8 NumTracks = 0;
    TTocEntry LeadOut;
    std::array<TTocEntry, MaxTocEntries> Tracks{};
};

// The MMC READ TOC answer (format 0, MSF): 4-byte header and 100 descriptors of 8 bytes.
inline constexpr int RawTocSize = CdRawTocSize;
using WCDTOC = CdRawToc;

// Why a raw TOC cannot be used: no track, the first above the last, more than 99, or a
// track that does not start after the one before it and before the lead-out. Empty when
// it can be used.
QString RawTocFault(const WCDTOC& raw);
bool IsValidRawToc(const WCDTOC& raw);
// The tracks a raw TOC names; 0 when it is not valid.
int RawTocTrackCount(const WCDTOC& raw);

// Fills NumTracks, the track entries and LeadOut from a raw TOC. False, with toc untouched,
// for an answer that RawTocFault refuses.
bool ConvertTOC(const WCDTOC& raw, TCdToc& toc);

// True when the system offers a way to reach CD drives (libcdio's drivers).
bool InterfaceInstalled();
// Raises "No usable interface available" when InterfaceInstalled is false.
void RequireInterface();

// The drives the layer knows, at most MaxCdRoms: the system's CD drives, then the disc
// images named by KESTRUN_CD_IMAGES. Raises "No usable interface available" without one.
std::vector<CdDriveEntry> ListCdDriveEntries();

// Fills the drive list with every drive and its identity. False when there is no drive.
// Raises "No usable interface available".
bool GetCdRomDrives(TCdRoms& drives);

// Lists the drives again (device paths only) and identifies drive index. False when there is
// no drive. Raises "No usable interface available".
bool InquiryDevice(int index, TCdRoms& drives);

// Reads the TOC of drive index. True when NO TOC could be read (no disc, no such drive, an
// empty or corrupt answer); toc is then empty. False when toc holds the disc's TOC.
// Raises "No usable interface available".
bool ReadCdTOC(const TCdRoms& drives, int index, TCdToc& toc);
