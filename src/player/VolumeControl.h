#pragma once
// The playback volume the main window reads and sets, whatever back end plays: the sound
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

IVolumeControl& VolumeControl();
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<IVolumeControl> InstallVolumeControl(std::unique_ptr<IVolumeControl> control);
