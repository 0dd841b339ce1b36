/*
 * Models a sound card's mixer on top of the platform IMixerDevice. Open obtains the card, and
 * BuildDestinations turns its elements into Capture and Playback destination specs, each with
 * source specs. RefreshDetails then makes a master TAudioMixerLine for the current destination and
 * one line per source. Lines fetch their spec through LineSpec, then read and write the card's
 * elements directly, converting volume to percent and keeping each call's result code. Socket
 * notifiers on the card's poll descriptors feed HandleEvents, and CallbackProc maps a changed
 * element back to its line and control type.
 */
#include "capture/WaveMixer.h"

#include <algorithm>
#include <cerrno>

namespace {

IMixerSystem& System()
{
    return MixerSystem().Get();
}

// Rounding multiply-divide.
long MulDiv(long value, long multiplier, long divisor)
{
    // The product is taken in long long so that value times multiplier cannot overflow long.
    // Adding half the divisor rounds: MulDiv(7, 100, 12) is (700 + 6) / 12 = 58.
    const long long product = static_cast<long long>(value) * multiplier;
    return static_cast<long>((product + divisor / 2) / divisor);
}

TMixerLineComponentType SourceType(const QString& name)
{
    // Case-insensitive substring match in table order, and the first hit wins, so "Mic Line" is a
    // microphone and "Mic Boost" is one too.
    static const std::pair<const char*, TMixerLineComponentType> kinds[] = {
        {"mic", cmSrcMicrophone}, {"line", cmSrcLine}, {"cd", cmCompactDisc}, {"pcm", cmSrcWaveOut},
        {"wave", cmSrcWaveOut}, {"aux", cmSrcAuxiliary}, {"digital", cmSrcDigital}, {"iec958", cmSrcDigital},
        {"phone", cmSrcTelephone}, {"beep", cmSrcPCSpeaker}, {"pc speaker", cmSrcPCSpeaker},
        {"synth", cmSrcSynthesizer}, {"analog", cmSrcAnalog}};
    for (const auto& [word, type] : kinds)
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return type;
    // A name matching no entry gets cmSrcUndefined.
    return cmSrcUndefined;
}

// The spec of an element's line in one direction: its volume and its switch as mute.
TMixerLineSpec ElementLine(const QString& name, int element, const MixerElementInfo& info, MixerDirection direction)
{
    TMixerLineSpec spec;
    spec.Name = name;
    spec.ComponentType = SourceType(name);
    spec.Flags = {lfActive, lfSource};
    const bool playback = direction == MixerDirection::Playback;
    // An element of -1 (no element by that name) gives a spec with a name and type but no
    // controls. Each control is set only where the element has that capability in this direction.
    if (element >= 0 && (playback ? info.playbackVolume : info.captureVolume))
        spec.Controls[mcVolume] = {element, direction};
    if (element >= 0 && (playback ? info.playbackSwitch : info.captureSwitch))
        spec.Controls[mcMute] = {element, direction};
    return spec;
}

} // namespace

TAudioMixerLine::TAudioMixerLine(TAudioMixer& mixer, int sourceIndex) : m_mixer(mixer)
{
    RefreshDetails(sourceIndex);
}

void TAudioMixerLine::RefreshDetails(int sourceIndex)
{
    m_sourceIndex = sourceIndex;
    // The spec is cleared first, so a failed LineSpec leaves a line with no controls and its error
    // code in m_lastError.
    m_spec = TMixerLineSpec();
    TMixerLineSpec spec;
    m_lastError = m_mixer.LineSpec(sourceIndex, spec);
    if (m_lastError == MixerCode::NoError)
        m_spec = spec;
}

TMixerControlTypes TAudioMixerLine::Controls() const
{
    TMixerControlTypes types;
    for (int type = mcVolume; type <= mcMix; ++type)
        if (m_spec.Controls[static_cast<size_t>(type)].Element >= 0)
            types.insert(static_cast<TMixerControlType>(type));
    return types;
}

bool TAudioMixerLine::FindControlByElement(int element, TMixerControlType& type) const
{
    for (int candidate = mcVolume; candidate <= mcMix; ++candidate) {
        // Absent controls hold -1, and negative elements are rejected, so only real elements
        // match.
        if (element >= 0 && m_spec.Controls[static_cast<size_t>(candidate)].Element == element) {
            type = static_cast<TMixerControlType>(candidate);
            return true;
        }
    }
    return false;
}

const TMixerControl* TAudioMixerLine::Control(TMixerControlType type)
{
    const TMixerControl& control = m_spec.Controls[static_cast<size_t>(type)];
    // A control also needs an open device, so callers can use Device() without checking it again.
    if (control.Element >= 0 && m_mixer.Device())
        return &control;
    m_lastError = MixerCode::NoControl;
    return nullptr;
}

bool TAudioMixerLine::Check(int code)
{
    // Successes are stored too, so LastError always reflects the latest call.
    m_lastError = code;
    return code == MixerCode::NoError;
}

int TAudioMixerLine::Volume()
{
    const TMixerControl* control = Control(mcVolume);
    if (!control)
        return -1;
    long min = 0;
    long max = 0;
    long value = 0;
    IMixerDevice& device = *m_mixer.Device();
    if (!Check(device.VolumeRange(control->Element, control->Direction, min, max))
        || !Check(device.Volume(control->Element, control->Direction, value)))
        return -1;
    // Example: range 0..31 and value 20 give (2000 + 15) / 31 = 65. A range with max <= min reads
    // as 0.
    return max > min ? static_cast<int>(MulDiv(value - min, 100, max - min)) : 0;
}

void TAudioMixerLine::SetVolume(int percent)
{
    const TMixerControl* control = Control(mcVolume);
    if (!control)
        return;
    long min = 0;
    long max = 0;
    IMixerDevice& device = *m_mixer.Device();
    if (!Check(device.VolumeRange(control->Element, control->Direction, min, max)))
        return;
    // The percent is clamped to 0..100. Example: 65% of range 0..31 is (31 * 65 + 50) / 100 = 20,
    // which reads back as 65.
    const long value = min + MulDiv(max - min, std::clamp(percent, 0, 100), 100);
    Check(device.SetVolume(control->Element, control->Direction, value));
}

bool TAudioMixerLine::Mute()
{
    const TMixerControl* control = Control(mcMute);
    bool on = false;
    // The switch is on when sound passes, so muted is its inverse. A missing control or a failed
    // read reports muted.
    if (!control || !Check(m_mixer.Device()->Switch(control->Element, control->Direction, on)))
        return true;
    return !on;
}

void TAudioMixerLine::SetMute(bool mute)
{
    if (const TMixerControl* control = Control(mcMute))
        Check(m_mixer.Device()->SetSwitch(control->Element, control->Direction, !mute));
}

int TAudioMixerLine::SelectedLine()
{
    const TMixerControl* control = Control(mcSelect);
    int item = -1;
    // The card gives the selected item's index, which is turned into its text and matched by name
    // against the source lines; the first line with that name wins.
    if (!control || !Check(m_mixer.Device()->EnumItem(control->Element, item)))
        return -1;
    const QStringList items = m_mixer.Device()->Element(control->Element).enumItems;
    // An index outside the element's items gives -1 without changing m_lastError.
    if (item < 0 || item >= items.size())
        return -1;
    for (int source = 0; source < m_mixer.LineCount(); ++source)
        if (m_mixer.Lines(source)->Name() == items[item])
            return source;
    return -1;
}

void TAudioMixerLine::SetSelectedLine(int sourceIndex)
{
    const TMixerControl* control = Control(mcSelect);
    if (!control)
        return;
    const QStringList items = m_mixer.Device()->Element(control->Element).enumItems;
    // The source's name is looked up among the element's items, taking the first equal item. An
    // index out of range, or a name not in the list, records NotFound.
    const int item = sourceIndex >= 0 && sourceIndex < m_mixer.LineCount()
        ? static_cast<int>(items.indexOf(m_mixer.Lines(sourceIndex)->Name()))
        : -1;
    if (item < 0) {
        m_lastError = MixerCode::NotFound;
        return;
    }
    Check(m_mixer.Device()->SetEnumItem(control->Element, item));
}

TAudioMixer::TAudioMixer(TComponent* owner) : QObject(nullptr), TComponent(this, owner)
{
    // The master line is made after the destinations exist, because its constructor reads
    // LineSpec; RefreshDetails(true) dereferences m_master, so that must come last.
    Open();
    BuildDestinations();
    m_master = std::make_unique<TAudioMixerLine>(*this, -1);
    RefreshDetails(true);
}

TAudioMixer::~TAudioMixer()
{
    // Notifiers go first, so no card event can arrive while the lines are torn down.
    m_notifiers.clear();
    m_lines.clear();
    m_master.reset();
}

void TAudioMixer::Open()
{
    // Notifiers watch the old device's descriptors, so they go before it.
    m_notifiers.clear();
    m_device.reset();
    m_openResult = System().Open(m_mixerId, m_device);
    // A failed open leaves no device and keeps the code in m_openResult, and Watch then does
    // nothing.
    if (m_openResult != 0)
        m_device.reset();
    Watch();
}

void TAudioMixer::Watch()
{
    if (!m_device)
        return;
    for (int descriptor : m_device->PollDescriptors()) {
        auto notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [this] {
            // The device is checked again, since it may have been dropped since the notifier was
            // made.
            if (m_device)
                m_device->HandleEvents([this](int element, MixerChange change) { CallbackProc(element, change); });
        });
        m_notifiers.push_back(std::move(notifier));
    }
}

void TAudioMixer::BuildDestinations()
{
    m_destinations.clear();
    if (!m_device)
        return;
    IMixerDevice& device = *m_device;
    std::vector<MixerElementInfo> elements;
    // The elements are copied once, so positions in this vector equal element ids.
    for (int element = 0; element < device.ElementCount(); ++element)
        elements.push_back(device.Element(element));
    const auto find = [&](const std::function<bool(const MixerElementInfo&)>& wanted) {
        const auto found = std::find_if(elements.begin(), elements.end(), wanted);
        return found == elements.end() ? -1 : static_cast<int>(found - elements.begin());
    };
    const auto named = [&](const QString& name) {
        return find([&](const MixerElementInfo& info) { return info.name.compare(name, Qt::CaseInsensitive) == 0; });
    };
    const auto info = [&](int element) { return element >= 0 ? elements[static_cast<size_t>(element)] : MixerElementInfo(); };

    // The source list is the first element with items named exactly "Capture Source" or "Input
    // Source"; this match is case-sensitive, unlike named().
    const int select = find([](const MixerElementInfo& element) {
        return !element.enumItems.isEmpty()
            && (element.name == QLatin1String("Capture Source") || element.name == QLatin1String("Input Source"));
    });
    const int capture = named(QStringLiteral("Capture"));
    Destination recording;
    recording.Line = ElementLine(QStringLiteral("Capture"), capture, info(capture), MixerDirection::Capture);
    recording.Line.TargetType = tgWaveIn;
    recording.Line.ComponentType = cmDstWaveIn;
    // A destination is active but not a source, so ElementLine's flags are replaced.
    recording.Line.Flags = {lfActive};
    if (select >= 0) {
        recording.Line.Controls[mcSelect] = {select, MixerDirection::Capture};
        // Each item becomes a source in item order, so the source index equals the item index. An
        // item with no element of that name gets a source without controls.
        for (const QString& item : info(select).enumItems) {
            const int element = named(item);
            recording.Sources.push_back(ElementLine(item, element, info(element), MixerDirection::Capture));
        }
    } else {
        // Without a source list, every other capture element is a source.
        for (int element = 0; element < static_cast<int>(elements.size()); ++element) {
            const MixerElementInfo& source = elements[static_cast<size_t>(element)];
            if (element != capture && (source.captureVolume || source.captureSwitch))
                recording.Sources.push_back(ElementLine(source.name, element, source, MixerDirection::Capture));
        }
    }
    // A card with nothing for capture gets no Capture destination, and Playback becomes
    // destination 0.
    if (select >= 0 || capture >= 0 || !recording.Sources.empty())
        m_destinations.push_back(recording);

    const int master = named(QStringLiteral("Master"));
    Destination playback;
    playback.Line = ElementLine(QStringLiteral("Playback"), master, info(master), MixerDirection::Playback);
    playback.Line.TargetType = tgWaveOut;
    playback.Line.ComponentType = cmDstSpeakers;
    playback.Line.Flags = {lfActive};
    for (int element = 0; element < static_cast<int>(elements.size()); ++element) {
        const MixerElementInfo& source = elements[static_cast<size_t>(element)];
        // Every element other than Master that has a playback volume or switch becomes a source.
        if (element != master && (source.playbackVolume || source.playbackSwitch))
            playback.Sources.push_back(ElementLine(source.name, element, source, MixerDirection::Playback));
    }
    if (master >= 0 || !playback.Sources.empty())
        m_destinations.push_back(playback);
}

void TAudioMixer::RefreshDetails(bool keepOpen)
{
    // Clearing the lines invalidates earlier Lines() pointers.
    m_lines.clear();
    if (!keepOpen) {
        Open();
        BuildDestinations();
    }
    if (m_destinationId < 0 || m_destinationId >= DestinationCount())
        m_destinationId = 0;
    // The master is refreshed in place, so Master() stays valid.
    m_master->RefreshDetails(-1);
    const int sources = m_destinations.empty() ? 0 : static_cast<int>(m_destinations[static_cast<size_t>(m_destinationId)].Sources.size());
    for (int source = 0; source < sources; ++source)
        m_lines.push_back(std::make_unique<TAudioMixerLine>(*this, source));
}

int TAudioMixer::LineSpec(int sourceIndex, TMixerLineSpec& spec) const
{
    // The open error comes first. Then no destinations gives -ENOENT, a source past the list gives
    // -EINVAL, and any negative index gives the destination's own line.
    if (m_openResult != 0)
        return m_openResult;
    if (m_destinations.empty())
        return -ENOENT;
    const Destination& destination = m_destinations[static_cast<size_t>(m_destinationId)];
    if (sourceIndex < 0) {
        spec = destination.Line;
        return 0;
    }
    if (sourceIndex >= static_cast<int>(destination.Sources.size()))
        return -EINVAL;
    spec = destination.Sources[static_cast<size_t>(sourceIndex)];
    return 0;
}

QString TAudioMixer::ErrorText(int code) const
{
    return System().ErrorText(code);
}

void TAudioMixer::SetMixerID(int id)
{
    // An unchanged, negative or too-large id is ignored without an error.
    if (id == m_mixerId || id < 0 || id >= MixerCount())
        return;
    m_mixerId = id;
    RefreshDetails(false);
}

QString TAudioMixer::MixerName() const
{
    return System().CardName(m_mixerId);
}

void TAudioMixer::SetMixerName(const QString& name)
{
    if (name == MixerName())
        return;
    TStringList names;
    // Names are added in card order, so the first index holding the name is the card id. An
    // unknown name changes nothing.
    const int index = FetchMixerNames(names) > 0 ? names.IndexOf(name) : -1;
    if (index >= 0)
        SetMixerID(index);
}

void TAudioMixer::SetDestinationID(int id)
{
    if (id == m_destinationId)
        return;
    m_destinationId = id;
    RefreshDetails(true);
}

void TAudioMixer::SetDestinationName(const QString& name)
{
    if (name == DestinationName())
        return;
    TStringList names;
    // Names are in destination order, so the found index is the destination id.
    const int index = FetchDestinationNames(names) > 0 ? names.IndexOf(name) : -1;
    if (index >= 0)
        SetDestinationID(index);
}

int TAudioMixer::MixerCount() const
{
    return System().CardCount();
}

int TAudioMixer::FetchMixerNames(TStrings& names) const
{
    const int count = MixerCount();
    // Names are appended to what the list already holds, and the count returned is the number of
    // cards.
    for (int card = 0; card < count; ++card)
        names.Add(System().CardName(card));
    return count;
}

int TAudioMixer::FetchDestinationNames(TStrings& names) const
{
    for (const Destination& destination : m_destinations)
        names.Add(destination.Line.Name);
    return DestinationCount();
}

bool TAudioMixer::FindMixerLine(TMixerLineComponentType type, int& destination, int& source) const
{
    for (int index = 0; index < DestinationCount(); ++index) {
        const Destination& candidate = m_destinations[static_cast<size_t>(index)];
        // A match on a destination's own line fills destination with source -1 and returns false;
        // only a source match returns true.
        if (candidate.Line.ComponentType == type) {
            destination = index;
            source = -1;
            return false;
        }
        for (int line = 0; line < static_cast<int>(candidate.Sources.size()); ++line) {
            if (candidate.Sources[static_cast<size_t>(line)].ComponentType == type) {
                destination = index;
                source = line;
                return true;
            }
        }
    }
    return false;
}

void TAudioMixer::CallbackProc(int element, MixerChange change)
{
    // An element change is passed on with the master line; the lines are not rebuilt here.
    if (change == MixerChange::Element) {
        if (OnLineChange)
            OnLineChange(this, m_master.get());
        return;
    }
    TMixerControlType type = mcVolume;
    // The master is searched first, then the sources in order, and the first line carrying the
    // element wins. Elements no line carries are ignored.
    TAudioMixerLine* line = m_master->FindControlByElement(element, type) ? m_master.get() : nullptr;
    for (size_t source = 0; !line && source < m_lines.size(); ++source)
        if (m_lines[source]->FindControlByElement(element, type))
            line = m_lines[source].get();
    if (line && OnControlChange)
        OnControlChange(this, line, type);
}
