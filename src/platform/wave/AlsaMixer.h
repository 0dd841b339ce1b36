#pragma once
// The mixer on ALSA: card n's simple mixer ("hw:n"), its elements in ALSA's order.

#include "platform/wave/Mixer.h"

class AlsaMixerSystem : public IMixerSystem {
public:
    int CardCount() override;
    QString CardName(int card) override;
    int Open(int card, std::unique_ptr<IMixerDevice>& device) override;
    QString ErrorText(int code) override;
};
