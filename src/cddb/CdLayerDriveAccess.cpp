/*
 * Adapts the CD layer's drive listing and TOC reading to CddbDriveAccess, turning any Exception
 * thrown by the layer into a false result.
 */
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

bool CdLayerDriveAccess::readToc(const TCdRoms& drives, int index, TCdToc& toc)
{
    try {
        // A zero result from ReadCdTOC counts as a successful read.
        return !ReadCdTOC(drives, index, toc);
    } catch (const Exception&) {
        return false;
    }
}
