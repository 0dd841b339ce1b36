#pragma once
// The real CD system: drives from sysfs and KESTRUN_CD_IMAGES, devices through libcdio,
// disc changes from udev. Installed as the CdSystem seam's default.

#include "platform/cdrom/CdDevice.h"

class LibcdioSystem : public ICdSystem {
public:
    bool IsAvailable() override;
    std::vector<CdDriveEntry> ListDrives() override;
    std::unique_ptr<ICdDevice> Open(const QString& devicePath) override;
    std::unique_ptr<QObject> WatchMedia(MediaChangeHandler onChange) override;
};
