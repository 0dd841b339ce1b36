/*
 * Picks a backend for each path: paths ending in .cue open as cue sheet images and all others open
 * as drives through libcdio. Drive lists join the drives found in sysfs with the images named in
 * the CdImagesVariable environment variable.
 */
#include "platform/cdrom/LibcdioSystem.h"

#include "platform/cdrom/CdDriveList.h"
#include "platform/cdrom/CueImageDevice.h"
#include "platform/cdrom/LibcdioDevice.h"
#include "platform/cdrom/UdevMediaMonitor.h"

namespace {

// Only the extension decides, case-insensitively, so "Disc.CUE" is an image, and a .cue path that
// does not exist still goes to the image reader.
bool IsImage(const QString& devicePath)
{
    return devicePath.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive);
}

} // namespace

SeamSlot<ICdSystem>& CdSystem()
{
    // A function-local static, so it is built once on first use, even when several threads call at
    // the same time.
    static SeamSlot<ICdSystem> slot(std::make_unique<LibcdioSystem>());
    return slot;
}

bool LibcdioSystem::IsAvailable()
{
    return true; // disc images need nothing of the system, and drives are listed by sysfs
}

std::vector<CdDriveEntry> LibcdioSystem::ListDrives()
{
    std::vector<CdDriveEntry> drives = ListSysfsCdDrives(QStringLiteral("/sys/class/block"));
    // Image entries come after the drives, in the order ListImageDrives returns them.
    for (CdDriveEntry& image : ListImageDrives(qEnvironmentVariable(CdImagesVariable)))
        drives.push_back(std::move(image));
    return drives;
}

CdOpenResult LibcdioSystem::Open(const QString& devicePath)
{
    if (IsImage(devicePath))
        return CueImageDevice::Open(devicePath);
    return LibcdioDevice::OpenDrive(devicePath);
}

std::unique_ptr<QObject> LibcdioSystem::WatchMedia(MediaChangeHandler onChange)
{
    return UdevMediaMonitor::Create(std::move(onChange));
}
