#include "platform/wave/AlsaWaveIn.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned LatencyMicroseconds = 500000;
// The reader's longest wait for the device: a device that fails without a word is found then.
constexpr int PollMilliseconds = 100;
constexpr int IdleMilliseconds = 10;
// A caller waiting for the reader looks this often whether it is stuck.
constexpr int CheckMilliseconds = 50;
// A reader inside one ALSA call for this long is taken as stuck in a device that is gone.
constexpr qint64 StuckMilliseconds = 1000;
// A capture without audio for this long has a device that no longer answers (a sound server that
// hangs).
constexpr qint64 SilentMilliseconds = 3000;
// The reader reads a period at a time, at most this much: some plug-ins (the file one) refuse
// a read longer than the device's buffer.
constexpr snd_pcm_uframes_t LargestReadFrames = 4096;

snd_pcm_uframes_t ReadFrames(snd_pcm_t* pcm)
{
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || period == 0)
        return LargestReadFrames;
    return std::min(period, LargestReadFrames);
}

struct CaptureDevice {
    QString pcmName;
    QString name;
};

using CtlHandle = std::unique_ptr<snd_ctl_t, int (*)(snd_ctl_t*)>;

void AddCardDevices(int card, std::vector<CaptureDevice>& devices)
{
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, QStringLiteral("hw:%1").arg(card).toLatin1().constData(), 0) < 0)
        return;
    const CtlHandle owned(ctl, snd_ctl_close);
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_alloca(&info);
    int device = -1;
    while (snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0) {
        snd_pcm_info_set_device(info, static_cast<unsigned>(device));
        snd_pcm_info_set_subdevice(info, 0);
        snd_pcm_info_set_stream(info, SND_PCM_STREAM_CAPTURE);
        if (snd_ctl_pcm_info(ctl, info) < 0)
            continue;
        devices.push_back({QStringLiteral("plughw:%1,%2").arg(card).arg(device),
                           QString::fromLocal8Bit(snd_pcm_info_get_name(info))});
    }
}

std::vector<CaptureDevice> CaptureDevices()
{
    std::vector<CaptureDevice> devices;
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0)
        AddCardDevices(card, devices);
    return devices;
}

// The PCM name of a device id; empty when there is no such device.
QString PcmName(int id)
{
    if (id == DefaultWaveInDevice)
        return QStringLiteral("default");
    const std::vector<CaptureDevice> devices = CaptureDevices();
    return id >= 0 && id < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(id)].pcmName : QString();
}

using PcmHandle = std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)>;

int OpenPcm(const QString& name, const WaveInFormat& format, PcmHandle& pcm)
{
    snd_pcm_t* handle = nullptr;
    int code = snd_pcm_open(&handle, name.toLocal8Bit().constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (code < 0)
        return code;
    pcm = PcmHandle(handle, snd_pcm_close);
    if (format.bits != 8 && format.bits != 16)
        return -EINVAL;
    code = snd_pcm_set_params(handle, format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                              SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(format.channels),
                              static_cast<unsigned>(format.sampleRate), 1, LatencyMicroseconds);
    return code < 0 ? code : 0;
}

// Starts capturing unless running already (a resume after a suspend leaves it running).
int StartPcm(snd_pcm_t* pcm)
{
    const snd_pcm_state_t state = snd_pcm_state(pcm);
    if (state == SND_PCM_STATE_RUNNING)
        return 0;
    const int prepared = state == SND_PCM_STATE_PREPARED ? 0 : snd_pcm_prepare(pcm);
    return prepared < 0 ? prepared : snd_pcm_start(pcm);
}

// An eventfd that wakes the reader out of its poll.
class WakeDescriptor {
public:
    WakeDescriptor() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakeDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    WakeDescriptor(const WakeDescriptor&) = delete;
    WakeDescriptor& operator=(const WakeDescriptor&) = delete;

    int Fd() const { return m_fd; }
    void Signal() const { (void)eventfd_write(m_fd, 1); }
    // Waits until signalled (milliseconds at most, -1 for no limit), then clears.
    void Wait(int milliseconds) const
    {
        pollfd wake{m_fd, POLLIN, 0};
        poll(&wake, 1, milliseconds);
        eventfd_t count = 0;
        (void)eventfd_read(m_fd, &count);
    }

private:
    int m_fd;
};

qint64 NowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A device's state, shared with its reader thread. Only the reader calls into the PCM, never
// with the lock held and never blocking once it is open, so a caller waits for it only while it
// gets on with its work: a reader that stays inside one ALSA call (a sound server's plug-in that
// no longer answers) is left there, and keeps this state alive until it comes out.
class Capture {
public:
    Capture(QString pcmName, const WaveInFormat& format, WaveInNotify notify)
        : m_pcmName(std::move(pcmName)), m_format(format), m_frameBytes(format.channels * format.bits / 8),
          m_notify(std::move(notify))
    {
    }

    // The reader thread: opens the PCM, answers the open, then captures until closed.
    void Run()
    {
        const int opened = InAlsa([this] { return OpenPcm(m_pcmName, m_format, m_pcm); });
        if (opened == 0) {
            m_readFrames = InAlsa([this] { return ReadFrames(m_pcm.get()); });
            m_scratch.resize(static_cast<size_t>(m_readFrames * m_frameBytes));
        }
        std::unique_lock lock(m_lock);
        m_failure = opened;
        Notify(WaveInMessage::Open, nullptr, opened);
        while (!m_closed) {
            if (!m_wanted && m_capturing)
                EndCapture(lock);
            else if (m_wanted && !m_capturing && m_failure == 0)
                BeginCapture(lock);
            else if (m_capturing && !m_queue.empty())
                ReadAvailable(lock);
            else
                Rest(lock, -1);
        }
        lock.unlock();
        InAlsa([this] {
            m_pcm.reset();
            return 0;
        });
        lock.lock();
        m_ended = true;
        m_changed.notify_all();
    }

    int AddBuffer(WaveInBuffer* buffer)
    {
        const std::lock_guard lock(m_lock);
        // While no buffer waited, nobody asked the device for audio: that was no silence.
        if (m_queue.empty() && !m_stalled)
            m_lastHeard = NowMilliseconds();
        buffer->recorded = 0;
        m_queue.push_back(buffer);
        m_wake.Signal();
        return 0;
    }

    int Start()
    {
        const std::lock_guard lock(m_lock);
        if (m_failure != 0)
            return m_failure;
        m_wanted = true;
        m_wake.Signal();
        return 0;
    }

    void Stop()
    {
        std::unique_lock lock(m_lock);
        StopCapture(lock);
    }

    void Reset()
    {
        std::unique_lock lock(m_lock);
        StopCapture(lock);
        m_position = 0;
        while (!m_queue.empty())
            HandBackFront();
    }

    bool HasQueued()
    {
        const std::lock_guard lock(m_lock);
        return !m_queue.empty();
    }

    // No notification follows; true when the reader has ended, false when it is stuck in ALSA.
    bool Close()
    {
        std::unique_lock lock(m_lock);
        m_closed = true;
        m_wake.Signal();
        return WaitForReader(lock, [this] { return m_ended; });
    }

    qint64 Position()
    {
        const std::lock_guard lock(m_lock);
        return m_position;
    }

private:
    template <typename Call>
    std::invoke_result_t<Call> InAlsa(Call call)
    {
        m_inAlsaSince = NowMilliseconds();
        const auto result = call();
        m_inAlsaSince = 0;
        return result;
    }

    // Waits until done holds, the reader has stayed too long inside one ALSA call, or the device
    // has stopped answering and so has nothing more to give; done's last answer.
    template <typename Done>
    bool WaitForReader(std::unique_lock<std::mutex>& lock, Done done)
    {
        while (!done()) {
            const qint64 since = m_inAlsaSince;
            if (m_stalled || (since != 0 && NowMilliseconds() - since > StuckMilliseconds))
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(CheckMilliseconds));
        }
        return true;
    }

    // What the device captured and the reader did not yet read goes into the queued buffers
    // first.
    void StopCapture(std::unique_lock<std::mutex>& lock)
    {
        m_wanted = false;
        m_wake.Signal();
        WaitForReader(lock, [this] { return !m_capturing; });
    }

    void BeginCapture(std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        const int code = InAlsa([this] { return StartPcm(m_pcm.get()); });
        lock.lock();
        if (code < 0) {
            Fail(code);
        } else {
            m_capturing = true;
            // A device still silent from before keeps its silence's start.
            if (!m_stalled)
                m_lastHeard = NowMilliseconds();
        }
        m_changed.notify_all();
    }

    // Reads what has been captured; with nothing there, waits for it.
    void ReadAvailable(std::unique_lock<std::mutex>& lock)
    {
        const snd_pcm_sframes_t got = ReadFront(lock, m_readFrames);
        if (got > 0) {
            Heard();
        } else if (got == -EAGAIN || got == 0) {
            WaitForData(lock);
            WatchSilence();
        } else {
            Recover(lock, got);
        }
    }

    // Audio came: a device that was silent answers again, and says after how long.
    void Heard()
    {
        const qint64 now = NowMilliseconds();
        if (m_stalled) {
            m_stalled = false;
            Notify(WaveInMessage::Recovered, nullptr, static_cast<int>(now - m_lastHeard));
        }
        m_lastHeard = now;
    }

    void WatchSilence()
    {
        if (m_wanted && !m_stalled && NowMilliseconds() - m_lastHeard >= SilentMilliseconds) {
            m_stalled = true;
            Notify(WaveInMessage::Stalled, nullptr, 0);
        }
    }

    // Reads up to frames into the first queued buffer, handing it back once full; the frames
    // read, or ALSA's error.
    snd_pcm_sframes_t ReadFront(std::unique_lock<std::mutex>& lock, snd_pcm_uframes_t frames)
    {
        WaveInBuffer* buffer = m_queue.front();
        const auto room = static_cast<snd_pcm_uframes_t>((buffer->length - buffer->recorded) / m_frameBytes);
        snd_pcm_sframes_t got = 0;
        if (room > 0) {
            lock.unlock();
            const snd_pcm_uframes_t wanted = std::min({frames, room, m_readFrames});
            got = InAlsa([&] { return snd_pcm_readi(m_pcm.get(), m_scratch.data(), wanted); });
            lock.lock();
            if (got < 0)
                return got;
            m_position += got * m_frameBytes;
            // A reset meanwhile took the buffer back: what was read has nowhere to go.
            if (m_queue.empty() || m_queue.front() != buffer)
                return got;
            std::memcpy(buffer->data + buffer->recorded, m_scratch.data(), static_cast<size_t>(got * m_frameBytes));
            buffer->recorded += got * m_frameBytes;
        }
        if (buffer->length - buffer->recorded < m_frameBytes)
            HandBackFront();
        return got;
    }

    void HandBackFront()
    {
        WaveInBuffer* buffer = m_queue.front();
        m_queue.pop_front();
        Notify(WaveInMessage::Data, buffer, 0);
    }

    // Under the lock, so that none follows the close.
    void Notify(WaveInMessage message, WaveInBuffer* buffer, int code)
    {
        if (!m_closed)
            m_notify(message, buffer, code);
    }

    // Polls the PCM and the wake descriptor. The sound server's plug-in may keep its descriptor
    // ready with nothing to read: the reader then rests a little before it looks again.
    void WaitForData(std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        std::vector<pollfd> fds(1);
        fds[0] = {m_wake.Fd(), POLLIN, 0};
        const int count = InAlsa([this] { return snd_pcm_poll_descriptors_count(m_pcm.get()); });
        if (count > 0) {
            fds.resize(static_cast<size_t>(count) + 1);
            InAlsa([&] { return snd_pcm_poll_descriptors(m_pcm.get(), &fds[1], static_cast<unsigned>(count)); });
        }
        const bool ready = poll(fds.data(), fds.size(), PollMilliseconds) > 0;
        const bool woken = fds[0].revents != 0;
        unsigned short events = 0;
        if (ready && !woken && count > 0)
            InAlsa([&] {
                return snd_pcm_poll_descriptors_revents(m_pcm.get(), &fds[1], static_cast<unsigned>(count), &events);
            });
        m_wake.Wait(ready && !woken && events == 0 ? IdleMilliseconds : 0);
        lock.lock();
    }

    void Rest(std::unique_lock<std::mutex>& lock, int milliseconds)
    {
        lock.unlock();
        m_wake.Wait(milliseconds);
        lock.lock();
    }

    // An overrun or a suspend is mended and capture goes on; anything else ends it.
    void Recover(std::unique_lock<std::mutex>& lock, snd_pcm_sframes_t error)
    {
        lock.unlock();
        const int code = InAlsa([&] {
            const int recovered = snd_pcm_recover(m_pcm.get(), static_cast<int>(error), 1);
            return recovered < 0 ? recovered : StartPcm(m_pcm.get());
        });
        lock.lock();
        if (code < 0)
            Fail(code);
    }

    void Fail(int code)
    {
        m_failure = code;
        m_capturing = false;
        Notify(WaveInMessage::Failed, nullptr, code);
        m_changed.notify_all();
    }

    // Reads what the device has captured (up to its whole ring) into the queued buffers, then
    // stops; only what finds no room is dropped.
    void EndCapture(std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        snd_pcm_sframes_t left = InAlsa([this] { return snd_pcm_avail(m_pcm.get()); });
        lock.lock();
        while (left > 0 && !m_queue.empty()) {
            const snd_pcm_sframes_t got = ReadFront(lock, static_cast<snd_pcm_uframes_t>(left));
            if (got <= 0)
                break;
            left -= got;
        }
        lock.unlock();
        InAlsa([this] { return snd_pcm_drop(m_pcm.get()); });
        lock.lock();
        m_capturing = false;
        m_changed.notify_all();
    }

    const QString m_pcmName;
    const WaveInFormat m_format;
    const int m_frameBytes;
    const WaveInNotify m_notify;
    // The reader's: the PCM, the frames it reads at a time, and what it reads before that goes
    // into a buffer.
    PcmHandle m_pcm{nullptr, snd_pcm_close};
    snd_pcm_uframes_t m_readFrames = 0;
    std::vector<char> m_scratch;
    const WakeDescriptor m_wake;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<WaveInBuffer*> m_queue;
    bool m_wanted = false;    // capture asked for
    bool m_capturing = false; // the PCM runs
    bool m_closed = false;
    bool m_ended = false;     // the reader is done with the PCM
    int m_failure = 0;
    qint64 m_position = 0;
    qint64 m_lastHeard = 0; // when audio last came
    bool m_stalled = false; // no audio for SilentMilliseconds while capturing
    std::atomic<qint64> m_inAlsaSince = 0; // 0 while the reader is outside ALSA
};

class AlsaWaveIn : public IWaveIn {
public:
    AlsaWaveIn(const QString& pcmName, const WaveInFormat& format, WaveInNotify notify)
        : m_capture(std::make_shared<Capture>(pcmName, format, notify)), m_notify(std::move(notify)),
          m_reader([capture = m_capture] { capture->Run(); })
    {
    }

    ~AlsaWaveIn() override { EndReader(); }
    AlsaWaveIn(const AlsaWaveIn&) = delete;
    AlsaWaveIn& operator=(const AlsaWaveIn&) = delete;

    int AddBuffer(WaveInBuffer* buffer) override { return m_capture->AddBuffer(buffer); }
    int Start() override { return m_capture->Start(); }

    int Stop() override
    {
        m_capture->Stop();
        return 0;
    }

    int Reset() override
    {
        m_capture->Reset();
        return 0;
    }

    int Close() override
    {
        if (m_capture->HasQueued())
            return WaveInStillQueued;
        EndReader();
        m_notify(WaveInMessage::Close, nullptr, 0);
        return 0;
    }

    qint64 Position() override { return m_capture->Position(); }

private:
    void EndReader()
    {
        if (!m_reader.joinable())
            return;
        if (m_capture->Close())
            m_reader.join();
        else
            m_reader.detach();
    }

    const std::shared_ptr<Capture> m_capture;
    const WaveInNotify m_notify;
    std::thread m_reader;
};

} // namespace

SeamSlot<IWaveInSystem>& WaveInSystem()
{
    return SeamOf<IWaveInSystem, AlsaWaveInSystem>();
}

int AlsaWaveInSystem::DeviceCount()
{
    return static_cast<int>(CaptureDevices().size());
}

QString AlsaWaveInSystem::DeviceName(int id)
{
    if (id == DefaultWaveInDevice)
        return QStringLiteral("default");
    const std::vector<CaptureDevice> devices = CaptureDevices();
    return id >= 0 && id < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(id)].name : QString();
}

int AlsaWaveInSystem::Validate(int id)
{
    return PcmName(id).isEmpty() ? -ENODEV : 0;
}

int AlsaWaveInSystem::Query(int id, const WaveInFormat& format)
{
    const QString name = PcmName(id);
    if (name.isEmpty())
        return -ENODEV;
    PcmHandle pcm(nullptr, snd_pcm_close);
    return OpenPcm(name, format, pcm);
}

int AlsaWaveInSystem::Open(int id, const WaveInFormat& format, WaveInNotify notify, std::unique_ptr<IWaveIn>& device)
{
    const QString name = PcmName(id);
    if (name.isEmpty())
        return -ENODEV;
    device = std::make_unique<AlsaWaveIn>(name, format, std::move(notify));
    return 0;
}

QString AlsaWaveInSystem::ErrorText(int code)
{
    return code < 0 ? QString::fromLocal8Bit(snd_strerror(code)) : QString();
}
