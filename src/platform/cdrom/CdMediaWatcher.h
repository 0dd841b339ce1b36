#pragma once
// Tells when a disc arrives in or leaves one of the given drives. Real drives are watched
// through the system's announcements (udev) when it makes them; images, and every drive when
// it makes none, are polled through their drive owners without ever waiting for a drive in
// use. Lives on the thread that created it (the GUI thread) and reports there.

#include "platform/cdrom/CdDevice.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

class CdDrive;

class CdMediaWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 2000;

    explicit CdMediaWatcher(const std::vector<CdDriveEntry>& drives, QObject* parent = nullptr);
    ~CdMediaWatcher() override;

    // Checks the polled drives now; the timer calls it every PollIntervalMs.
    void Poll();

signals:
    void MediaArrived(const QString& devicePath);
    void MediaRemoved(const QString& devicePath);

private:
    void Report(const QString& devicePath, bool present);

    std::vector<std::shared_ptr<CdDrive>> m_polled;
    QHash<QString, bool> m_present; // last known state of every watched drive
    std::unique_ptr<QObject> m_announcements;
    QTimer m_pollTimer;
};
