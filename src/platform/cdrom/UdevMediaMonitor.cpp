/*
 * Turns udev's netlink messages about block disks into calls of a handler. Create opens a udev
 * context and monitor filtered to whole disks, and returns null if any step fails. The constructor
 * attaches a QSocketNotifier to the monitor's descriptor. Each time it is readable, ReceiveEvent
 * takes one device and passes on only change events of CD-ROM devices, together with whether media
 * is present.
 */
#include "platform/cdrom/UdevMediaMonitor.h"

#include <QFileInfo>
#include <QSocketNotifier>
#include <libudev.h>

namespace {

// False when the property is missing or holds anything other than exactly "1".
bool PropertyIsOne(udev_device* device, const char* name)
{
    const char* value = udev_device_get_property_value(device, name);
    return value && qstrcmp(value, "1") == 0;
}

} // namespace

std::unique_ptr<UdevMediaMonitor> UdevMediaMonitor::Create(MediaChangeHandler onChange)
{
    // Without the daemon the monitor opens fine but never hears a thing.
    if (!QFileInfo::exists(QStringLiteral("/run/udev/control")))
        return nullptr;
    udev* context = udev_new();
    if (!context)
        return nullptr;
    // The "udev" source delivers events after udev's rules have run, so properties such as
    // ID_CDROM are already set.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "block", "disk") < 0
        || udev_monitor_enable_receiving(monitor) < 0) {
        // libudev's unref functions accept null, so this one path frees whichever of the two
        // objects exist.
        udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::unique_ptr<UdevMediaMonitor>(new UdevMediaMonitor(context, monitor, std::move(onChange)));
}

UdevMediaMonitor::UdevMediaMonitor(udev* context, udev_monitor* monitor, MediaChangeHandler onChange)
    : m_udev(context),
      m_monitor(monitor),
      m_onChange(std::move(onChange)),
      m_notifier(new QSocketNotifier(udev_monitor_get_fd(monitor), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevMediaMonitor::ReceiveEvent);
}

UdevMediaMonitor::~UdevMediaMonitor()
{
    // The notifier is deleted before the monitor, so it never watches a closed descriptor.
    delete m_notifier;
    udev_monitor_unref(m_monitor);
    udev_unref(m_udev);
}

void UdevMediaMonitor::ReceiveEvent()
{
    // One event per activation; null when nothing could be received.
    udev_device* device = udev_monitor_receive_device(m_monitor);
    if (!device)
        return;
    const char* action = udev_device_get_action(device);
    const char* node = udev_device_get_devnode(device);
    // Only change events count, the kind a drive sends when its disc changes; add and remove
    // events of the drive itself are ignored.
    if (node && action && qstrcmp(action, "change") == 0 && PropertyIsOne(device, "ID_CDROM"))
        m_onChange(QString::fromLocal8Bit(node), PropertyIsOne(device, "ID_CDROM_MEDIA"));
    udev_device_unref(device);
}
