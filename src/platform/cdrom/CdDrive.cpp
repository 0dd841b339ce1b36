/*
 * Keeps one CdDrive per device path and sends every device call through its mutex, opening the
 * ICdDevice only when a call needs it, through the CdSystem seam. ForPath hands out the shared
 * owner for a path. Each public call takes m_lock, then OpenedDevice opens the device if none is
 * held and keeps the reason when an open fails. ReadToc and Eject drop the handle, so the next
 * call opens afresh.
 */
#include "platform/cdrom/CdDrive.h"

#include <QHash>
#include <utility>

std::shared_ptr<CdDrive> CdDrive::ForPath(const QString& devicePath)
{
    // The registry holds weak pointers only. An owner therefore dies with its last user, and a
    // later ForPath for that path builds a new one in the same hash slot.
    static std::mutex registryLock;
    static QHash<QString, std::weak_ptr<CdDrive>> owners;
    const std::lock_guard guard(registryLock);
    std::weak_ptr<CdDrive>& slot = owners[devicePath];
    std::shared_ptr<CdDrive> owner = slot.lock();
    if (!owner) {
        owner = std::make_shared<CdDrive>(devicePath);
        slot = owner;
    }
    return owner;
}

CdDrive::CdDrive(QString devicePath) : m_devicePath(std::move(devicePath)) {}

// The caller must hold m_lock. A failed open leaves m_device null, so each later call tries the
// open again.
ICdDevice* CdDrive::OpenedDevice()
{
    if (!m_device) {
        CdOpenResult opened = CdSystem().Get().Open(m_devicePath);
        m_device = std::move(opened.device);
        m_openError = opened.error;
    }
    return m_device.get();
}

CdDriveResult CdDrive::ReadToc(CdRawToc& raw)
{
    const std::lock_guard guard(m_lock);
    m_device.reset();
    ICdDevice* device = OpenedDevice();
    if (!device)
        return {false, m_openError};
    return {device->ReadToc(raw), {}};
}

int CdDrive::LastSessionStart()
{
    const std::lock_guard guard(m_lock);
    ICdDevice* device = OpenedDevice();
    return device ? device->LastSessionStart() : 0;
}

bool CdDrive::LeadOutKnown()
{
    const std::lock_guard guard(m_lock);
    ICdDevice* device = OpenedDevice();
    // Without a device the lead-out counts as known, since only an opened device can report
    // otherwise.
    return !device || device->LeadOutKnown();
}

bool CdDrive::ReadAudio(int lsn, int count, quint8* buffer)
{
    const std::lock_guard guard(m_lock);
    ICdDevice* device = OpenedDevice();
    return device && device->ReadAudio(lsn, count, buffer);
}

bool CdDrive::MediaPresentLocked()
{
    ICdDevice* device = OpenedDevice();
    return device && device->MediaPresent();
}

bool CdDrive::MediaPresent()
{
    const std::lock_guard guard(m_lock);
    return MediaPresentLocked();
}

std::optional<bool> CdDrive::TryMediaPresent()
{
    // try_to_lock returns at once instead of waiting when another thread holds m_lock.
    const std::unique_lock guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock())
        return std::nullopt;
    return MediaPresentLocked();
}

CdDriveResult CdDrive::Eject()
{
    const std::lock_guard guard(m_lock);
    ICdDevice* device = OpenedDevice();
    if (!device)
        return {false, m_openError.isEmpty() ? QStringLiteral("Cannot open %1").arg(m_devicePath) : m_openError};
    CdDriveResult result = device->Eject();
    m_device.reset(); // the disc is gone, or the handle is in doubt: open afresh next time
    return result;
}

bool CdDrive::LockDoor(bool lock)
{
    const std::lock_guard guard(m_lock);
    ICdDevice* device = OpenedDevice();
    return device && device->LockDoor(lock);
}
