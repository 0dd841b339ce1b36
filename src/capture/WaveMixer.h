#pragma once
// A sound card's mixer as destinations with their source lines. Mixers are the cards. The
// destinations are "Capture" (its select control is the card's "Capture Source" or "Input
// Source" enumeration, whose items are its source lines; without one, its capture elements) and
// then "Playback" ("Master" and the card's other playback elements); Capture comes first, as the recorder window takes the first.
// A line reads and sets its volume (in percent of the element's real range), its mute (the
// element's switch, inverted) and, on a destination, the selected source. Mixer calls never
// raise: each line keeps its last result code (1025 a missing control, 11 a name not found).
// Changes come from the card's poll descriptors. The GUI thread only.

#include "platform/wave/Mixer.h"
#include "vcl/core/Component.h"
#include "vcl/core/StringList.h"

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

enum TMixerControlType { mcVolume, mcMute, mcSelect, mcMix };
using TMixerControlTypes = std::set<TMixerControlType>;
enum TMixerLineTargetType { tgUndefined, tgWaveOut, tgWaveIn, tgMidiOut, tgMidiIn, tgAux };
enum TMixerLineComponentType {
    cmDstUndefined, cmDstDigital, cmDstLine, cmDstMonitor, cmDstSpeakers, cmDstHeadphones, cmDstTelephone,
    cmDstWaveIn, cmDstVoiceIn, cmSrcUndefined, cmSrcDigital, cmSrcLine, cmSrcMicrophone, cmSrcSynthesizer,
    cmCompactDisc, cmSrcTelephone, cmSrcPCSpeaker, cmSrcWaveOut, cmSrcAuxiliary, cmSrcAnalog
};
enum TMixerLineFlag { lfActive, lfDisconnected, lfSource };
using TMixerLineFlags = std::set<TMixerLineFlag>;

namespace MixerCode {
inline constexpr int NoError = 0;
inline constexpr int NotFound = 11;
inline constexpr int NoControl = 1025;
} // namespace MixerCode

class TAudioMixer;
class TAudioMixerLine;

using TMixerLineNotifyEvent = std::function<void(TObject* Sender, TAudioMixerLine* MixerLine)>;
using TMixerControlNotifyEvent =
    std::function<void(TObject* Sender, TAudioMixerLine* MixerLine, TMixerControlType ControlType)>;

// A control of a line: the element that carries it, and for which direction.
struct TMixerControl {
    int Element = -1;
    MixerDirection Direction = MixerDirection::Playback;
};

// What a line is made of.
struct TMixerLineSpec {
    QString Name;
    TMixerLineTargetType TargetType = tgUndefined;
    TMixerLineComponentType ComponentType = cmDstUndefined;
    TMixerLineFlags Flags;
    std::array<TMixerControl, 4> Controls; // by TMixerControlType; Element -1 when absent
};

class TAudioMixerLine : public TObject {
public:
    TAudioMixerLine(TAudioMixer& mixer, int sourceIndex);

    void RefreshDetails(int sourceIndex);
    // Whether a present control sits on the element; its type, the first in control order.
    bool FindControlByElement(int element, TMixerControlType& type) const;

    int SourceIndex() const { return m_sourceIndex; }
    int LastError() const { return m_lastError; }
    TMixerControlTypes Controls() const;
    QString Name() const { return m_spec.Name; }
    TMixerLineTargetType TargetType() const { return m_spec.TargetType; }
    TMixerLineComponentType ComponentType() const { return m_spec.ComponentType; }
    TMixerLineFlags Flags() const { return m_spec.Flags; }

    // 0..100; -1 without a volume control or when the read fails.
    int Volume();
    void SetVolume(int percent);
    // True without a mute control or when the read fails.
    bool Mute();
    void SetMute(bool mute);
    // The source index of the selected item; -1 when none.
    int SelectedLine();
    void SetSelectedLine(int sourceIndex);

private:
    const TMixerControl* Control(TMixerControlType type);
    bool Check(int code);

    TAudioMixer& m_mixer;
    int m_sourceIndex = -1;
    int m_lastError = 0;
    TMixerLineSpec m_spec;
};

class TAudioMixer : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TAudioMixer(TComponent* owner);
    ~TAudioMixer() override;

    int MixerID() const { return m_mixerId; }
    // A new id below the mixer count reopens.
    void SetMixerID(int id);
    QString MixerName() const;
    void SetMixerName(const QString& name);
    int DestinationID() const { return m_destinationId; }
    // A new id rebuilds the lines (earlier line references become invalid).
    void SetDestinationID(int id);
    QString DestinationName() const { return m_master->Name(); }
    void SetDestinationName(const QString& name);

    int MixerCount() const;
    int DestinationCount() const { return static_cast<int>(m_destinations.size()); }
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    TAudioMixerLine* Lines(int index) const { return m_lines.at(static_cast<size_t>(index)).get(); }
    TAudioMixerLine* Master() const { return m_master.get(); }

    int FetchMixerNames(TStrings& names) const;
    int FetchDestinationNames(TStrings& names) const;
    bool FindMixerLine(TMixerLineComponentType type, int& destination, int& source) const;

    // Rebuilds the lines; unless keepOpen, reopens mixer MixerID first.
    void RefreshDetails(bool keepOpen);

    // For the lines: the spec of the current destination (source -1) or of one of its sources,
    // with the result of opening the mixer.
    int LineSpec(int sourceIndex, TMixerLineSpec& spec) const;
    IMixerDevice* Device() const { return m_device.get(); }
    QString ErrorText(int code) const;

    TMixerLineNotifyEvent OnLineChange;
    TMixerControlNotifyEvent OnControlChange;

protected:
    virtual void CallbackProc(int element, MixerChange change);

private:
    struct Destination {
        TMixerLineSpec Line;
        std::vector<TMixerLineSpec> Sources;
    };

    void Open();
    void BuildDestinations();
    void Watch();

    std::unique_ptr<IMixerDevice> m_device;
    int m_openResult = 0;
    int m_mixerId = 0;
    int m_destinationId = 0;
    std::vector<Destination> m_destinations;
    std::unique_ptr<TAudioMixerLine> m_master;
    std::vector<std::unique_ptr<TAudioMixerLine>> m_lines;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
};
