#pragma once
// The mixer seam: the simple mixer elements of a sound card, as ALSA presents them. The real
// system is ALSA's simple mixer (AlsaMixerSystem); tests install a fake. Result codes: 0 for
// success, ALSA's negative codes otherwise. The GUI thread only.

#include "vcl/core/Seam.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum class MixerDirection { Playback, Capture };

struct MixerElementInfo {
    QString name;
    bool playbackVolume = false;
    bool playbackSwitch = false;
    bool captureVolume = false;
    bool captureSwitch = false;
    QStringList enumItems; // a capture enumeration (such as the capture source), else empty
};

// What changed of an element: its value, or the element itself (added, removed, reshaped).
enum class MixerChange { Value, Element };
using MixerChangeHandler = std::function<void(int element, MixerChange change)>;

class IMixerDevice {
public:
    virtual ~IMixerDevice() = default;
    virtual int ElementCount() = 0;
    virtual MixerElementInfo Element(int element) = 0;
    virtual int VolumeRange(int element, MixerDirection direction, long& min, long& max) = 0;
    // The value of the first channel.
    virtual int Volume(int element, MixerDirection direction, long& value) = 0;
    // Sets every channel.
    virtual int SetVolume(int element, MixerDirection direction, long value) = 0;
    virtual int Switch(int element, MixerDirection direction, bool& on) = 0;
    virtual int SetSwitch(int element, MixerDirection direction, bool on) = 0;
    virtual int EnumItem(int element, int& item) = 0;
    virtual int SetEnumItem(int element, int item) = 0;
    // Descriptors that become readable when something changed; then HandleEvents.
    virtual std::vector<int> PollDescriptors() = 0;
    // Reports each change to the handler.
    virtual void HandleEvents(const MixerChangeHandler& handler) = 0;
};

class IMixerSystem {
public:
    virtual ~IMixerSystem() = default;
    virtual int CardCount() = 0;
    virtual QString CardName(int card) = 0;
    virtual int Open(int card, std::unique_ptr<IMixerDevice>& device) = 0;
    virtual QString ErrorText(int code) = 0;
};

SeamSlot<IMixerSystem>& MixerSystem();
