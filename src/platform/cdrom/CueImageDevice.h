#pragma once
// A BIN/CUE disc image opened as a drive: the cue sheet gives the TOC, its BINARY files the
// sectors, one after the other. A sector the files do not hold fails to read. Not thread-safe:
// use it through its drive owner (CdDrive).

#include "platform/cdrom/CdDevice.h"
#include "platform/cdrom/CueSheet.h"

#include <QFile>
#include <memory>
#include <vector>

class CueImageDevice : public ICdDevice {
public:
    // The device, or why the cue sheet or one of its files cannot be used.
    static CdOpenResult Open(const QString& cueFile);

    bool ReadToc(CdRawToc& raw) override;
    int LastSessionStart() override { return 0; }
    bool LeadOutKnown() override { return m_disc.leadOutKnown; }
    bool ReadAudio(int lsn, int count, quint8* buffer) override;
    // While the cue sheet and every file it names exist.
    bool MediaPresent() override;
    CdDriveResult Eject() override { return {true, {}}; } // an image has no tray
    bool LockDoor(bool) override { return true; }

private:
    struct DataFile {
        QString path; // the open file knows its descriptor, not its name
        std::unique_ptr<QFile> file;
    };

    CueImageDevice(QString cueFile, std::vector<DataFile> files, CueDisc disc);
    bool ReadExtent(const CueExtent& extent, int fromSector, int sectors, quint8* out);

    QString m_cueFile;
    std::vector<DataFile> m_files;
    CueDisc m_disc;
};
