/*
 * Holds one volume control for the whole process, a mixer one by default, and converts between the
 * mixer's one percentage and two 16-bit channels packed into one number.
 */
#include "player/VolumeControl.h"

#include "capture/WaveMixer.h"
#include "vcl/core/StringList.h"

namespace {

std::unique_ptr<IVolumeControl>& Installed()
{
    // Built at first use; InstallVolumeControl can replace it.
    static std::unique_ptr<IVolumeControl> control = std::make_unique<TMixerVolume>();
    return control;
}

} // namespace

TMixerVolume::TMixerVolume() = default;
TMixerVolume::~TMixerVolume() = default;

TAudioMixerLine* TMixerVolume::Line()
{
    // m_mixer is set even when the search fails, so a failed search is not repeated and m_line
    // stays null.
    if (!m_mixer) {
        // Opened at the first use, not when the program starts.
        m_mixer = std::make_unique<TAudioMixer>(nullptr);
        if (m_mixer->MixerCount() == 0)
            return nullptr;
        TStringList destinations;
        m_mixer->FetchDestinationNames(destinations);
        const int playback = destinations.IndexOf(QStringLiteral("Playback"));
        if (playback < 0)
            return nullptr;
        m_mixer->SetDestinationID(playback);
        m_line = m_mixer->Master();
        // The last line named PCM wins; without one the master line stays.
        for (int i = 0; i < m_mixer->LineCount(); ++i)
            if (m_mixer->Lines(i)->Name() == QLatin1String("PCM"))
                m_line = m_mixer->Lines(i);
    }
    return m_line;
}

qint64 TMixerVolume::GetVolume()
{
    TAudioMixerLine* line = Line();
    const int percent = line ? line->Volume() : -1;
    if (percent < 0)
        return -1;
    // Example: 50 percent gives 32768 per channel, packed as 32768 << 16 | 32768.
    const qint64 channel = (percent * 65535 + 50) / 100;
    return (channel << 16) | channel;
}

void TMixerVolume::SetVolume(quint32 channels)
{
    if (TAudioMixerLine* line = Line())
        line->SetVolume(static_cast<int>(((channels >> 16) * 100 + 32767) / 65535));
}

IVolumeControl& VolumeControl()
{
    return *Installed();
}

std::unique_ptr<IVolumeControl> InstallVolumeControl(std::unique_ptr<IVolumeControl> control)
{
    // The old control comes back to the caller to be put back later.
    std::swap(Installed(), control);
    return control;
}
