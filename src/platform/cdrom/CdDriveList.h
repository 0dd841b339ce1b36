#pragma once
// Where the drive list comes from: the CD drives of sysfs and the disc images the user names.
// Pure functions of a folder or a text, so tests can hand in their own.

#include "platform/cdrom/CdDevice.h"

#include <QString>
#include <vector>

// The sr* devices below a /sys/class/block folder, in numeric order (sr2 before sr10), with
// the INQUIRY data and the SCSI address (host:channel:target:lun) that sysfs shows.
std::vector<CdDriveEntry> ListSysfsCdDrives(const QString& classBlockFolder);

// The .cue files of a ':'-separated list, in that order, as image drives.
std::vector<CdDriveEntry> ListImageDrives(const QString& cueFiles);

// The environment variable naming the disc images that act as drives.
inline constexpr char CdImagesVariable[] = "KESTRUN_CD_IMAGES";
