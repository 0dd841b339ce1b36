#pragma once
// Scripted sound cards for the mixer tests: cards of simple mixer elements whose values the test
// sets and reads, and changes the test announces (Announce), which reach the mixer through a
// poll descriptor as the card's own would. Install with ScopedFakeMixer.

#include "platform/wave/Mixer.h"
#include "support/ScopedFake.h"

#include <deque>
#include <utility>

struct FakeMixerElement {
    MixerElementInfo info;
    long min = 0;
    long max = 100;
    long playbackValue = 0;
    long captureValue = 0;
    bool playbackOn = true;
    bool captureOn = true;
    int item = 0;
    int failures = 0; // the next reads and writes of the element fail with -EIO
};

struct FakeCard {
    QString name;
    std::vector<FakeMixerElement> elements;
};

class FakeMixerSystem : public IMixerSystem {
public:
    FakeMixerSystem();
    ~FakeMixerSystem() override;

    int CardCount() override { return static_cast<int>(cards.size()); }
    QString CardName(int card) override;
    int Open(int card, std::unique_ptr<IMixerDevice>& device) override;
    QString ErrorText(int code) override;

    // The card has changed: the open mixer hears of it at its next event loop turn.
    void Announce(int element, MixerChange change);
    // Takes what was announced.
    std::deque<std::pair<int, MixerChange>> TakeAnnounced();
    int Descriptor() const { return m_event; }

    std::vector<FakeCard> cards;
    int openError = 0;
    int opens = 0;

private:
    int m_event;
    std::deque<std::pair<int, MixerChange>> m_announced;
};

std::unique_ptr<IMixerSystem> InstallMixerSystem(std::unique_ptr<IMixerSystem> system);
using ScopedFakeMixer = ScopedFake<FakeMixerSystem, IMixerSystem, InstallMixerSystem>;
