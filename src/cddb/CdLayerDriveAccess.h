#pragma once
// The CDDB client's drive access through the CD layer: the drive list of GetCdRomDrives and
// the TOC of ReadCdTOC. What the programs pass to TCddb.

#include "cddb/CddbDriveAccess.h"

class CdLayerDriveAccess : public CddbDriveAccess {
public:
    bool isAvailable() const override;
    bool listDrives(TCdRoms& drives) override;
    bool readToc(const TCdRoms& drives, int index, TCdToc& toc) override;
};
