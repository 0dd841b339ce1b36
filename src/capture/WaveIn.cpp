/*
 * Records audio from a wave-in device. InternalOpen picks the format and asks the device to open,
 * and the device answers later in DoWaveInDeviceOpen, which checks the target with FormatAccepted
 * and starts capture. Each filled buffer comes back through DoWaveInDeviceData, goes to the level,
 * filter and WaveDataReady receivers, and is queued again until closing starts. The device is
 * closed only once no headers remain queued. The m_opening and m_closing flags stop re-entry,
 * m_section serialises open, close, pause and give-up, and a single-shot timer ends an open the
 * device never answers.
 */
#include "capture/WaveIn.h"

#include "capture/WaveStorage.h"
#include "vcl/core/Exception.h"

namespace {

// Only the rate, channel count and sample size reach the device; the other fields of the format
// are not passed on.
WaveInFormat DeviceFormat(const TWaveFormatEx& format)
{
    return {static_cast<int>(format.nSamplesPerSec), format.nChannels, format.wBitsPerSample};
}

// Clears a flag when the scope ends, however it ends.
class FlagReset {
public:
    explicit FlagReset(std::atomic<bool>& flag) : m_flag(flag) {}
    ~FlagReset()
    {
        // Disarm leaves the flag set past this scope, for the case where the operation succeeded
        // and must stay marked.
        if (m_armed)
            m_flag = false;
    }
    FlagReset(const FlagReset&) = delete;
    FlagReset& operator=(const FlagReset&) = delete;
    void Disarm() { m_armed = false; }

private:
    std::atomic<bool>& m_flag;
    bool m_armed = true;
};

IWaveInSystem& System()
{
    // The system is fetched on each call rather than kept.
    return WaveInSystem().Get();
}

} // namespace

TWaveAudioIn::TWaveAudioIn(TComponent* owner) : TWaveAudioIO(owner)
{
    m_openDeadline.setSingleShot(true);
    m_openDeadline.setInterval(OpenAnswerMilliseconds);
    // The timer is tied to this object, so a deadline cannot fire after the object is gone.
    connect(&m_openDeadline, &QTimer::timeout, this, [this] { GiveUpUnansweredOpen(); });
}

TWaveAudioIn::~TWaveAudioIn()
{
    Shutdown();
}

void TWaveAudioIn::SetPCMFormat(TPCMFormat format)
{
    // An unchanged format returns early, so setting it again while the device is open does not
    // throw.
    if (format == m_pcmFormat)
        return;
    if (m_device)
        throw EWaveAudioInvalidOperation(QStringLiteral("Audio format cannot be changed while device is open"));
    m_pcmFormat = format;
}

int TWaveAudioIn::GetNumDevs() const
{
    return System().DeviceCount();
}

QString TWaveAudioIn::GetDeviceName() const
{
    return System().DeviceName(DeviceID());
}

TWaveDeviceFormats TWaveAudioIn::GetDeviceFormats() const
{
    TWaveDeviceFormats formats;
    // An id the system rejects yields an empty set instead of querying each format.
    if (System().Validate(DeviceID()) != 0)
        return formats;
    // Every value from Mono8Bit8000Hz to Stereo16bit48000Hz is built into a full format and
    // offered to the device; a Query result of 0 means supported.
    for (int value = Mono8Bit8000Hz; value <= Stereo16bit48000Hz; ++value) {
        TWaveFormatEx format;
        SetPCMAudioFormatS(format, static_cast<TPCMFormat>(value));
        if (System().Query(DeviceID(), DeviceFormat(format)) == 0)
            formats.insert(static_cast<TPCMFormat>(value));
    }
    return formats;
}

qint64 TWaveAudioIn::GetPosition() const
{
    if (!m_device)
        return 0;
    // The device counts bytes, converted to milliseconds with the format the device was opened in.
    return mmTimeToMS({TMMTimeKind::Bytes, m_device->Position()}, m_waveFormat);
}

QString TWaveAudioIn::GetErrorText(int code) const
{
    // The component's own codes get fixed texts, and every other code goes to the platform.
    switch (code) {
    case WaveAudioCode::NoError: return QString();
    case WaveAudioCode::Failed: return QStringLiteral("Unspecified error");
    case WaveAudioCode::NoMemory: return QStringLiteral("Out of memory");
    case WaveAudioCode::NotAnswering: return QStringLiteral("The sound device does not answer.");
    default: return System().ErrorText(code);
    }
}

bool TWaveAudioIn::Query(const TWaveFormatEx& format)
{
    return System().Query(DeviceID(), DeviceFormat(format)) == 0;
}

int TWaveAudioIn::ValidateDeviceID(int id) const
{
    return System().Validate(id);
}

std::optional<TWaveFormatEx> TWaveAudioIn::GetWaveFormat()
{
    // A fixed PCMFormat wins. With nonePCM, OnFormat may fill the format or leave it empty, and an
    // empty result makes InternalOpen fail.
    std::optional<TWaveFormatEx> format;
    if (m_pcmFormat != nonePCM) {
        format.emplace();
        SetPCMAudioFormatS(*format, m_pcmFormat);
    } else if (OnFormat) {
        OnFormat(this, format);
    }
    return format;
}

bool TWaveAudioIn::FormatAccepted(const TWaveFormatEx& format)
{
    Q_UNUSED(format);
    // Accepts any format; a recorder overrides this to prepare its target.
    return true;
}

void TWaveAudioIn::WaveDataReady(char* data, qint64 size, bool& FreeIt)
{
    Q_UNUSED(data);
    Q_UNUSED(size);
    // By default the data is dropped and FreeIt stays true, so the buffer is reused.
    Q_UNUSED(FreeIt);
}

bool TWaveAudioIn::InternalOpen()
{
    // A second open while one is pending returns false; a pending close is waited for first.
    if (m_opening)
        return false;
    if (m_closing)
        WaitForStop();
    if (Active())
        throw EWaveAudioInvalidOperation(QStringLiteral("Device is aleardy open"));
    const std::lock_guard lock(m_section);
    m_opening = true;
    // Any early return or exception below clears m_opening again.
    FlagReset opening(m_opening);
    // A new recording clears m_stopped, so WriteRecording writes again after an earlier stop.
    m_stopped = false;
    const std::optional<TWaveFormatEx> format = GetWaveFormat();
    if (!format)
        return false;
    m_waveFormat = *format;
    // The callback must exist before Open, because the device reports through Notifier(); a failed
    // open destroys it again.
    CreateCallback();
    std::unique_ptr<IWaveIn> device;
    const int code = System().Open(DeviceID(), DeviceFormat(*format), Notifier(), device);
    if (code != 0) {
        DestroyCallback();
        Success(code);
        return false;
    }
    m_device = std::move(device);
    // Open until the device answers, or is given up.
    opening.Disarm();
    m_openDeadline.start();
    return true;
}

bool TWaveAudioIn::InternalClose()
{
    if (m_closing)
        return false;
    if (!Active())
        throw EWaveAudioInvalidOperation(QStringLiteral("Device is aleardy close"));
    const std::lock_guard lock(m_section);
    m_closing = true;
    // If Reset fails, m_closing is cleared and the close can be tried again.
    FlagReset closing(m_closing);
    // A device that gives no audio has nothing more to give: the recording ends with what came.
    const bool answering = !m_stalled;
    // Reset sends the queued buffers back through DoWaveInDeviceData, which closes the device when
    // the last one returns.
    if (!Success(m_device->Reset()))
        return false;
    closing.Disarm();
    // A device that has not answered its open yet is closed unopened.
    if (m_headers.empty())
        CloseDevice();
    if (!answering)
        Success(WaveAudioCode::NotAnswering,
                QStringLiteral("The sound device stopped answering: the recording holds what came before."));
    return true;
}

void TWaveAudioIn::GiveUpUnansweredOpen()
{
    const std::lock_guard lock(m_section);
    // Nothing is done once a close has begun, when no device is held, or when no open is pending.
    if (!m_opening || m_closing || !m_device)
        return;
    EndRecording();
    Guarded([this] {
        Success(WaveAudioCode::NotAnswering, QStringLiteral("The sound device did not answer within %1 seconds.")
                                                 .arg(OpenAnswerMilliseconds / 1000));
    });
}

bool TWaveAudioIn::InternalPause()
{
    return SwitchPaused(true);
}

bool TWaveAudioIn::InternalResume()
{
    return SwitchPaused(false);
}

bool TWaveAudioIn::SwitchPaused(bool paused)
{
    if (m_paused == paused)
        return false;
    const std::lock_guard lock(m_section);
    // Without a device only the flag changes; DoWaveInDeviceOpen starts capture later unless
    // paused. A failed Stop or Start leaves m_paused as it was.
    if (m_device && !Success(paused ? m_device->Stop() : m_device->Start()))
        return false;
    m_paused = paused;
    if (paused)
        DoPause();
    else
        DoResume();
    return true;
}

bool TWaveAudioIn::AddWaveHeader(TWaveHeader& header)
{
    return Success(m_device->AddBuffer(&header.Buffer));
}

bool TWaveAudioIn::AddBuffer(char* data, qint64 size, bool owned)
{
    TWaveHeader* header = NewHeader(size, data);
    if (!header)
        return false;
    // The header takes the data only after NewHeader succeeded, so a failed NewHeader leaves the
    // memory with the caller.
    if (owned)
        header->Owned.reset(data);
    if (AddWaveHeader(*header))
        return true;
    ReleaseHeader(header);
    return false;
}

void TWaveAudioIn::DefineBuffers()
{
    // Tops the queue up to BufferCount. Any failure stops quietly, leaving fewer buffers queued.
    while (GetActiveBufferCount() < BufferCount() && m_device && !m_closing) {
        TWaveHeader* header = NewHeader(GetPreferredBufferSize());
        if (!header)
            return;
        if (!AddWaveHeader(*header)) {
            ReleaseHeader(header);
            return;
        }
    }
}

void TWaveAudioIn::DoWaveInDeviceOpen(int code)
{
    // Stopped, or given up, before the device answered: it is closing already.
    if (m_closing)
        return;
    QString reason;
    // Only a successful open consults the target; false or an exception becomes Failed, with the
    // exception's message as reason.
    if (code == 0 && !TargetReady(reason))
        code = WaveAudioCode::Failed;
    if (code != 0) {
        EndRecording();
        Success(code, reason);
        return;
    }
    DoDeviceOpen();
    // A failed Start marks the input paused, so a later Resume tries Start again.
    if (!m_paused && m_device && !m_closing && !Success(m_device->Start()))
        m_paused = true;
}

bool TWaveAudioIn::TargetReady(QString& reason)
{
    try {
        return FormatAccepted(m_waveFormat);
    } catch (...) {
        reason = ExceptionMessage(std::current_exception());
        return false;
    }
}

void TWaveAudioIn::DoWaveInDeviceData(WaveInBuffer* buffer)
{
    // Buffers that belong to no header are ignored.
    TWaveHeader* header = FindHeader(buffer);
    if (!header)
        return;
    if (buffer->recorded > 0) {
        // What the receivers raise is reported, each on its own: the data is kept and the
        // buffers go on either way.
        Guarded([&] { DoLevel(buffer->data, buffer->recorded); });
        Guarded([&] { DoFilter(buffer->data, buffer->recorded); });
        Guarded([&] {
            bool freeIt = true;
            WaveDataReady(buffer->data, buffer->recorded, freeIt);
            // Clearing freeIt hands the memory to the receiver; Owned then holds nothing, so the
            // header gets new memory below.
            if (!freeIt)
                (void)header->Owned.release();
        });
    }
    // While closing, or with more buffers than BufferCount, the header is released instead, which
    // shrinks the queue.
    if (!m_closing && GetActiveBufferCount() <= BufferCount()) {
        header->Buffer.recorded = 0;
        // A header still owning a buffer of the preferred size is queued as it is. Otherwise, for
        // example after a receiver kept the memory, it is reallocated; a failed reallocation or
        // queue releases it.
        const bool fresh = header->Owned && header->Buffer.length == GetPreferredBufferSize();
        if (!(fresh || ReallocateBuffer(*header, GetPreferredBufferSize())) || !AddWaveHeader(*header))
            ReleaseHeader(header);
    } else {
        ReleaseHeader(header);
    }
    if (m_closing && m_headers.empty())
        CloseDevice();
}

void TWaveAudioIn::DoWaveInDeviceFailed(int code)
{
    // A recording already ending (stopped, or its file full) has its own reason.
    if (m_closing)
        return;
    EndRecording();
    Success(code);
}

void TWaveAudioIn::DoWaveInDeviceStalled()
{
    // InternalClose reads this to report a stop that came while the device gave no audio.
    m_stalled = true;
    if (OnStalled)
        Guarded([this] { OnStalled(this); });
}

void TWaveAudioIn::DoWaveInDeviceRecovered(qint64 milliseconds)
{
    m_stalled = false;
    if (OnRecovered)
        Guarded([&] { OnRecovered(this, milliseconds); });
}

void TWaveAudioIn::DoWaveInDeviceClose()
{
    // Clears the per-recording state so the next open starts fresh.
    m_device.reset();
    m_paused = false;
    m_stalled = false;
    m_opening = false;
    DoDeviceClose();
}

void TWaveAudioIn::CloseDevice()
{
    // A close that succeeds keeps the error that may have ended the recording.
    if (const int code = m_device ? m_device->Close() : 0; code != 0)
        Success(code);
}

void TWaveAudioIn::EndRecording()
{
    if (m_closing || !m_device)
        return;
    // m_closing makes returning buffers be released rather than queued, and the last one closes
    // the device; with none queued it closes at once.
    m_closing = true;
    m_device->Reset();
    if (m_headers.empty())
        CloseDevice();
}

void TWaveAudioIn::WriteRecording(TWaveStreamAdapter& adapter, const char* data, qint64 size)
{
    // After a stop, later buffers are ignored until the next open.
    if (m_stopped)
        return;
    // The qMax keeps an nBlockAlign of 0 from dividing by zero.
    const qint64 align = qMax<qint64>(1, m_waveFormat.nBlockAlign);
    const qint64 room = MaxWaveDataSize - adapter.DataWritten();
    const bool full = size > room;
    // Only whole blocks fit: with align 4, room 10 and size 16, wanted is 8. With room 2, wanted
    // is 0 and nothing is written, but the size reason still applies.
    const qint64 wanted = full ? room - room % align : size;
    const qint64 written = wanted > 0 ? adapter.Write(data, wanted) : 0;
    QString reason;
    // A short write reports the stream's error, even when the size limit was also reached.
    if (written < wanted)
        reason = QStringLiteral("The recording stopped: the file cannot be written. %1").arg(adapter.WriteError());
    else if (full)
        reason = QStringLiteral("The recording stopped at the largest size a WAV file can hold.");
    else
        return;
    m_stopped = true;
    EndRecording();
    Success(WaveAudioCode::Failed, reason);
}
