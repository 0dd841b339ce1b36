#pragma once
// The drive list and table-of-contents records of the CD layer, and the conversion of the
// drive's raw READ TOC answer into them. Plain values, owned by whoever holds them.

#include <QString>
#include <QtGlobal>
#include <array>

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
inline constexpr int RawTocSize = 804;
using WCDTOC = std::array<quint8, RawTocSize>;

// Fills NumTracks, the track entries and LeadOut from a raw TOC. False, with toc untouched,
// for an empty or corrupt answer (no tracks, first above last, more than 99 tracks).
bool ConvertTOC(const WCDTOC& raw, TCdToc& toc);
