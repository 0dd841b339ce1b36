#include "platform/cdrom/CdMediaWatcher.h"

#include "platform/cdrom/CdDrive.h"

#include <algorithm>

CdMediaWatcher::CdMediaWatcher(const std::vector<CdDriveEntry>& drives, QObject* parent) : QObject(parent)
{
    const bool anyRealDrive
        = std::any_of(drives.begin(), drives.end(), [](const CdDriveEntry& entry) { return !entry.isImage; });
    if (anyRealDrive) {
        m_announcements = CdSystem().Get().WatchMedia(
            [this](const QString& devicePath, bool present) { Report(devicePath, present); });
    }
    // Every drive starts from what it holds now, announced ones too: announcements come through
    // the event loop, so none is missed between this read and the first one delivered.
    for (const CdDriveEntry& entry : drives) {
        std::shared_ptr<CdDrive> drive = CdDrive::ForPath(entry.devicePath);
        m_present.insert(entry.devicePath, drive->TryMediaPresent().value_or(true));
        if (entry.isImage || !m_announcements)
            m_polled.push_back(std::move(drive));
    }
    if (!m_polled.empty()) {
        connect(&m_pollTimer, &QTimer::timeout, this, &CdMediaWatcher::Poll);
        m_pollTimer.start(PollIntervalMs);
    }
}

CdMediaWatcher::~CdMediaWatcher() = default;

void CdMediaWatcher::Poll()
{
    for (const std::shared_ptr<CdDrive>& drive : m_polled) {
        // A drive busy with another caller (a rip) still holds its disc.
        if (const std::optional<bool> present = drive->TryMediaPresent())
            Report(drive->DevicePath(), *present);
    }
}

void CdMediaWatcher::Report(const QString& devicePath, bool present)
{
    const auto known = m_present.find(devicePath);
    if (known == m_present.end() || known.value() == present)
        return;
    known.value() = present;
    if (present)
        emit MediaArrived(devicePath);
    else
        emit MediaRemoved(devicePath);
}
