#pragma once
// Announces disc arrival and removal in the CD drives from udev's change events of block
// devices (the cdrom_id rule sets ID_CDROM_MEDIA). Lives on the thread that created it and
// reports there, from its event loop.

#include "platform/cdrom/CdDevice.h"

#include <QObject>
#include <memory>

struct udev;
struct udev_monitor;
class QSocketNotifier;

class UdevMediaMonitor : public QObject {
    Q_OBJECT
public:
    // Null when udev is not running here (no daemon, as in many containers) or cannot be reached.
    static std::unique_ptr<UdevMediaMonitor> Create(MediaChangeHandler onChange);
    ~UdevMediaMonitor() override;

private:
    UdevMediaMonitor(udev* context, udev_monitor* monitor, MediaChangeHandler onChange);
    void ReceiveEvent();

    udev* m_udev;
    udev_monitor* m_monitor;
    MediaChangeHandler m_onChange;
    QSocketNotifier* m_notifier;
};
