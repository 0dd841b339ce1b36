/*
 * Serves scripted cards to the mixer code. Open hands out a device that reads and writes the
 * FakeMixerElement values in the system's cards vector, so the test and the mixer see the same
 * state. Every element access goes through Using, which returns -EINVAL for a bad index and -EIO
 * while the element's failures count lasts. Announce queues a change and bumps an eventfd counter.
 * The mixer polls that descriptor and calls HandleEvents, which drains the queue into its handler.
 */
#include "support/FakeMixer.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Holds the system and a card index rather than the card itself, so each call reads the card as it
// stands then. The system must outlive the device, and the index must stay within cards.
class FakeMixerDevice : public IMixerDevice {
public:
    FakeMixerDevice(FakeMixerSystem& system, int card) : m_system(system), m_card(card) {}

    int ElementCount() override { return static_cast<int>(Card().elements.size()); }
    // An out-of-range element gives a default-constructed info rather than an error code.
    MixerElementInfo Element(int element) override { return Valid(element) ? At(element).info : MixerElementInfo(); }

    int VolumeRange(int element, MixerDirection, long& min, long& max) override
    {
        // One range serves both directions, so the direction is ignored.
        return Using(element, [&](FakeMixerElement& at) {
            min = at.min;
            max = at.max;
        });
    }

    int Volume(int element, MixerDirection direction, long& value) override
    {
        return Using(element, [&](FakeMixerElement& at) { value = Pick(at.playbackValue, at.captureValue, direction); });
    }

    int SetVolume(int element, MixerDirection direction, long value) override
    {
        return Using(element, [&](FakeMixerElement& at) { Pick(at.playbackValue, at.captureValue, direction) = value; });
    }

    int Switch(int element, MixerDirection direction, bool& on) override
    {
        return Using(element, [&](FakeMixerElement& at) { on = Pick(at.playbackOn, at.captureOn, direction); });
    }

    int SetSwitch(int element, MixerDirection direction, bool on) override
    {
        return Using(element, [&](FakeMixerElement& at) { Pick(at.playbackOn, at.captureOn, direction) = on; });
    }

    int EnumItem(int element, int& item) override
    {
        return Using(element, [&](FakeMixerElement& at) { item = at.item; });
    }

    int SetEnumItem(int element, int item) override
    {
        return Using(element, [&](FakeMixerElement& at) { at.item = item; });
    }

    // All devices share one descriptor and one announcement queue, so the first device to handle
    // events takes every queued change.
    std::vector<int> PollDescriptors() override { return {m_system.Descriptor()}; }

    void HandleEvents(const MixerChangeHandler& handler) override
    {
        for (const auto& [element, change] : m_system.TakeAnnounced())
            handler(element, change);
    }

private:
    FakeCard& Card() { return m_system.cards[static_cast<size_t>(m_card)]; }
    bool Valid(int element) { return element >= 0 && element < ElementCount(); }
    FakeMixerElement& At(int element) { return Card().elements[static_cast<size_t>(element)]; }

    template <class Value>
    static Value& Pick(Value& playback, Value& capture, MixerDirection direction)
    {
        return direction == MixerDirection::Playback ? playback : capture;
    }

    // Runs action on the element, unless it is missing or told to fail.
    template <class Action>
    int Using(int element, Action action)
    {
        if (!Valid(element))
            return -EINVAL;
        // Example: with failures = 2, the next two calls return -EIO without running the action,
        // and the third succeeds.
        if (At(element).failures > 0) {
            --At(element).failures;
            return -EIO;
        }
        action(At(element));
        return 0;
    }

    FakeMixerSystem& m_system;
    const int m_card;
};

} // namespace

std::unique_ptr<IMixerSystem> InstallMixerSystem(std::unique_ptr<IMixerSystem> system)
{
    return MixerSystem().Install(std::move(system));
}

// Non-blocking, so the read in TakeAnnounced returns at once when nothing was announced instead of
// waiting.
FakeMixerSystem::FakeMixerSystem() : m_event(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

FakeMixerSystem::~FakeMixerSystem()
{
    close(m_event);
}

QString FakeMixerSystem::CardName(int card)
{
    return card >= 0 && card < CardCount() ? cards[static_cast<size_t>(card)].name : QString();
}

int FakeMixerSystem::Open(int card, std::unique_ptr<IMixerDevice>& device)
{
    if (card < 0 || card >= CardCount())
        return -ENODEV;
    // This is checked after the card range, so a bad card still gives -ENODEV whatever openError
    // holds. A refused open is not counted in opens.
    if (openError != 0)
        return openError;
    ++opens;
    device = std::make_unique<FakeMixerDevice>(*this, card);
    return 0;
}

QString FakeMixerSystem::ErrorText(int code)
{
    return QStringLiteral("Fake mixer error %1").arg(code);
}

void FakeMixerSystem::Announce(int element, MixerChange change)
{
    m_announced.emplace_back(element, change);
    // Adds one to the eventfd counter, which makes the descriptor readable; the result of the
    // write is dropped.
    const quint64 one = 1;
    (void)!write(m_event, &one, sizeof one);
}

std::deque<std::pair<int, MixerChange>> FakeMixerSystem::TakeAnnounced()
{
    // Reading resets the eventfd counter to zero, so the descriptor stops polling readable. The
    // queue is then swapped out whole, so three announcements made between polls arrive in one
    // call, in order.
    quint64 count = 0;
    (void)!read(m_event, &count, sizeof count);
    return std::exchange(m_announced, {});
}
