#pragma once
// A CD drive opened through libcdio. Not thread-safe: use it through its drive owner (CdDrive).

#include "platform/cdrom/CdDevice.h"

#include <memory>

struct _CdIo;

// Sets libcdio up once, before any thread opens a device. Its messages go to Qt's log: its
// own handler ends the program on an error.
void InitLibcdio();

class LibcdioDevice : public ICdDevice {
public:
    static CdOpenResult OpenDrive(const QString& devicePath);

    bool ReadToc(CdRawToc& raw) override;
    int LastSessionStart() override;
    bool ReadAudio(int lsn, int count, quint8* buffer) override;
    bool MediaPresent() override;
    CdDriveResult Eject() override;
    bool LockDoor(bool lock) override;

private:
    struct Destroy {
        void operator()(_CdIo* cdio) const;
    };
    using Handle = std::unique_ptr<_CdIo, Destroy>;

    LibcdioDevice(Handle handle, QString path);

    Handle m_cdio;
    QString m_path;
};
