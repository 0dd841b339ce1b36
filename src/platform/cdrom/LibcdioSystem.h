#pragma once
// The real CD system: drives from sysfs through libcdio, disc images from KESTRUN_CD_IMAGES
// through our cue sheet reader, disc changes from udev. Installed as the CdSystem seam's default.

#include "platform/cdrom/CdDevice.h"

class LibcdioSystem : public ICdSystem {
public:
    bool IsAvailable() override;
    std::vector<CdDriveEntry> ListDrives() override;
    CdOpenResult Open(const QString& devicePath) override;
    std::unique_ptr<QObject> WatchMedia(MediaChangeHandler onChange) override;
};
