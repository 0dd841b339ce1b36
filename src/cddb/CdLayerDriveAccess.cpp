#include "cddb/CdLayerDriveAccess.h"

#include "vcl/core/Exception.h"

bool CdLayerDriveAccess::isAvailable() const
{
    return InterfaceInstalled();
}

bool CdLayerDriveAccess::listDrives(TCdRoms& drives)
{
    try {
        return GetCdRomDrives(drives);
    } catch (const Exception&) {
        return false;
    }
}

bool CdLayerDriveAccess::readToc(const QString& devicePath, TCdToc& toc)
{
    try {
        TCdRoms drives;
        GetCdRomDrives(drives);
        for (int index = 0; index < drives.CdRomCount; ++index) {
            if (drives.Drives[size_t(index)].DevicePath == devicePath)
                return !ReadCdTOC(drives, index, toc);
        }
        return false;
    } catch (const Exception&) {
        return false;
    }
}
