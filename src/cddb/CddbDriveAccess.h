#pragma once
// What the CDDB client needs of the CD layer: the drive list and the table of contents of one
// drive. Called on the GUI thread; failures come back as results, never as exceptions.

#include "cdengine/Aspicd.h"

class CddbDriveAccess {
public:
    virtual ~CddbDriveAccess() = default;
    // True when the CD layer has a usable way to reach drives.
    virtual bool isAvailable() const = 0;
    // Rebuilds the drive list, at most MaxCdRoms drives; false when no drive was found.
    virtual bool listDrives(TCdRoms& drives) = 0;
    // Reads the TOC of drive index of a list listDrives has just built. False when no TOC
    // could be read; toc then holds whatever the layer left in it.
    virtual bool readToc(const TCdRoms& drives, int index, TCdToc& toc) = 0;
};
