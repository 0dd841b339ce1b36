#include "cdengine/Mcicdplayer.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "cdengine/CdReader.h"
#include "platform/cdrom/CdDrive.h"
#include "platform/wave/WaveOut.h"
#include "vcl/core/MessageBoxes.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr int FramesPerSector = CdSectorBytes / 4;
constexpr int SampleRate = 44100;
// Sectors per read: short enough that a stop or a pause is taken up at once.
constexpr int SectorsPerRead = 6;
constexpr int MaxVolume = 65535;
// How often a thread that has nothing to write looks at the output and its commands.
constexpr auto IdleWait = std::chrono::milliseconds(20);

qint64 SectorsToMs(qint64 sectors)
{
    return sectors * 1000 / CdFramesPerSecond;
}

void ApplyVolume(quint8* buffer, int bytes, int volume)
{
    if (volume >= MaxVolume)
        return;
    auto* samples = reinterpret_cast<qint16*>(buffer);
    for (int i = 0; i < bytes / 2; ++i)
        samples[i] = static_cast<qint16>(samples[i] * volume / MaxVolume);
}

// Tells when the last frame written has been heard. Some outputs never report an empty queue
// after their last frame (the pulse plug-in's delay stays at a few frames, or thousands): a delay
// that has not fallen for longer than the audio it claims, and a grace, counts as heard too.
class EndOfAudio {
public:
    // The clock starts anew: before the first look, and after a pause.
    void Restart() { m_lowest = -1; }

    bool Heard(int queued)
    {
        const auto now = std::chrono::steady_clock::now();
        if (queued <= 0)
            return true;
        if (m_lowest < 0 || queued < m_lowest) {
            m_lowest = queued;
            m_fellAt = now;
            return false;
        }
        return now - m_fellAt > std::chrono::milliseconds(qint64(m_lowest) * 1000 / SampleRate) + StuckGrace;
    }

private:
    static constexpr auto StuckGrace = std::chrono::milliseconds(300);
    int m_lowest = -1;
    std::chrono::steady_clock::time_point m_fellAt;
};

} // namespace

// One play: reads sectors first..last from offset on and writes them to its output until the
// track has been heard, a stop, or a failure. Owns the output, which only this thread touches.
class TMciCdPlayer::PlayThread {
public:
    using Ended = std::function<void(int notifyCode, const QString& error)>;

    PlayThread(std::shared_ptr<CdDrive> drive, std::unique_ptr<IWaveOut> output, TrackSpan span, int offsetSectors,
               bool paused, int volume, Ended ended)
        : m_drive(std::move(drive)), m_output(std::move(output)), m_span(span), m_offset(offsetSectors),
          m_paused(paused), m_volume(volume), m_ended(std::move(ended)),
          m_heardFrames(qint64(offsetSectors) * FramesPerSector), m_thread([this] { Run(); })
    {
    }

    ~PlayThread()
    {
        RequestStop();
        m_thread.join();
    }

    void RequestStop()
    {
        {
            const std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
    }

    void SetPaused(bool paused)
    {
        {
            const std::lock_guard guard(m_lock);
            m_paused = paused;
        }
        m_changed.notify_all();
    }

    void SetVolume(int volume) { m_volume = volume; }
    bool Finished() const { return m_finished; }
    qint64 HeardFrames() const { return m_heardFrames; }

private:
    void Run()
    {
        const QString error = Play();
        m_output.reset();
        m_finished = true;
        const std::lock_guard guard(m_lock);
        if (!m_stop)
            m_ended(error.isEmpty() ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE, error);
    }

    // Empty at the track's end or at a stop; else why the play failed.
    QString Play()
    {
        std::vector<quint8> buffer(size_t(SectorsPerRead) * CdSectorBytes);
        int next = m_span.first + m_offset;
        qint64 written = m_heardFrames;
        bool outputPaused = false;
        EndOfAudio end;
        for (;;) {
            bool paused = false;
            {
                std::unique_lock lock(m_lock);
                if (m_stop)
                    return {};
                paused = m_paused;
            }
            if (paused != outputPaused) {
                const WaveResult result = paused ? m_output->Pause() : m_output->Resume();
                if (!result.ok)
                    return OutputFailed(result.error);
                outputPaused = paused;
            }
            if (paused || next > m_span.last) {
                const int queued = m_output->Delay();
                m_heardFrames = written - queued;
                if (paused) {
                    end.Restart();
                } else if (end.Heard(queued)) {
                    m_heardFrames = written; // the track's end, whatever the output still claims
                    return {};
                }
                std::unique_lock lock(m_lock);
                m_changed.wait_for(lock, IdleWait, [&] { return m_stop || m_paused != paused; });
                continue;
            }
            const int sectors = std::min(SectorsPerRead, m_span.last - next + 1);
            if (!m_drive->ReadAudio(next, sectors, buffer.data()))
                return ReadFailed();
            ApplyVolume(buffer.data(), sectors * CdSectorBytes, m_volume);
            const WaveResult result = m_output->Write(reinterpret_cast<const qint16*>(buffer.data()), sectors * FramesPerSector);
            if (!result.ok)
                return OutputFailed(result.error);
            next += sectors;
            written += qint64(sectors) * FramesPerSector;
            m_heardFrames = written - m_output->Delay();
        }
    }

    QString ReadFailed() const
    {
        if (!m_drive->MediaPresent())
            return QStringLiteral("There is no disc in the drive %1.").arg(m_drive->DevicePath());
        return QStringLiteral("The disc in the drive %1 cannot be read.").arg(m_drive->DevicePath());
    }

    static QString OutputFailed(const QString& reason)
    {
        return QStringLiteral("The audio output \"default\" failed: %1").arg(reason);
    }

    const std::shared_ptr<CdDrive> m_drive;
    std::unique_ptr<IWaveOut> m_output;
    const TrackSpan m_span;
    const int m_offset;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_paused;
    std::atomic<int> m_volume;
    const Ended m_ended;
    std::atomic<qint64> m_heardFrames;
    std::atomic<bool> m_finished{false};
    std::thread m_thread; // last: it starts with everything above in place
};

TMciCdPlayer::TMciCdPlayer(TMciNotifyEvent notifyWindow) : NotifyWindow(std::move(notifyWindow)) {}

TMciCdPlayer::~TMciCdPlayer()
{
    // Joined before the receiver goes, so no notification is on its way.
    m_play.reset();
    m_ending.clear();
}

quint32 TMciCdPlayer::Fail(quint32 code, const QString& text, bool quiet)
{
    m_lastError = text;
    if (!quiet)
        ShowMessageBox(text, Translate(QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore")), MessageBoxFlags::IconError);
    return code;
}

quint32 TMciCdPlayer::Open(bool quiet)
{
    if (IsOpen())
        return 0;
    if (DevicePath.isEmpty())
        return Fail(MCIERR_INVALID_DEVICE_NAME, QStringLiteral("No CD drive is selected."), quiet);
    static quint32 lastDeviceId = 0;
    DeviceId = ++lastDeviceId;
    return 0;
}

quint32 TMciCdPlayer::Close(bool)
{
    if (!IsOpen())
        return 0;
    Stop(true);
    m_spans.clear();
    DeviceId = 0;
    return 0;
}

bool TMciCdPlayer::IsPlaying(bool quiet) const
{
    Q_UNUSED(quiet); // nothing here can fail
    return m_play && !m_play->Finished() && !m_paused;
}

quint32 TMciCdPlayer::ReadTrackSpans(bool quiet)
{
    if (!m_spans.empty())
        return 0;
    TCdReader reader;
    if (!reader.Open(DevicePath)) {
        if (!CdDrive::ForPath(DevicePath)->MediaPresent())
            return Fail(MCIERR_DEVICE_NOT_READY, QStringLiteral("There is no disc in the drive %1.").arg(DevicePath), quiet);
        return Fail(MCIERR_HARDWARE, QStringLiteral("The disc in the drive %1 cannot be read.").arg(DevicePath), quiet);
    }
    for (int track = 1; track <= reader.TrackCount(); ++track) {
        const bool data = reader.TrackEntry(track - 1).Control & CdControlDataTrack;
        m_spans.push_back(data ? TrackSpan{} : TrackSpan{reader.TrackStart(track), reader.TrackEnd(track)});
    }
    return 0;
}

quint32 TMciCdPlayer::Play(int track, bool quiet)
{
    Stop(quiet);
    if (const quint32 code = Open(false))
        return code;
    m_quietPlay = quiet;
    // The disc may have been changed while the device stayed open: a seek keeps its play's
    // addresses, a play reads them anew.
    m_spans.clear();
    const quint32 code = StartPlay(track, 0, false, quiet);
    if (code != 0)
        return code;
    StartTime = QDateTime::currentDateTime();
    CurrentTrack = static_cast<quint8>(track);
    CurrentLength = GetTrackLength(track);
    return 0;
}

quint32 TMciCdPlayer::PlayFrom(int track, int milliseconds, bool quiet)
{
    if (!IsOpen())
        return MCIERR_NONAPPLICABLE_FUNCTION;
    const QDateTime now = QDateTime::currentDateTime();
    StartTime = now.addMSecs(-milliseconds);
    // A seek while paused stays paused, from the new place.
    if (m_paused)
        PauseTime = now;
    return StartPlay(track, milliseconds / 1000 * CdFramesPerSecond, m_paused, quiet);
}

quint32 TMciCdPlayer::StartPlay(int track, int offsetSectors, bool paused, bool quiet)
{
    EndPlayThread();
    quint32 code = ReadTrackSpans(quiet);
    if (code == 0 && (track < 1 || track > int(m_spans.size()) || m_spans[size_t(track - 1)].last < 0))
        code = Fail(MCIERR_OUTOFRANGE,
                    QStringLiteral("Track %1 is not an audio track of the disc in the drive %2.").arg(track).arg(DevicePath), quiet);
    if (code != 0) {
        Close(true);
        return code;
    }
    QString error;
    std::unique_ptr<IWaveOut> output = WaveSystem().Get().OpenOutput(WaveFormat{}, error);
    if (!output) {
        Close(true);
        return Fail(MCIERR_HARDWARE, QStringLiteral("The audio output \"default\" cannot be opened: %1").arg(error), quiet);
    }
    const TrackSpan span = m_spans[size_t(track - 1)];
    const quint64 play = ++m_playCount;
    auto ended = [this, play](int notifyCode, const QString& failure) {
        QMetaObject::invokeMethod(
            &m_receiver, [this, play, notifyCode, failure] { PlayEnded(play, notifyCode, failure); }, Qt::QueuedConnection);
    };
    m_play = std::make_unique<PlayThread>(CdDrive::ForPath(DevicePath), std::move(output), span,
                                          std::clamp(offsetSectors, 0, span.last - span.first + 1), paused, m_volume,
                                          std::move(ended));
    m_paused = paused;
    return 0;
}

void TMciCdPlayer::EndPlayThread()
{
    std::erase_if(m_ending, [](const std::unique_ptr<PlayThread>& thread) { return thread->Finished(); });
    if (!m_play)
        return;
    m_play->RequestStop();
    m_ending.push_back(std::move(m_play));
}

void TMciCdPlayer::PlayEnded(quint64 play, int notifyCode, const QString& error)
{
    // The end of an earlier play says nothing about this one.
    if (play != m_playCount || !m_play)
        return;
    EndPlayThread();
    m_paused = false;
    if (notifyCode == MCI_NOTIFY_FAILURE)
        Fail(MCIERR_HARDWARE, error, m_quietPlay);
    if (NotifyWindow)
        NotifyWindow(notifyCode);
}

quint32 TMciCdPlayer::Pause(bool pause, bool quiet)
{
    if (!IsOpen())
        return 0;
    // Only a play that goes on can pause, and only a paused one resume.
    if (!m_play || m_play->Finished() || m_paused == pause)
        return Fail(MCIERR_NONAPPLICABLE_FUNCTION,
                    pause ? QStringLiteral("Nothing is playing.") : QStringLiteral("Nothing is paused."), quiet);
    const QDateTime now = QDateTime::currentDateTime();
    if (pause)
        PauseTime = now;
    else
        StartTime = StartTime.addMSecs(PauseTime.msecsTo(now));
    m_paused = pause;
    m_play->SetPaused(pause);
    return 0;
}

quint32 TMciCdPlayer::Stop(bool)
{
    EndPlayThread();
    m_paused = false;
    return 0;
}

qint64 TMciCdPlayer::Elapsed() const
{
    return m_play ? m_play->HeardFrames() * 1000 / SampleRate : 0;
}

qint64 TMciCdPlayer::GetTrackLength(int track) const
{
    if (!IsOpen() || track < 1 || track > int(m_spans.size()))
        return 0;
    const TrackSpan& span = m_spans[size_t(track - 1)];
    return SectorsToMs(span.last - span.first + 1);
}

bool TMciCdPlayer::SeekPercent(int percent)
{
    // Only a play that goes on, or is paused, moves: a stopped player stays silent.
    if (!IsOpen() || !m_play || CurrentTrack == 0)
        return false;
    return PlayFrom(CurrentTrack, int(CurrentLength * percent / 100), true) == 0;
}

void TMciCdPlayer::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, MaxVolume);
    if (m_play)
        m_play->SetVolume(m_volume);
}
