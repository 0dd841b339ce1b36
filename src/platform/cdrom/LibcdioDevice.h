#pragma once
// A CD drive or a BIN/CUE disc image opened through libcdio. Not thread-safe: use it through
// its drive owner (CdDrive).

#include "platform/cdrom/CdDevice.h"

#include <memory>

struct _CdIo;

// Sets libcdio up once, before any thread opens a device. Its messages go to Qt's log: its
// own handler ends the program on an error, such as a .cue file that does not parse.
void InitLibcdio();

class LibcdioDevice : public ICdDevice {
public:
    // Null when the device or the image cannot be opened.
    static std::unique_ptr<LibcdioDevice> OpenDrive(const QString& devicePath);
    static std::unique_ptr<LibcdioDevice> OpenImage(const QString& cueFile);

    bool ReadToc(CdRawToc& raw) override;
    bool ReadAudio(int lsn, int count, quint8* buffer) override;
    bool MediaPresent() override;
    CdDriveResult Eject() override;
    bool LockDoor(bool lock) override;

private:
    struct Destroy {
        void operator()(_CdIo* cdio) const;
    };
    using Handle = std::unique_ptr<_CdIo, Destroy>;

    LibcdioDevice(Handle handle, QString path, bool isImage);

    Handle m_cdio;
    QString m_path;
    bool m_isImage;
};
