#pragma once
// The audio output seam: one stream of 16-bit interleaved PCM to the system's default output.
// The real system is ALSA's "default" PCM (AlsaWaveSystem); tests install a scripted fake.
// A stream is used by one thread at a time (the thread that plays); its calls may block on a
// full buffer or a slow device, so the GUI thread never calls them.

#include "vcl/core/Seam.h"

#include <QString>
#include <QtGlobal>
#include <memory>

struct WaveFormat {
    int sampleRate = 44100;
    int channels = 2;
};

// Bytes of one frame (one 16-bit sample per channel).
constexpr int WaveFrameBytes(const WaveFormat& format)
{
    return format.channels * 2;
}

struct WaveResult {
    bool ok = false;
    QString error; // ALSA's text, when not ok
};

class IWaveOut {
public:
    virtual ~IWaveOut() = default;
    // Queues frames (interleaved, native byte order), blocking while the buffer is full. Not
    // while paused.
    virtual WaveResult Write(const qint16* samples, int frames) = 0;
    // Holds what is queued; Resume plays on from the same frame.
    virtual WaveResult Pause() = 0;
    virtual WaveResult Resume() = 0;
    // Discards what is queued, at once; the stream stays ready for writes.
    virtual void Drop() = 0;
    // Waits until everything queued has been heard; the stream stays ready for writes.
    virtual WaveResult Drain() = 0;
    // Frames written but not heard yet (0 when the device cannot tell, and after an underrun).
    // Some outputs never come down to 0 after their last frame.
    virtual int Delay() = 0;
};

class IWaveSystem {
public:
    virtual ~IWaveSystem() = default;
    // Opens the default output in format; null with the reason in error.
    virtual std::unique_ptr<IWaveOut> OpenOutput(const WaveFormat& format, QString& error) = 0;
};

SeamSlot<IWaveSystem>& WaveSystem();
