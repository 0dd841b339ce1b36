#pragma once
// Disc arrival and removal in the CD drives as two events, and the AutoRun option the ripper
// switches off while it runs. A non-visual component of the GUI thread: its events are
// delivered there, with the device path of the drive. Owns its options, its drive list and
// the watcher of the drives.

#include "platform/cdrom/AutoRunPolicy.h"
#include "vcl/core/StringList.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class CdMediaWatcher;

enum TNotifyMode { nmNone = 0, nmEvent = 1, nmScan = 2 }; // only nmEvent delivers events

using TDeviceChangeEvent = std::function<void(QObject* sender, const QString& devicePath)>;

// Where the AutoRun state found at a start is kept until it is put back, so that the start
// after a run that never put it back (killed, or ended with its display) takes the kept
// state for the user's rather than the run's own change.
class IAutoRunRecord {
public:
    virtual ~IAutoRunRecord() = default;
    // True when AutoRun was allowed; empty when nothing is kept.
    virtual std::optional<bool> Read() const = 0;
    // Raises Exception, with the reason, when the state could not be kept.
    virtual void Write(bool allowed) = 0;
    virtual void Erase() = 0;
};

// The user's CD AutoRun policy, put back as it was found when Reset is set.
class TCDOptions {
public:
    // Bit of the policy mask that turns AutoRun off for CD drives.
    static constexpr quint32 CdRomAutoRunOff = AutoRunMaskCdRom;

    TCDOptions();
    ~TCDOptions();
    TCDOptions(const TCDOptions&) = delete;
    TCDOptions& operator=(const TCDOptions&) = delete;

    bool Reset = true;
    // True when AutoRun is allowed; a policy without a value allows it.
    bool AutoRun() const;
    // Writes the policy only when it has a value.
    void SetAutoRun(bool allowed);
    bool SavedAutoRun() const { return m_savedAutoRun; }
    // Keeps the saved state in record until it is put back; a state the record already holds
    // was never put back and replaces the one found at creation. Raises the record's Exception
    // when the state could not be kept; then no record is used.
    void KeepSavedStateIn(std::unique_ptr<IAutoRunRecord> record);
    // Puts the saved state back when Reset is set and forgets the kept one; only the first
    // call acts. The destructor calls it.
    void PutBack();

private:
    bool m_savedAutoRun;
    bool m_putBack = false;
    std::unique_ptr<IAutoRunRecord> m_record;
};

class TCDEvents : public QObject {
    Q_OBJECT
public:
    explicit TCDEvents(QObject* owner = nullptr);
    ~TCDEvents() override;

    TDeviceChangeEvent AfterArrival;
    TDeviceChangeEvent AfterRemove;
    bool Enabled = true;
    TNotifyMode NotifyMode = nmEvent;

    TCDOptions& Options() { return *m_options; }
    // The device paths of the CD drives (disc images included), listed once at construction.
    const TStringList& DriveList() const { return m_driveList; }
    // Checks the drives the system does not announce now, rather than at the next poll.
    void PollDrives();

private:
    void ListCdDrives();
    void Deliver(const TDeviceChangeEvent& event, const QString& devicePath);

    std::unique_ptr<TCDOptions> m_options;
    TStringList m_driveList;
    std::unique_ptr<CdMediaWatcher> m_watcher;
};
