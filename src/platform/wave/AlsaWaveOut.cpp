/*
 * Plays 16-bit interleaved PCM through ALSA's "default" PCM. Open applies the format with a
 * quarter-second latency, then reads back the buffer size ALSA chose and whether the device can
 * pause. Write loops on snd_pcm_writei, recovering from underruns and suspends. Where the device
 * cannot pause, Remember keeps the last buffer's worth of written samples; Pause copies the
 * still-queued tail of that history into m_held and drops the stream, and Resume writes m_held
 * again. Drop and Drain both leave the stream prepared for writes and clear the history.
 */
#include "platform/wave/AlsaWaveOut.h"

#include <algorithm>

namespace {

// The latency asked of snd_pcm_set_params: 250000 µs is a quarter second. ALSA derives the buffer
// size from it, and that size bounds what Remember keeps.
constexpr unsigned LatencyMicroseconds = 250000;

// The code is narrowed to int because snd_pcm_writei reports errors as a negative
// snd_pcm_sframes_t.
WaveResult Failed(long code)
{
    return {false, QString::fromLocal8Bit(snd_strerror(static_cast<int>(code)))};
}

} // namespace

// A function-local static, built with an AlsaWaveSystem on the first call and shared by every
// later one.
SeamSlot<IWaveSystem>& WaveSystem()
{
    static SeamSlot<IWaveSystem> slot(std::make_unique<AlsaWaveSystem>());
    return slot;
}

std::unique_ptr<IWaveOut> AlsaWaveSystem::OpenOutput(const WaveFormat& format, QString& error)
{
    return AlsaWaveOut::Open(format, error);
}

std::unique_ptr<AlsaWaveOut> AlsaWaveOut::Open(const WaveFormat& format, QString& error)
{
    snd_pcm_t* pcm = nullptr;
    int code = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (code < 0) {
        error = Failed(code).error;
        return nullptr;
    }
    // Closes the PCM on each early return below; it is released only when the new object takes the
    // handle over.
    std::unique_ptr<snd_pcm_t, int (*)(snd_pcm_t*)> owned(pcm, snd_pcm_close);
    // The 1 lets ALSA resample, so a rate the device lacks still opens; SND_PCM_FORMAT_S16 is
    // native byte order, as Write's callers supply.
    code = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                              static_cast<unsigned>(format.channels),
                              static_cast<unsigned>(format.sampleRate), 1, LatencyMicroseconds);
    snd_pcm_hw_params_t* params = nullptr;
    // The parameters live on this function's stack and are only read here, before Open returns.
    snd_pcm_hw_params_alloca(&params);
    // Each step runs only if the earlier ones succeeded, so the single check below reports the
    // first failure of the three.
    if (code >= 0)
        code = snd_pcm_hw_params_current(pcm, params);
    snd_pcm_uframes_t bufferFrames = 0;
    if (code >= 0)
        code = snd_pcm_hw_params_get_buffer_size(params, &bufferFrames);
    if (code < 0) {
        error = Failed(code).error;
        return nullptr;
    }
    // This decides whether Remember keeps a history and how Pause and Resume work.
    const bool canPause = snd_pcm_hw_params_can_pause(params) != 0;
    return std::unique_ptr<AlsaWaveOut>(
        new AlsaWaveOut(owned.release(), format, canPause, static_cast<int>(bufferFrames)));
}

AlsaWaveOut::AlsaWaveOut(snd_pcm_t* pcm, const WaveFormat& format, bool canPause, int bufferFrames)
    : m_pcm(pcm), m_format(format), m_canPause(canPause), m_bufferFrames(bufferFrames)
{
}

AlsaWaveOut::~AlsaWaveOut()
{
    // Discards whatever is still queued, so destroying the stream does not wait for it to be
    // heard.
    snd_pcm_drop(m_pcm);
    snd_pcm_close(m_pcm);
}

WaveResult AlsaWaveOut::Write(const qint16* samples, int frames)
{
    // snd_pcm_writei may take fewer frames than asked. For example, with 1000 frames left it takes
    // 600; samples advance by 600 × channels and 400 frames remain for the next pass.
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(m_pcm, samples, static_cast<snd_pcm_uframes_t>(frames));
        if (written < 0) {
            // An underrun or a suspend: recover and write the same frames again.
            const int recovered = snd_pcm_recover(m_pcm, static_cast<int>(written), 1);
            if (recovered < 0)
                return Failed(recovered);
            continue;
        }
        // Recorded before samples advances, so the history gets exactly the frames the device
        // accepted.
        Remember(samples, static_cast<int>(written));
        samples += written * m_format.channels;
        frames -= static_cast<int>(written);
    }
    return {true, {}};
}

// Keeps only the newest m_bufferFrames frames. For example, with 11025 frames in stereo it keeps
// 22050 samples; after 30000 samples have been appended, the first 7950 are erased.
void AlsaWaveOut::Remember(const qint16* samples, int frames)
{
    if (m_canPause)
        return;
    const size_t keep = static_cast<size_t>(m_bufferFrames) * static_cast<size_t>(m_format.channels);
    m_recent.insert(m_recent.end(), samples, samples + static_cast<ptrdiff_t>(frames) * m_format.channels);
    if (m_recent.size() > keep)
        m_recent.erase(m_recent.begin(), m_recent.end() - static_cast<ptrdiff_t>(keep));
}

WaveResult AlsaWaveOut::Pause()
{
    // A stream that has not started yet holds its queue by itself.
    if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PREPARED)
        return {true, {}};
    if (m_canPause) {
        const int code = snd_pcm_pause(m_pcm, 1);
        return code < 0 ? Failed(code) : WaveResult{true, {}};
    }
    // The frames still queued are the newest written, so they are the tail of m_recent. The min
    // guards a Delay larger than the remembered history; for example, 4000 frames of delay in
    // stereo holds the last 8000 samples.
    const size_t queued = std::min(m_recent.size(), static_cast<size_t>(Delay()) * static_cast<size_t>(m_format.channels));
    m_held.assign(m_recent.end() - static_cast<ptrdiff_t>(queued), m_recent.end());
    // Drop clears m_recent, but the queued tail has already been copied into m_held.
    Drop();
    return {true, {}};
}

WaveResult AlsaWaveOut::Resume()
{
    // Only a hardware pause leaves the PAUSED state. A pause made by dropping, or one skipped
    // because the stream had not started, lands below.
    if (snd_pcm_state(m_pcm) == SND_PCM_STATE_PAUSED) {
        const int code = snd_pcm_pause(m_pcm, 0);
        return code < 0 ? Failed(code) : WaveResult{true, {}};
    }
    // A moved-from vector has no guaranteed contents, so clear makes m_held empty. Write records
    // the held samples in m_recent again. With nothing held, Write is asked for zero frames and
    // reports success.
    const std::vector<qint16> held = std::move(m_held);
    m_held.clear();
    return Write(held.data(), static_cast<int>(held.size()) / m_format.channels);
}

void AlsaWaveOut::Drop()
{
    snd_pcm_drop(m_pcm);
    // Without prepare, a dropped stream refuses further writes. The history is cleared because
    // nothing in it is queued any more.
    snd_pcm_prepare(m_pcm);
    m_recent.clear();
}

WaveResult AlsaWaveOut::Drain()
{
    const int code = snd_pcm_drain(m_pcm);
    // A drained stream also needs preparing before the next write. The drain's own result is
    // reported only after that.
    snd_pcm_prepare(m_pcm);
    m_recent.clear();
    return code < 0 ? Failed(code) : WaveResult{true, {}};
}

int AlsaWaveOut::Delay()
{
    // An underrun: everything written was heard, whatever delay a plug-in still reports (the
    // pulse plug-in goes on reporting a few frames, or thousands). The update lets a plug-in's
    // stream tell.
    snd_pcm_avail_update(m_pcm);
    if (snd_pcm_state(m_pcm) == SND_PCM_STATE_XRUN)
        return 0;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(m_pcm, &delay) < 0)
        return 0;
    // A failed query gives 0, and a negative delay is clamped to 0.
    return static_cast<int>(std::max<snd_pcm_sframes_t>(delay, 0));
}
