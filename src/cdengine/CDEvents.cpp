/*
 * Keeps the user's CD AutoRun policy across a run, and turns media changes in the drives into the
 * AfterArrival and AfterRemove handlers. TCDOptions reads the policy at construction, may replace
 * that reading with one an IAutoRunRecord kept from an earlier run, and writes it back once, in
 * PutBack. TCDEvents lists the drives at construction and hands them to a CdMediaWatcher. The
 * watcher's two signals pass through Deliver, which checks Enabled and NotifyMode at the moment
 * each event arrives.
 */
#include "cdengine/CDEvents.h"

#include "cdengine/Aspicd.h"
#include "platform/cdrom/CdMediaWatcher.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Exception.h"
#include "vcl/core/MessageBoxes.h"

#include <utility>

TCDOptions::TCDOptions() : m_savedAutoRun(AutoRun()) {}

TCDOptions::~TCDOptions()
{
    PutBack();
}

void TCDOptions::KeepSavedStateIn(std::unique_ptr<IAutoRunRecord> record)
{
    // A value already in the record means an earlier run never put the policy back, so that value
    // is the user's. If Write raises, the record is destroyed with the parameter and is never
    // stored.
    if (const std::optional<bool> kept = record->Read())
        m_savedAutoRun = *kept;
    else
        record->Write(m_savedAutoRun);
    m_record = std::move(record);
}

void TCDOptions::PutBack()
{
    // std::exchange returns the old flag, so the destructor's call after an explicit PutBack does
    // nothing.
    if (std::exchange(m_putBack, true))
        return;
    if (Reset)
        SetAutoRun(m_savedAutoRun);
    // The kept state is erased so that the next start does not adopt it.
    if (m_record)
        m_record->Erase();
}

bool TCDOptions::AutoRun() const
{
    // A missing mask reads as 0, which means AutoRun is allowed.
    return !(AutoRunPolicyStore().Get().ReadMask().value_or(0) & CdRomAutoRunOff);
}

void TCDOptions::SetAutoRun(bool allowed)
{
    IAutoRunPolicyStore& store = AutoRunPolicyStore().Get();
    const std::optional<quint32> mask = store.ReadMask();
    // Without a stored mask nothing is written, so a policy without a value stays without one.
    if (!mask)
        return;
    store.WriteMask(allowed ? *mask & ~CdRomAutoRunOff : *mask | CdRomAutoRunOff);
}

TCDEvents::TCDEvents(QObject* owner) : QObject(owner), m_options(std::make_unique<TCDOptions>())
{
    ListCdDrives();
}

TCDEvents::~TCDEvents() = default;

void TCDEvents::ListCdDrives()
{
    std::vector<CdDriveEntry> drives;
    try {
        drives = ListCdDriveEntries();
    } catch (const Exception&) {
        // Without a CD interface there are no drives to list or watch.
    }
    m_driveList.Clear();
    for (const CdDriveEntry& drive : drives)
        m_driveList.Add(drive.devicePath);
    // The watcher is created even when the list is empty, so PollDrives always has a watcher to
    // call.
    m_watcher = std::make_unique<CdMediaWatcher>(drives);
    // The lambdas read the handler member at each signal, so handlers assigned after construction
    // are used.
    connect(m_watcher.get(), &CdMediaWatcher::MediaArrived, this,
            [this](const QString& devicePath) { Deliver(AfterArrival, devicePath); });
    connect(m_watcher.get(), &CdMediaWatcher::MediaRemoved, this,
            [this](const QString& devicePath) { Deliver(AfterRemove, devicePath); });
}

void TCDEvents::PollDrives()
{
    m_watcher->Poll();
}

void TCDEvents::Deliver(const TDeviceChangeEvent& event, const QString& devicePath)
{
    if (!Enabled || NotifyMode != nmEvent || !event)
        return;
    // A handler's failure is shown, never carried into the event loop.
    try {
        event(this, devicePath);
    } catch (const std::exception& error) {
        MessageBoxes().Show(nullptr, ExceptionMessage(error), ApplicationTitle(),
                            MessageBoxFlags::Ok | MessageBoxFlags::IconError);
    }
}
