#pragma once
// What the CDDB client needs of the CD layer: the drive list and the table of contents of one
// drive. Called on the GUI thread; failures come back as results, never as exceptions.

#include "cdengine/Aspicd.h"

#include <QString>

class CddbDriveAccess {
public:
    virtual ~CddbDriveAccess() = default;
    // True when the CD layer has a usable way to reach drives.
    virtual bool isAvailable() const = 0;
    // Rebuilds the drive list; false when no drive was found.
    virtual bool listDrives(TCdRoms& drives) = 0;
    // False when no TOC could be read; toc then holds whatever the layer left in it.
    virtual bool readToc(const QString& devicePath, TCdToc& toc) = 0;
};
