/*
 * Implements the shared machinery of the wave device components: properties, errors, buffer
 * headers and the notification queue between the device and the component. The device's notifier
 * only appends to m_queue. Either a TWaveThread or queued ServeWaiting calls on the component's
 * thread take the notifications off and run ProcessWaveMessage, which dispatches them to the
 * DoWaveInDevice overrides under m_section and then wakes m_queueChanged so waiters recheck their
 * state. CreateCallback returns only once the queue is served, and Shutdown closes the device,
 * waits for the close and joins the thread.
 */
#include "capture/WaveIO.h"

#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/MessageBoxes.h"

#include <QMetaObject>
#include <new>

// QObject gets no parent, so Qt does not delete the component; only TComponent receives the owner.
TWaveAudioIO::TWaveAudioIO(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}

TWaveAudioIO::~TWaveAudioIO()
{
    // Joins the thread even without Shutdown; after a join, this does nothing.
    JoinThread();
}

void TWaveAudioIO::Shutdown() noexcept
{
    // Set first, so DoDeactivate, DoLevel and DoFilter stay silent during this close.
    m_destroying = true;
    try {
        // A close already under way is not started a second time.
        if (Active() && !m_closing)
            SetActive(false);
    } catch (...) {
        // A close that reports a failure goes on all the same.
    }
    try {
        WaitForStop();
    } catch (...) {
        // A close that fails leaves nothing more to wait for.
    }
    JoinThread();
}

void TWaveAudioIO::SetAsync(bool async)
{
    if (!Active())
        m_async = async;
}

void TWaveAudioIO::SetDeviceID(int id)
{
    if (id == m_deviceId)
        return;
    if (Active())
        throw EWaveAudioInvalidOperation(QStringLiteral("DeviceID cannot be changed while device is open"));
    // A refused id sets LastError and raises OnError or an exception through Success, and
    // m_deviceId keeps its old value.
    if (Success(ValidateDeviceID(id)))
        m_deviceId = id;
}

QString TWaveAudioIO::GetLastErrorText() const
{
    int code = 0;
    QString text;
    {
        const std::lock_guard lock(m_errorLock);
        code = m_lastError;
        text = m_lastErrorText;
    }
    // Text stored with the error wins; without it, the derived class gives the text for the code.
    return text.isEmpty() ? GetErrorText(code) : text;
}

void TWaveAudioIO::SetBufferLength(quint16 milliseconds)
{
    // Lengths under 10 ms are raised to 10.
    m_bufferLength = qMax<quint16>(milliseconds, 10);
}

void TWaveAudioIO::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active)
        InternalOpen();
    else
        InternalClose();
}

void TWaveAudioIO::SetPaused(bool paused)
{
    if (paused == GetPaused())
        return;
    if (paused)
        InternalPause();
    else
        InternalResume();
}

bool TWaveAudioIO::QueryPCM(TPCMFormat format)
{
    TWaveFormatEx record;
    SetPCMAudioFormatS(record, format);
    return Query(record);
}

qint64 TWaveAudioIO::mmTimeToMS(const TMMTime& time, const TWaveFormatEx& format)
{
    switch (time.Kind) {
    case TMMTimeKind::Milliseconds:
        return time.Value;
    case TMMTimeKind::Samples:
        // For example, 22050 samples at 44100 Hz give 500 ms; a zero rate gives 0 instead of
        // dividing.
        return format.nSamplesPerSec == 0 ? 0 : time.Value * 1000 / format.nSamplesPerSec;
    case TMMTimeKind::Bytes:
        return format.nAvgBytesPerSec == 0 ? 0 : time.Value * 1000 / format.nAvgBytesPerSec;
    case TMMTimeKind::Smpte:
        return time.Hours * 3600000LL + time.Minutes * 60000LL + time.Seconds * 1000LL;
    default:
        return 0;
    }
}

bool TWaveAudioIO::Success(int code, const QString& text)
{
    // A success also clears the stored text, so GetLastErrorText then falls back to GetErrorText.
    SetLastError(code, code == WaveAudioCode::NoError ? QString() : text);
    if (code == WaveAudioCode::NoError)
        return true;
    DoError();
    return false;
}

void TWaveAudioIO::DoActivate()
{
    if (OnActivate)
        OnActivate(this);
}

void TWaveAudioIO::DoDeactivate()
{
    if (OnDeactivate && !m_destroying)
        OnDeactivate(this);
}

void TWaveAudioIO::DoPause()
{
    if (OnPause)
        OnPause(this);
}

void TWaveAudioIO::DoResume()
{
    if (OnResume)
        OnResume(this);
}

void TWaveAudioIO::DoError()
{
    const QString text = GetLastErrorText();
    // On the callback thread the error is handed to the component's thread and never thrown, so
    // the callback goes on.
    if (OnCallbackThread()) {
        // Later calls may have replaced the last error by then: it goes with its own.
        const int code = m_lastError;
        QMetaObject::invokeMethod(this, [this, code, text] { DeliverError(code, text); }, Qt::QueuedConnection);
        return;
    }
    // On the component's thread without a handler, the error leaves the caller as an exception.
    if (!OnError)
        throw EWaveAudioSysError(text);
    OnError(this);
}

void TWaveAudioIO::DeliverError(int code, const QString& text)
{
    // Still no handler by the time it arrives: there is no caller to throw to, so a message box
    // shows it.
    if (!OnError) {
        MessageBoxes().Show(nullptr, text, ApplicationTitle(), MessageBoxFlags::IconError);
        return;
    }
    // Restores this error as LastError before OnError reads it, since later errors may have
    // replaced it.
    SetLastError(code, text);
    OnError(this);
}

void TWaveAudioIO::SetLastError(int code, const QString& text)
{
    const std::lock_guard lock(m_errorLock);
    m_lastError = code;
    m_lastErrorText = text;
}

void TWaveAudioIO::ReportException(std::exception_ptr error)
{
    const QString text = ExceptionMessage(error);
    if (OnCallbackThread())
        QMetaObject::invokeMethod(
            this, [text] { MessageBoxes().Show(nullptr, text, ApplicationTitle(), MessageBoxFlags::IconError); },
            Qt::QueuedConnection);
    else
        MessageBoxes().Show(nullptr, text, ApplicationTitle(), MessageBoxFlags::IconError);
}

bool TWaveAudioIO::OnCallbackThread() const
{
    // Any thread other than the one this QObject lives on counts as the callback thread.
    return QThread::currentThread() != thread();
}

void TWaveAudioIO::DoLevel(const char* buffer, qint64 size)
{
    // Peaks are computed only for PCM, and no level is sent during destruction.
    if (!OnLevel || m_destroying || m_waveFormat.wFormatTag != WAVE_FORMAT_PCM)
        return;
    // A null buffer reports level 0, which DoDeviceClose sends at close.
    OnLevel(this, buffer ? GetWaveAudioPeakLevel(buffer, size, m_waveFormat) : 0);
}

void TWaveAudioIO::DoFilter(const char* buffer, qint64 size)
{
    if (OnFilter && !m_destroying)
        OnFilter(this, buffer, static_cast<int>(size));
}

void TWaveAudioIO::DoDeviceOpen()
{
    // m_opening is cleared before the buffers are defined and OnActivate runs.
    m_opening = false;
    DefineBuffers();
    Guarded([this] { DoActivate(); });
}

void TWaveAudioIO::DoDeviceClose()
{
    // What the handlers raise must not keep the device from closing.
    Guarded([this] { DoLevel(nullptr, 0); });
    // Clearing m_callback through DestroyCallback makes Active false; WaitForStop sees this once
    // ProcessWaveMessage wakes the waiters.
    m_closing = false;
    DestroyCallback();
    ResetBuffers();
    Guarded([this] { DoDeactivate(); });
}

void TWaveAudioIO::Guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

TWaveHeader* TWaveAudioIO::NewHeader(qint64 length, char* data)
{
    // m_headers owns the header; Buffer.user points back to it, so a buffer the device returns
    // leads to its header.
    auto header = std::make_unique<TWaveHeader>();
    if (data) {
        header->Buffer.data = data;
        header->Buffer.length = length;
    } else if (!ReallocateBuffer(*header, length)) {
        return nullptr;
    }
    header->Buffer.user = header.get();
    m_headers.push_back(std::move(header));
    return m_headers.back().get();
}

bool TWaveAudioIO::ReallocateBuffer(TWaveHeader& header, qint64 length)
{
    // With nothrow new, a failed allocation leaves Owned null and a zero-length buffer, reported
    // as NoMemory instead of thrown.
    header.Owned.reset(new (std::nothrow) char[static_cast<size_t>(length)]);
    header.Buffer = WaveInBuffer{header.Owned.get(), header.Owned ? length : 0, 0, &header};
    if (!header.Owned) {
        Success(WaveAudioCode::NoMemory);
        return false;
    }
    return true;
}

void TWaveAudioIO::ReleaseHeader(TWaveHeader* header)
{
    // Frees the header and any buffer it owns; a pointer not held changes nothing.
    std::erase_if(m_headers, [header](const std::unique_ptr<TWaveHeader>& held) { return held.get() == header; });
}

void TWaveAudioIO::ResetBuffers()
{
    while (!m_headers.empty())
        m_headers.pop_back();
}

TWaveHeader* TWaveAudioIO::FindHeader(const WaveInBuffer* buffer) const
{
    for (const auto& header : m_headers)
        if (&header->Buffer == buffer)
            return header.get();
    return nullptr;
}

WaveInNotify TWaveAudioIO::Notifier()
{
    // May run on whatever thread the device notifies from, so it only queues.
    return [this](WaveInMessage message, WaveInBuffer* buffer, int code) { PostWaveMessage({message, buffer, code}); };
}

void TWaveAudioIO::CreateCallback()
{
    // A thread from an earlier open is joined before the queue is reset.
    JoinThread();
    {
        const std::lock_guard lock(m_queueLock);
        m_queue.clear();
        m_quitThread = false;
    }
    m_callback = true;
    // Without Async there is no thread: PostWaveMessage schedules ServeWaiting on the component's
    // thread instead.
    if (!m_async)
        return;
    m_thread = std::make_unique<TWaveThread>(*this);
    m_thread->start(QThread::HighPriority);
    // The device may post only once the thread serves the queue.
    std::unique_lock lock(m_queueLock);
    // Blocks until run() sets m_threadReady.
    m_queueChanged.wait(lock, [this] { return m_threadReady.load(); });
}

void TWaveAudioIO::DestroyCallback()
{
    if (!m_callback)
        return;
    {
        const std::lock_guard lock(m_queueLock);
        // Set under the queue lock so the thread's wait sees it; the thread still serves what is
        // queued before it ends.
        m_quitThread = true;
        m_callback = false;
    }
    m_queueChanged.notify_all();
}

void TWaveAudioIO::JoinThread()
{
    if (!m_thread)
        return;
    DestroyCallback();
    m_thread->wait();
    m_thread.reset();
}

void TWaveAudioIO::PostWaveMessage(const Notification& notification)
{
    {
        const std::lock_guard lock(m_queueLock);
        m_queue.push_back(notification);
    }
    m_queueChanged.notify_all();
    // Each post schedules one ServeWaiting call; one call may serve several notifications, leaving
    // later calls an empty queue.
    if (!m_async)
        QMetaObject::invokeMethod(this, [this] { ServeWaiting(); }, Qt::QueuedConnection);
}

void TWaveAudioIO::ServeWaiting()
{
    for (;;) {
        Notification notification{};
        {
            const std::lock_guard lock(m_queueLock);
            if (m_queue.empty())
                return;
            notification = m_queue.front();
            m_queue.pop_front();
        }
        ProcessWaveMessage(notification);
    }
}

bool TWaveAudioIO::ProcessWaveMessage(const Notification& notification)
{
    // Recursive, so a handler on this thread may take m_section again through Lock.
    const std::lock_guard section(m_section);
    Guarded([&] {
        switch (notification.Message) {
        case WaveInMessage::Open:
            DoWaveInDeviceOpen(notification.Code);
            break;
        case WaveInMessage::Data:
            DoWaveInDeviceData(notification.Buffer);
            break;
        case WaveInMessage::Close:
            DoWaveInDeviceClose();
            break;
        case WaveInMessage::Failed:
            DoWaveInDeviceFailed(notification.Code);
            break;
        case WaveInMessage::Stalled:
            DoWaveInDeviceStalled();
            break;
        case WaveInMessage::Recovered:
            DoWaveInDeviceRecovered(notification.Code);
            break;
        }
    });
    {
        // Waiters check the state under the queue's lock, so none misses this change.
        const std::lock_guard lock(m_queueLock);
    }
    m_queueChanged.notify_all();
    return true;
}

void TWaveAudioIO::ServeQueue(const std::function<bool()>& done)
{
    while (!done()) {
        Notification notification{};
        {
            std::unique_lock lock(m_queueLock);
            // Blocks until the device posts; done() is checked only between notifications.
            m_queueChanged.wait(lock, [this] { return !m_queue.empty(); });
            notification = m_queue.front();
            m_queue.pop_front();
        }
        ProcessWaveMessage(notification);
    }
}

void TWaveAudioIO::WaitWhile(const std::function<bool()>& busy)
{
    if (!m_callback)
        return;
    // With a thread, the caller only waits. Without one, the caller serves the queue itself,
    // because the queued ServeWaiting calls cannot run while it blocks its own thread.
    if (m_thread) {
        std::unique_lock lock(m_queueLock);
        m_queueChanged.wait(lock, [&] { return !busy(); });
    } else {
        ServeQueue([&] { return !busy(); });
    }
}

void TWaveAudioIO::WaitForStop()
{
    // m_callback turns false in DoDeviceClose, that is, when the close notification has been
    // processed.
    WaitWhile([this] { return m_callback.load(); });
    JoinThread();
}

void TWaveThread::run()
{
    TWaveAudioIO& component = m_component;
    {
        const std::lock_guard lock(component.m_queueLock);
        component.m_threadReady = true;
    }
    component.m_queueChanged.notify_all();
    for (;;) {
        TWaveAudioIO::Notification notification{};
        {
            std::unique_lock lock(component.m_queueLock);
            // Wakes for a notification or for quit; notifications queued before quit are still
            // served.
            component.m_queueChanged.wait(lock, [&] { return component.m_quitThread || !component.m_queue.empty(); });
            if (component.m_queue.empty())
                break;
            notification = component.m_queue.front();
            component.m_queue.pop_front();
        }
        component.ProcessWaveMessage(notification);
    }
    // Reset so a later CreateCallback waits for its own new thread.
    component.m_threadReady = false;
}
