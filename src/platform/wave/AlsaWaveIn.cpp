#include "platform/wave/AlsaWaveIn.h"

#include <alsa/asoundlib.h>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned LatencyMicroseconds = 500000;
constexpr int WaitMilliseconds = 100;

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

int OpenPcm(int id, const WaveInFormat& format, PcmHandle& pcm)
{
    const QString name = PcmName(id);
    if (name.isEmpty())
        return -ENODEV;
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

class AlsaWaveIn : public IWaveIn {
public:
    AlsaWaveIn(PcmHandle pcm, const WaveInFormat& format, WaveInNotify notify)
        : m_pcm(std::move(pcm)), m_frameBytes(format.channels * format.bits / 8), m_notify(std::move(notify)),
          m_reader([this] { Read(); })
    {
    }

    ~AlsaWaveIn() override { EndReader(); }
    AlsaWaveIn(const AlsaWaveIn&) = delete;
    AlsaWaveIn& operator=(const AlsaWaveIn&) = delete;

    int AddBuffer(WaveInBuffer* buffer) override
    {
        buffer->recorded = 0;
        {
            const std::lock_guard lock(m_lock);
            m_queue.push_back(buffer);
        }
        m_changed.notify_all();
        return 0;
    }

    int Start() override
    {
        const std::lock_guard lock(m_lock);
        if (m_running)
            return 0;
        snd_pcm_t* pcm = m_pcm.get();
        int code = snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED ? 0 : snd_pcm_prepare(pcm);
        if (code >= 0)
            code = snd_pcm_start(pcm);
        if (code < 0)
            return code;
        m_running = true;
        m_changed.notify_all();
        return 0;
    }

    int Stop() override
    {
        std::unique_lock lock(m_lock);
        EndCapture(lock);
        return 0;
    }

    int Reset() override
    {
        std::deque<WaveInBuffer*> returned;
        {
            std::unique_lock lock(m_lock);
            EndCapture(lock);
            m_position = 0;
            returned.swap(m_queue);
        }
        for (WaveInBuffer* buffer : returned)
            m_notify(WaveInMessage::Data, buffer);
        return 0;
    }

    int Close() override
    {
        {
            const std::lock_guard lock(m_lock);
            if (!m_queue.empty())
                return WaveInStillQueued;
        }
        EndReader();
        m_pcm.reset();
        m_notify(WaveInMessage::Close, nullptr);
        return 0;
    }

    qint64 Position() override
    {
        const std::lock_guard lock(m_lock);
        return m_position;
    }

private:
    void EndReader()
    {
        {
            const std::lock_guard lock(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        if (m_reader.joinable())
            m_reader.join();
    }

    // The reader thread: fills the first queued buffer while running.
    void Read()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [this] { return m_quit || (m_running && !m_queue.empty()); });
            if (m_quit)
                return;
            lock.unlock();
            snd_pcm_wait(m_pcm.get(), WaitMilliseconds);
            lock.lock();
            if (m_running && !m_queue.empty())
                ReadInto(lock);
        }
    }

    void ReadInto(std::unique_lock<std::mutex>& lock)
    {
        const snd_pcm_sframes_t got = ReadFront(lock, std::numeric_limits<snd_pcm_uframes_t>::max());
        if (got < 0 && got != -EAGAIN
            && (snd_pcm_recover(m_pcm.get(), static_cast<int>(got), 1) < 0 || snd_pcm_start(m_pcm.get()) < 0))
            m_running = false;
    }

    // Reads up to frames into the first queued buffer and hands it back once full; the frames
    // read, or ALSA's error.
    snd_pcm_sframes_t ReadFront(std::unique_lock<std::mutex>& lock, snd_pcm_uframes_t frames)
    {
        WaveInBuffer* buffer = m_queue.front();
        const auto room = static_cast<snd_pcm_uframes_t>((buffer->length - buffer->recorded) / m_frameBytes);
        snd_pcm_sframes_t got = 0;
        if (room > 0) {
            got = snd_pcm_readi(m_pcm.get(), buffer->data + buffer->recorded, std::min(frames, room));
            if (got < 0)
                return got;
            buffer->recorded += got * m_frameBytes;
            m_position += got * m_frameBytes;
        }
        if (buffer->length - buffer->recorded < m_frameBytes) {
            m_queue.pop_front();
            lock.unlock();
            m_notify(WaveInMessage::Data, buffer);
            lock.lock();
        }
        return got;
    }

    // Stops capturing. What the device has captured and the reader not yet read (up to its
    // whole ring) goes into the queued buffers first; only what finds no room is dropped.
    void EndCapture(std::unique_lock<std::mutex>& lock)
    {
        if (!m_running)
            return;
        snd_pcm_sframes_t left = snd_pcm_avail(m_pcm.get());
        while (left > 0 && m_running && !m_queue.empty()) {
            const snd_pcm_sframes_t got = ReadFront(lock, static_cast<snd_pcm_uframes_t>(left));
            if (got < 0)
                break;
            left -= got;
        }
        snd_pcm_drop(m_pcm.get());
        m_running = false;
    }

    PcmHandle m_pcm;
    const int m_frameBytes;
    const WaveInNotify m_notify;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<WaveInBuffer*> m_queue;
    bool m_running = false;
    bool m_quit = false;
    qint64 m_position = 0;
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
    PcmHandle pcm(nullptr, snd_pcm_close);
    return OpenPcm(id, format, pcm);
}

int AlsaWaveInSystem::Open(int id, const WaveInFormat& format, WaveInNotify notify, std::unique_ptr<IWaveIn>& device)
{
    PcmHandle pcm(nullptr, snd_pcm_close);
    const int code = OpenPcm(id, format, pcm);
    if (code < 0)
        return code;
    auto opened = std::make_unique<AlsaWaveIn>(std::move(pcm), format, notify);
    device = std::move(opened);
    notify(WaveInMessage::Open, nullptr);
    return 0;
}

QString AlsaWaveInSystem::ErrorText(int code)
{
    return code < 0 ? QString::fromLocal8Bit(snd_strerror(code)) : QString();
}
