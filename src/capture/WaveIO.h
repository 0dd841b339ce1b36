#pragma once
// The base of the wave device components: device id, buffers and their headers, the callback
// that receives the device's notifications, the lock every notification runs under, the last
// error and the events. The device posts its notifications to the component's own queue, which
// a TWaveThread serves when Async (one step above normal priority), else queued calls on the
// component's thread. The component owns the thread and joins it.
//
// With Async, OnActivate, OnDeactivate, OnLevel, OnFilter and the data delivery run on the
// callback thread inside the lock: a handler there reaches the GUI thread by queued calls only
// (the GUI thread takes the same lock to open, close, pause and resume). Errors and exceptions
// raised on the callback thread are delivered on the component's thread: OnError when assigned,
// else the standard exception display; the callback goes on.

#include "capture/WaveUtils.h"
#include "platform/wave/WaveIn.h"
#include "vcl/core/Component.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using TWaveAudioEvent = TNotifyEvent;
using TWaveAudioLevelEvent = std::function<void(TObject* Sender, int Level)>;
using TWaveAudioFilterEvent = std::function<void(TObject* Sender, const char* Buffer, int BufferSize)>;

// Result codes of the library besides the device's own (negative) ones.
namespace WaveAudioCode {
inline constexpr int NoError = 0;
inline constexpr int Failed = 1;
inline constexpr int NoMemory = 7;
// The device does not answer (its sound server hangs).
inline constexpr int NotAnswering = 2;
} // namespace WaveAudioCode

// A buffer lent to the device; Owned holds it when the component allocated it.
struct TWaveHeader {
    WaveInBuffer Buffer;
    std::unique_ptr<char[]> Owned;
};

// A time as a device reports it.
enum class TMMTimeKind { Milliseconds, Samples, Bytes, Smpte, Other };
struct TMMTime {
    TMMTimeKind Kind = TMMTimeKind::Milliseconds;
    qint64 Value = 0; // milliseconds, samples or bytes
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};

class TWaveThread;

class TWaveAudioIO : public QObject, public TComponent {
    Q_OBJECT
public:
    ~TWaveAudioIO() override;

    bool Async() const { return m_async; }
    // Ignored while active.
    void SetAsync(bool async);
    int DeviceID() const { return m_deviceId; }
    // Raises EWaveAudioInvalidOperation while active; an id the device refuses goes through Success.
    void SetDeviceID(int id);
    int LastError() const { return m_lastError; }
    QString GetLastErrorText() const;
    quint16 BufferLength() const { return m_bufferLength; }
    void SetBufferLength(quint16 milliseconds);
    quint16 BufferCount() const { return m_bufferCount; }
    void SetBufferCount(quint16 count) { m_bufferCount = count; }
    bool Opening() const { return m_opening; }
    bool Closing() const { return m_closing; }

    bool Active() const { return m_callback; }
    virtual void SetActive(bool active);
    virtual bool GetPaused() const = 0;
    void SetPaused(bool paused);

    int GetActiveBufferCount() const { return static_cast<int>(m_headers.size()); }
    qint64 GetPreferredBufferSize() const { return CalcWaveBufferSize(m_waveFormat, m_bufferLength); }
    const TWaveFormatEx& WaveFormat() const { return m_waveFormat; }
    // True from the start of the callback thread until it ends its work.
    bool ThreadReady() const { return m_threadReady; }

    virtual int GetNumDevs() const = 0;
    virtual QString GetDeviceName() const = 0;
    virtual TWaveDeviceFormats GetDeviceFormats() const = 0;
    virtual qint64 GetPosition() const = 0;
    virtual QString GetErrorText(int code) const = 0;
    virtual bool Query(const TWaveFormatEx& format) = 0;
    bool QueryPCM(TPCMFormat format);

    void Lock() { m_section.lock(); }
    void Unlock() { m_section.unlock(); }

    static qint64 mmTimeToMS(const TMMTime& time, const TWaveFormatEx& format);

    TWaveAudioEvent OnActivate;
    TWaveAudioEvent OnDeactivate;
    TWaveAudioEvent OnPause;
    TWaveAudioEvent OnResume;
    TWaveAudioEvent OnError;
    TWaveAudioLevelEvent OnLevel;
    TWaveAudioFilterEvent OnFilter;

protected:
    explicit TWaveAudioIO(TComponent* owner);

    // Closes an active device and waits for its close; the most derived destructor calls it
    // while its own members still stand.
    void Shutdown() noexcept;

    // The device answered its open: code 0 when it opened, else why it cannot.
    virtual void DoWaveInDeviceOpen(int code)
    {
        if (code == 0)
            DoDeviceOpen();
    }
    virtual void DoWaveInDeviceClose() { DoDeviceClose(); }
    virtual void DoWaveInDeviceData(WaveInBuffer* buffer) { Q_UNUSED(buffer); }
    // The device stopped for good with code; its buffers stay queued.
    virtual void DoWaveInDeviceFailed(int code) { Q_UNUSED(code); }
    // No audio comes: the device does not answer. Then audio comes again after milliseconds.
    virtual void DoWaveInDeviceStalled() {}
    virtual void DoWaveInDeviceRecovered(qint64 milliseconds) { Q_UNUSED(milliseconds); }

    virtual int ValidateDeviceID(int id) const = 0;
    virtual bool InternalOpen() = 0;
    virtual bool InternalClose() = 0;
    virtual bool InternalPause() = 0;
    virtual bool InternalResume() = 0;
    virtual bool HandleAllocated() const = 0;
    virtual void DefineBuffers() = 0;

    void ResetBuffers();
    void DoDeviceOpen();
    void DoDeviceClose();
    virtual void DoActivate();
    virtual void DoDeactivate();
    virtual void DoPause();
    virtual void DoResume();
    virtual void DoError();
    virtual void DoLevel(const char* buffer, qint64 size);
    virtual void DoFilter(const char* buffer, qint64 size);

    // Stores code as LastError (and text as its message, when given); 0 gives true, any other
    // code calls DoError and gives false.
    bool Success(int code, const QString& text = QString());

    // A header for length bytes of data; with no data, a buffer of the component's own.
    // Null (after Success with code 7) when memory runs out.
    TWaveHeader* NewHeader(qint64 length, char* data = nullptr);
    // Gives the header a fresh buffer of length bytes of the component's own.
    bool ReallocateBuffer(TWaveHeader& header, qint64 length);
    void ReleaseHeader(TWaveHeader* header);
    TWaveHeader* FindHeader(const WaveInBuffer* buffer) const;

    // The device's notification sink: queues, never handles.
    WaveInNotify Notifier();
    void CreateCallback();
    void DestroyCallback();
    void WaitForStop();
    // Reports what a notification handler raised, on the component's thread.
    void ReportException(std::exception_ptr error);
    // Runs a handler; what it raises is reported and goes no further.
    void Guarded(const std::function<void()>& handler);
    bool OnCallbackThread() const;

    std::recursive_mutex m_section;
    std::vector<std::unique_ptr<TWaveHeader>> m_headers;
    TWaveFormatEx m_waveFormat;
    std::atomic<bool> m_opening = false;
    std::atomic<bool> m_closing = false;
    bool m_destroying = false;

private:
    friend class TWaveThread;
    struct Notification {
        WaveInMessage Message;
        WaveInBuffer* Buffer;
        int Code;
    };

    void PostWaveMessage(const Notification& notification);
    bool ProcessWaveMessage(const Notification& notification);
    // Serves the queue on the calling thread until done() holds or, with quit, the queue ends.
    void ServeQueue(const std::function<bool()>& done);
    void ServeWaiting();
    void WaitWhile(const std::function<bool()>& busy);
    void JoinThread();
    void DeliverError(int code, const QString& text);
    void SetLastError(int code, const QString& text);

    bool m_async = false;
    int m_deviceId = DefaultWaveInDevice;
    mutable std::mutex m_errorLock;
    std::atomic<int> m_lastError = 0;
    QString m_lastErrorText;
    quint16 m_bufferLength = 1000;
    quint16 m_bufferCount = 2;
    std::atomic<bool> m_callback = false;
    std::atomic<bool> m_threadReady = false;

    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<Notification> m_queue;
    bool m_quitThread = false;
    std::unique_ptr<TWaveThread> m_thread;
};

// The callback thread: serves its component's notification queue until told to quit.
class TWaveThread : public QThread {
    Q_OBJECT
public:
    explicit TWaveThread(TWaveAudioIO& component) : m_component(component) {}

protected:
    void run() override;

private:
    TWaveAudioIO& m_component;
};
