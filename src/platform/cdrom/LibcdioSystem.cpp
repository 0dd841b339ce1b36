#include "platform/cdrom/LibcdioSystem.h"

#include "platform/cdrom/CdDriveList.h"
#include "platform/cdrom/LibcdioDevice.h"
#include "platform/cdrom/UdevMediaMonitor.h"

#include <cdio/cdio.h>

namespace {

bool IsImage(const QString& devicePath)
{
    return devicePath.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive);
}

} // namespace

SeamSlot<ICdSystem>& CdSystem()
{
    static SeamSlot<ICdSystem> slot(std::make_unique<LibcdioSystem>());
    return slot;
}

bool LibcdioSystem::IsAvailable()
{
    InitLibcdio();
    return cdio_have_driver(DRIVER_LINUX) || cdio_have_driver(DRIVER_BINCUE);
}

std::vector<CdDriveEntry> LibcdioSystem::ListDrives()
{
    std::vector<CdDriveEntry> drives = ListSysfsCdDrives(QStringLiteral("/sys/class/block"));
    for (CdDriveEntry& image : ListImageDrives(qEnvironmentVariable(CdImagesVariable)))
        drives.push_back(std::move(image));
    return drives;
}

std::unique_ptr<ICdDevice> LibcdioSystem::Open(const QString& devicePath)
{
    if (IsImage(devicePath))
        return LibcdioDevice::OpenImage(devicePath);
    return LibcdioDevice::OpenDrive(devicePath);
}

std::unique_ptr<QObject> LibcdioSystem::WatchMedia(MediaChangeHandler onChange)
{
    return UdevMediaMonitor::Create(std::move(onChange));
}
