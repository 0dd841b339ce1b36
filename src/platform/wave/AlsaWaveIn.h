#pragma once
// Capture on ALSA. Device -1 is the "default" PCM; 0..n-1 are the cards' capture devices in card
// order, opened through "plughw" so that every PCM format opens. A reader thread per device opens
// the PCM (a sound server's plug-in may wait half a minute there), fills the queued buffers with
// snd_pcm_readi and hands each full one back; it alone calls into the PCM, without blocking, and
// a failure that recovery cannot mend ends the capture with a failure notification.

#include "platform/wave/WaveIn.h"

class AlsaWaveInSystem : public IWaveInSystem {
public:
    int DeviceCount() override;
    QString DeviceName(int id) override;
    int Validate(int id) override;
    int Query(int id, const WaveInFormat& format) override;
    int Open(int id, const WaveInFormat& format, WaveInNotify notify, std::unique_ptr<IWaveIn>& device) override;
    QString ErrorText(int code) override;
};
