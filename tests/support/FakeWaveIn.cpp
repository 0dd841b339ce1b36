/*
 * Plays a capture device from the test thread. The system keeps one current FakeWaveIn under
 * m_lock. The test drives it through Fill, Fail, Stall and Recover, and the recorder reaches it
 * through AddBuffer, Start, Stop, Reset and Close. AddBuffer and Start signal m_changed, so
 * WaitQueued can block until buffers are ready. Closing or destroying the device clears the
 * system's pointer, after which the test calls do nothing.
 */
#include "support/FakeWaveIn.h"
#include "support/WaitFor.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Equals the modulus in RecordedByte, so the cached cycle repeats exactly.
constexpr qint64 Cycle = 251;

// The recorded bytes from position on, copied a cycle at a time (tests record gigabytes).
void CopyRecorded(char* target, qint64 position, qint64 count)
{
    // Built once from RecordedByte, so large recordings are copied in blocks rather than produced
    // byte by byte.
    static const QByteArray cycle = [] {
        QByteArray bytes(Cycle, '\0');
        for (qint64 i = 0; i < Cycle; ++i)
            bytes[i] = FakeWaveInSystem::RecordedByte(i);
        return bytes;
    }();
    while (count > 0) {
        // Example: for position 500 and count 10, start is 249 and the first piece is 2 bytes;
        // position 502 then wraps to start 0 for the remaining 8.
        const qint64 start = position % Cycle;
        const qint64 piece = qMin(count, Cycle - start);
        std::memcpy(target, cycle.constData() + start, static_cast<size_t>(piece));
        target += piece;
        position += piece;
        count -= piece;
    }
}

} // namespace

std::unique_ptr<IWaveInSystem> InstallWaveInSystem(std::unique_ptr<IWaveInSystem> system)
{
    return WaveInSystem().Install(std::move(system));
}

QString FakeWaveInSystem::DeviceName(int id)
{
    return Validate(id) == 0 ? QStringLiteral("Fake capture %1").arg(id) : QString();
}

int FakeWaveInSystem::Validate(int id)
{
    // The default device id is valid alongside ids 0 to deviceCount - 1.
    return id == DefaultWaveInDevice || (id >= 0 && id < deviceCount) ? 0 : -ENODEV;
}

int FakeWaveInSystem::Query(int id, const WaveInFormat& wanted)
{
    Q_UNUSED(wanted);
    const int code = Validate(id);
    // Validity is checked first, so an unknown id gives -ENODEV even when queryError is set.
    return code != 0 ? code : queryError;
}

int FakeWaveInSystem::Open(int id, const WaveInFormat& wanted, WaveInNotify notify, std::unique_ptr<IWaveIn>& device)
{
    if (const int code = Validate(id); code != 0)
        return code;
    // Runs outside the lock and before queryError, openError and answersOpen are read, so it can
    // still change them.
    if (beforeOpen)
        beforeOpen();
    auto opened = std::make_unique<FakeWaveIn>(*this, notify);
    {
        const std::lock_guard lock(m_lock);
        format = wanted;
        // The new device replaces any earlier one as m_device; the earlier one is not closed here.
        m_device = opened.get();
    }
    device = std::move(opened);
    if (answersOpen)
        AnswerOpen();
    return 0;
}

void FakeWaveInSystem::AnswerOpen()
{
    const std::lock_guard lock(m_lock);
    // TakeOpen lets the open be answered only once, so a second AnswerOpen, or one after an
    // immediate answer, does nothing.
    if (!m_device || !m_device->TakeOpen())
        return;
    // queryError takes precedence over openError. A refused open marks the device failed, so every
    // later Start returns the same code.
    const int code = queryError != 0 ? queryError : openError;
    if (code != 0)
        m_device->SetFailure(code);
    else
        ++opens;
    m_device->Notify()(WaveInMessage::Open, nullptr, code);
}

QString FakeWaveInSystem::ErrorText(int code)
{
    return code == -ENODEV ? QStringLiteral("No such device") : QStringLiteral("Fake error %1").arg(code);
}

qint64 FakeWaveInSystem::Fill(qint64 bytes)
{
    qint64 filled = 0;
    // One request may span several buffers. For example, 1000 bytes into 400-byte buffers fills
    // two, hands both back, and puts 200 bytes into the third.
    while (filled < bytes) {
        WaveInBuffer* full = nullptr;
        WaveInNotify notify;
        {
            // The recorder's callback thread may close and free the device once it has a full
            // buffer, so the device is only reached under the lock its destructor takes.
            const std::lock_guard lock(m_lock);
            const qint64 piece = m_device ? m_device->Record(bytes - filled, full) : 0;
            // Stops early when the device is stopped, closed or has no buffer, so the result can
            // be less than bytes.
            if (piece == 0)
                break;
            filled += piece;
            if (full)
                notify = m_device->Notify();
        }
        // The call uses the copy of the callback, so it stays valid even if the receiver frees the
        // device meanwhile.
        if (full)
            notify(WaveInMessage::Data, full, 0);
    }
    return filled;
}

void FakeWaveInSystem::Fail(int code)
{
    WaveInNotify notify;
    {
        const std::lock_guard lock(m_lock);
        if (!m_device)
            return;
        m_device->SetFailure(code);
        notify = m_device->Notify();
    }
    notify(WaveInMessage::Failed, nullptr, code);
}

void FakeWaveInSystem::Stall()
{
    Tell(WaveInMessage::Stalled, 0);
}

void FakeWaveInSystem::Recover(int milliseconds)
{
    Tell(WaveInMessage::Recovered, milliseconds);
}

void FakeWaveInSystem::Tell(WaveInMessage message, int code)
{
    const std::lock_guard lock(m_lock);
    if (m_device)
        m_device->Notify()(message, nullptr, code);
}

bool FakeWaveInSystem::WaitQueued(int count)
{
    std::unique_lock lock(m_lock);
    const auto hasRoom = [&] { return m_device && m_device->Started() && m_device->Queued() >= count; };
    // The predicate also ends the wait when no device is open. It is checked at the start and on
    // each signal from AddBuffer or Start; hasRoom then decides the result, false on timeout.
    m_changed.wait_for(lock, std::chrono::milliseconds(GenerousWaitMs), [&] { return !m_device || hasRoom(); });
    return hasRoom();
}

int FakeWaveInSystem::Queued()
{
    const std::lock_guard lock(m_lock);
    return m_device ? m_device->Queued() : 0;
}

bool FakeWaveInSystem::IsOpen()
{
    const std::lock_guard lock(m_lock);
    return m_device != nullptr;
}

FakeWaveIn::~FakeWaveIn()
{
    const std::lock_guard lock(m_system.m_lock);
    // Clears the pointer only if this is still the current device, since a later open may have
    // replaced it.
    if (m_system.m_device == this)
        m_system.m_device = nullptr;
}

int FakeWaveIn::AddBuffer(WaveInBuffer* buffer)
{
    // Resets the fill mark so a reused buffer is filled from its start.
    buffer->recorded = 0;
    {
        const std::lock_guard lock(m_system.m_lock);
        m_queue.push_back(buffer);
    }
    m_system.m_changed.notify_all();
    return 0;
}

int FakeWaveIn::Start()
{
    {
        const std::lock_guard lock(m_system.m_lock);
        // A failed device refuses every later start with its failure code.
        if (m_failure != 0)
            return m_failure;
        m_started = true;
        ++m_system.starts;
    }
    m_system.m_changed.notify_all();
    return 0;
}

int FakeWaveIn::Stop()
{
    const std::lock_guard lock(m_system.m_lock);
    m_started = false;
    ++m_system.stops;
    return 0;
}

int FakeWaveIn::Reset()
{
    std::deque<WaveInBuffer*> returned;
    {
        const std::lock_guard lock(m_system.m_lock);
        m_started = false;
        ++m_system.resets;
        // Queued buffers go back as Data messages outside the lock, partly filled ones with their
        // recorded count. This empties the queue, so a following Close succeeds.
        returned.swap(m_queue);
    }
    for (WaveInBuffer* buffer : returned)
        m_notify(WaveInMessage::Data, buffer, 0);
    return 0;
}

int FakeWaveIn::Close()
{
    {
        const std::lock_guard lock(m_system.m_lock);
        // Close is refused while any buffer is still queued.
        if (!m_queue.empty())
            return WaveInStillQueued;
        ++m_system.closes;
        if (m_system.m_device == this)
            m_system.m_device = nullptr;
    }
    // The pointer is already cleared when Close is sent, so later Tell calls reach nothing.
    m_notify(WaveInMessage::Close, nullptr, 0);
    return 0;
}

qint64 FakeWaveIn::Position()
{
    const std::lock_guard lock(m_system.m_lock);
    return m_position;
}

void FakeWaveIn::SetFailure(int code)
{
    m_failure = code;
    // Stops the device but leaves its buffers queued.
    m_started = false;
}

bool FakeWaveIn::TakeOpen()
{
    return !std::exchange(m_answered, true);
}

int FakeWaveIn::Queued()
{
    return static_cast<int>(m_queue.size());
}

qint64 FakeWaveIn::Record(qint64 bytes, WaveInBuffer*& full)
{
    if (!m_started || m_queue.empty())
        return 0;
    WaveInBuffer* buffer = m_queue.front();
    const qint64 count = qMin(bytes, buffer->length - buffer->recorded);
    // The buffer's fill mark offsets the target and m_position offsets the counter, so byte n of
    // the recording is always RecordedByte(n), whatever the buffer sizes.
    CopyRecorded(buffer->data + buffer->recorded, m_position, count);
    buffer->recorded += count;
    m_position += count;
    if (buffer->recorded == buffer->length) {
        m_queue.pop_front();
        full = buffer;
    }
    return count;
}
