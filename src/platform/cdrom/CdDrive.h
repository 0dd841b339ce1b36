#pragma once
// The owner of one CD drive: it holds the drive's single open handle and a lock, and every
// user of the drive (the reader, the CD player, the media poll, the TOC reads) goes through
// it, so calls from different threads never overlap and no second handle keeps the kernel
// from ejecting. Callable from any thread. The handle is opened on first need through the
// CdSystem seam and dropped after an eject or a failed open.

#include "platform/cdrom/CdDevice.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class CdDrive {
public:
    // The one owner of devicePath while anybody holds it.
    static std::shared_ptr<CdDrive> ForPath(const QString& devicePath);

    explicit CdDrive(QString devicePath);
    CdDrive(const CdDrive&) = delete;
    CdDrive& operator=(const CdDrive&) = delete;

    const QString& DevicePath() const { return m_devicePath; }

    // Opens the device afresh, so the TOC is that of the disc in the drive now. Not ok, with
    // the reason when the system gives one, when there is no TOC.
    CdDriveResult ReadToc(CdRawToc& raw);
    // Where the last session of the disc begins (0 for one session).
    int LastSessionStart();
    bool LeadOutKnown();
    bool ReadAudio(int lsn, int count, quint8* buffer);
    bool MediaPresent();
    // For a poll that must not wait: empty while another thread uses the drive.
    std::optional<bool> TryMediaPresent();
    CdDriveResult Eject();
    bool LockDoor(bool lock);

private:
    ICdDevice* OpenedDevice();
    bool MediaPresentLocked();

    const QString m_devicePath;
    std::mutex m_lock;
    std::unique_ptr<ICdDevice> m_device;
    QString m_openError; // why the last open failed
};
