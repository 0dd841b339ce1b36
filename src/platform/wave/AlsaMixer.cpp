/*
 * Backs the mixer interface with ALSA's simple-mixer API. AlsaMixerSystem counts positions in the
 * current card list and opens position n as "hw:" plus that card's ALSA number, with simple
 * elements registered and loaded. AlsaMixerDevice owns the handle, keeps the active elements in
 * ALSA's order and addresses them by index into that list. Each kept element calls back into its
 * device: HandleEvents clears the records, lets ALSA fire the callbacks, then reports value
 * changes by index and any structural change once with index -1.
 */
#include "platform/wave/AlsaMixer.h"

#include <alsa/asoundlib.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>

namespace {

// The ALSA card numbers in order; mixer n is the n-th card.
std::vector<int> Cards()
{
    std::vector<int> cards;
    // snd_card_next takes -1 to start and sets -1 after the last card; a negative return also ends
    // the loop.
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0)
        cards.push_back(card);
    return cards;
}

using MixerHandle = std::unique_ptr<snd_mixer_t, int (*)(snd_mixer_t*)>;

class AlsaMixerDevice : public IMixerDevice {
public:
    explicit AlsaMixerDevice(MixerHandle mixer) : m_mixer(std::move(mixer))
    {
        // Only active elements are kept; each carries this device as private data so the static
        // ElementEvent can find it.
        for (snd_mixer_elem_t* element = snd_mixer_first_elem(m_mixer.get()); element;
             element = snd_mixer_elem_next(element)) {
            if (!snd_mixer_selem_is_active(element))
                continue;
            m_elements.push_back(element);
            snd_mixer_elem_set_callback_private(element, this);
            snd_mixer_elem_set_callback(element, &AlsaMixerDevice::ElementEvent);
        }
    }

    int ElementCount() override { return static_cast<int>(m_elements.size()); }

    MixerElementInfo Element(int index) override
    {
        MixerElementInfo info;
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return info;
        info.name = QString::fromLocal8Bit(snd_mixer_selem_get_name(element));
        info.playbackVolume = snd_mixer_selem_has_playback_volume(element);
        info.playbackSwitch = snd_mixer_selem_has_playback_switch(element);
        info.captureVolume = snd_mixer_selem_has_capture_volume(element);
        info.captureSwitch = snd_mixer_selem_has_capture_switch(element);
        if (snd_mixer_selem_is_enumerated(element) && snd_mixer_selem_is_enum_capture(element)) {
            const int items = snd_mixer_selem_get_enum_items(element);
            for (int item = 0; item < items; ++item) {
                // The buffer is zeroed and ALSA gets one byte less than its size, so the name
                // stays terminated even when truncated.
                char name[128] = {};
                snd_mixer_selem_get_enum_item_name(element, static_cast<unsigned>(item), sizeof name - 1, name);
                info.enumItems << QString::fromLocal8Bit(name);
            }
        }
        return info;
    }

    int VolumeRange(int index, MixerDirection direction, long& min, long& max) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        // min and max are written only by ALSA; on a bad index they keep the caller's values.
        return direction == MixerDirection::Playback ? snd_mixer_selem_get_playback_volume_range(element, &min, &max)
                                                     : snd_mixer_selem_get_capture_volume_range(element, &min, &max);
    }

    int Volume(int index, MixerDirection direction, long& value) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        // Only front-left is read back, while SetVolume writes the same value to every channel.
        const auto channel = SND_MIXER_SCHN_FRONT_LEFT;
        return direction == MixerDirection::Playback ? snd_mixer_selem_get_playback_volume(element, channel, &value)
                                                     : snd_mixer_selem_get_capture_volume(element, channel, &value);
    }

    int SetVolume(int index, MixerDirection direction, long value) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        return direction == MixerDirection::Playback ? snd_mixer_selem_set_playback_volume_all(element, value)
                                                     : snd_mixer_selem_set_capture_volume_all(element, value);
    }

    int Switch(int index, MixerDirection direction, bool& on) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        // value starts at 0, so a failed read also sets on to false.
        int value = 0;
        const auto channel = SND_MIXER_SCHN_FRONT_LEFT;
        const int code = direction == MixerDirection::Playback
            ? snd_mixer_selem_get_playback_switch(element, channel, &value)
            : snd_mixer_selem_get_capture_switch(element, channel, &value);
        on = value != 0;
        return code;
    }

    int SetSwitch(int index, MixerDirection direction, bool on) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        return direction == MixerDirection::Playback ? snd_mixer_selem_set_playback_switch_all(element, on)
                                                     : snd_mixer_selem_set_capture_switch_all(element, on);
    }

    int EnumItem(int index, int& item) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        unsigned value = 0;
        const int code = snd_mixer_selem_get_enum_item(element, SND_MIXER_SCHN_FRONT_LEFT, &value);
        item = static_cast<int>(value);
        return code;
    }

    int SetEnumItem(int index, int item) override
    {
        snd_mixer_elem_t* element = At(index);
        if (!element)
            return -EINVAL;
        // Every channel selects the same source.
        for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
            // Channel 0 is set even when no capture channel is reported for it; the first failure
            // returns its code and leaves later channels as they were.
            if (snd_mixer_selem_has_capture_channel(element, id) || channel == 0)
                if (const int code = snd_mixer_selem_set_enum_item(element, id, static_cast<unsigned>(item)); code < 0)
                    return code;
        }
        return 0;
    }

    std::vector<int> PollDescriptors() override
    {
        const int count = snd_mixer_poll_descriptors_count(m_mixer.get());
        // A negative count yields an empty list, as does a failed fill.
        std::vector<pollfd> polls(static_cast<size_t>(qMax(count, 0)));
        std::vector<int> descriptors;
        if (count > 0 && snd_mixer_poll_descriptors(m_mixer.get(), polls.data(), static_cast<unsigned>(count)) >= 0)
            for (const pollfd& poll : polls)
                descriptors.push_back(poll.fd);
        return descriptors;
    }

    void HandleEvents(const MixerChangeHandler& handler) override
    {
        // The callbacks write these only inside snd_mixer_handle_events, so clearing first limits
        // the report to this call's events.
        m_changed.clear();
        m_reshaped = false;
        snd_mixer_handle_events(m_mixer.get());
        for (snd_mixer_elem_t* element : m_changed) {
            // An element changed twice is reported twice; one not in m_elements is skipped.
            const auto found = std::find(m_elements.begin(), m_elements.end(), element);
            if (found != m_elements.end())
                handler(static_cast<int>(found - m_elements.begin()), MixerChange::Value);
        }
        if (m_reshaped)
            handler(-1, MixerChange::Element);
    }

private:
    static int ElementEvent(snd_mixer_elem_t* element, unsigned int mask)
    {
        auto* self = static_cast<AlsaMixerDevice*>(snd_mixer_elem_get_callback_private(element));
        if (!self)
            return 0;
        // REMOVE is all bits set, so it is compared whole; an info or add bit marks a structural
        // change and wins over a value bit, so VALUE|INFO sets only m_reshaped.
        if (mask == SND_CTL_EVENT_MASK_REMOVE || (mask & (SND_CTL_EVENT_MASK_INFO | SND_CTL_EVENT_MASK_ADD)))
            self->m_reshaped = true;
        else if (mask & SND_CTL_EVENT_MASK_VALUE)
            self->m_changed.push_back(element);
        return 0;
    }

    snd_mixer_elem_t* At(int index) const
    {
        // Out of range gives nullptr, which every accessor turns into -EINVAL or an empty info.
        return index >= 0 && index < static_cast<int>(m_elements.size()) ? m_elements[static_cast<size_t>(index)] : nullptr;
    }

    MixerHandle m_mixer;
    std::vector<snd_mixer_elem_t*> m_elements;
    std::vector<snd_mixer_elem_t*> m_changed;
    bool m_reshaped = false;
};

} // namespace

SeamSlot<IMixerSystem>& MixerSystem()
{
    return SeamOf<IMixerSystem, AlsaMixerSystem>();
}

int AlsaMixerSystem::CardCount()
{
    // The list is enumerated afresh on each call, so the count follows cards added or removed.
    return static_cast<int>(Cards().size());
}

QString AlsaMixerSystem::CardName(int card)
{
    const std::vector<int> cards = Cards();
    if (card < 0 || card >= static_cast<int>(cards.size()))
        return QString();
    char* name = nullptr;
    if (snd_card_get_name(cards[static_cast<size_t>(card)], &name) < 0)
        return QString();
    const QString text = QString::fromLocal8Bit(name);
    // ALSA allocated the name with malloc; it is freed once copied.
    std::free(name);
    return text;
}

int AlsaMixerSystem::Open(int card, std::unique_ptr<IMixerDevice>& device)
{
    const std::vector<int> cards = Cards();
    // card is a position in the list, not ALSA's number: with only card 1 present, position 0
    // opens "hw:1".
    if (card < 0 || card >= static_cast<int>(cards.size()))
        return -ENODEV;
    snd_mixer_t* mixer = nullptr;
    int code = snd_mixer_open(&mixer, 0);
    if (code < 0)
        return code;
    // From here the handle closes itself on every early return.
    MixerHandle owned(mixer, snd_mixer_close);
    const QByteArray name = QStringLiteral("hw:%1").arg(cards[static_cast<size_t>(card)]).toLatin1();
    code = snd_mixer_attach(mixer, name.constData());
    // Attach, register and load run in order; the first negative code is returned and device is
    // left untouched.
    if (code >= 0)
        code = snd_mixer_selem_register(mixer, nullptr, nullptr);
    if (code >= 0)
        code = snd_mixer_load(mixer);
    if (code < 0)
        return code;
    device = std::make_unique<AlsaMixerDevice>(std::move(owned));
    return 0;
}

QString AlsaMixerSystem::ErrorText(int code)
{
    // ALSA's error text; negated errno codes such as -ENODEV are described too.
    return QString::fromLocal8Bit(snd_strerror(code));
}
