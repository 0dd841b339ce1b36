#pragma once
// The audio output on ALSA's "default" PCM. Where the device cannot pause, a pause drops the
// queued audio and Resume writes it again, so callers see one behaviour.

#include "platform/wave/WaveOut.h"

#include <alsa/asoundlib.h>
#include <vector>

class AlsaWaveOut : public IWaveOut {
public:
    // Opens "default" in format, or returns null with ALSA's text in error.
    static std::unique_ptr<AlsaWaveOut> Open(const WaveFormat& format, QString& error);

    ~AlsaWaveOut() override;
    AlsaWaveOut(const AlsaWaveOut&) = delete;
    AlsaWaveOut& operator=(const AlsaWaveOut&) = delete;

    WaveResult Write(const qint16* samples, int frames) override;
    WaveResult Pause() override;
    WaveResult Resume() override;
    void Drop() override;
    WaveResult Drain() override;
    int Delay() override;

private:
    AlsaWaveOut(snd_pcm_t* pcm, const WaveFormat& format, bool canPause, int bufferFrames);
    void Remember(const qint16* samples, int frames);

    snd_pcm_t* m_pcm;
    const WaveFormat m_format;
    const bool m_canPause;
    const int m_bufferFrames;
    // Without hardware pause: the last buffer's worth of samples written, and what a pause dropped.
    std::vector<qint16> m_recent;
    std::vector<qint16> m_held;
};

class AlsaWaveSystem : public IWaveSystem {
public:
    std::unique_ptr<IWaveOut> OpenOutput(const WaveFormat& format, QString& error) override;
};
