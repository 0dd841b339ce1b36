#include "player/VolumeControl.h"

namespace {

// Until the capture library's mixer is wired in: no mixer, so the volume bar stays put.
class NoMixerVolume : public IVolumeControl {
public:
    qint64 GetVolume() override { return -1; }
    void SetVolume(quint32) override {}
};

std::unique_ptr<IVolumeControl>& Installed()
{
    static std::unique_ptr<IVolumeControl> control = std::make_unique<NoMixerVolume>();
    return control;
}

} // namespace

IVolumeControl& VolumeControl()
{
    return *Installed();
}

std::unique_ptr<IVolumeControl> InstallVolumeControl(std::unique_ptr<IVolumeControl> control)
{
    std::swap(Installed(), control);
    return control;
}
