#pragma once
// The playback volume of a back end without a volume of its own (a plug-in's): the sound
// card's mixer, both channels in one number (left in the low 16 bits, right in the high).
// Tests install a fake. GUI thread only.

#include <QtGlobal>
#include <memory>

class IVolumeControl {
public:
    virtual ~IVolumeControl() = default;
    // Both channels, 0..65535 each; -1 without a mixer.
    virtual qint64 GetVolume() = 0;
    virtual void SetVolume(quint32 channels) = 0;
};

class TAudioMixer;
class TAudioMixerLine;

// The sound card's mixer: the first card's "Playback" destination, its "PCM" line, else its
// master ("Master"). The mixer's volume is one percentage for both channels. -1 without a
// card or without such a line.
class TMixerVolume : public IVolumeControl {
public:
    TMixerVolume();
    ~TMixerVolume() override;
    qint64 GetVolume() override;
    void SetVolume(quint32 channels) override;

private:
    TAudioMixerLine* Line();

    std::unique_ptr<TAudioMixer> m_mixer;
    TAudioMixerLine* m_line = nullptr;
};

IVolumeControl& VolumeControl();
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<IVolumeControl> InstallVolumeControl(std::unique_ptr<IVolumeControl> control);
