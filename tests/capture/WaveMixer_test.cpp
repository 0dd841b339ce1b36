/*
 * Exercises TAudioMixer against a fake sound card installed by ScopedFakeMixer. The fixture
 * describes two cards as lists of elements, and each test builds a mixer over them. The tests
 * check how the mixer turns those elements into a Capture and a Playback destination with their
 * lines, how volume, mute and source selection read and write element values, how mixers and
 * destinations are chosen, and how card notices become events. Tests read and change the fake
 * elements directly through At, so each assertion can compare the mixer's view with the card's
 * state.
 */
#include "CaptureTestSupport.h"
#include "capture/WaveMixer.h"
#include "support/FakeMixer.h"

#include <cerrno>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Builds an element with a playback volume and a playback switch, as the Master and PCM elements
// need.
MixerElementInfo Playback(const char* name)
{
    MixerElementInfo info;
    info.name = QString::fromLatin1(name);
    info.playbackVolume = true;
    info.playbackSwitch = true;
    return info;
}

// Indexes into the first card's element list, so the order must match the push_back order in the
// fixture constructor or At reaches the wrong element.
enum Element { Master, Pcm, Capture, CaptureSource, Mic, Line };

class WaveMixer : public ::testing::Test {
protected:
    // The first card holds six elements: Master over 0..65535; PCM; Capture with capture volume
    // and switch over -10..20; an enumerated Capture Source naming Mic, Line and CD; Mic with
    // capture and playback volume but no switch; and Line. The second card has a single
    // capture-only Mic and no source list, which leaves it with one destination.
    WaveMixer()
    {
        FakeCard card{QStringLiteral("Fake Card"), {}};
        card.elements.push_back({Playback("Master"), 0, 65535});
        card.elements.push_back({Playback("PCM")});
        MixerElementInfo capture;
        capture.name = QStringLiteral("Capture");
        capture.captureVolume = true;
        capture.captureSwitch = true;
        card.elements.push_back({capture, -10, 20});
        MixerElementInfo source;
        source.name = QStringLiteral("Capture Source");
        source.enumItems = QStringList{QStringLiteral("Mic"), QStringLiteral("Line"), QStringLiteral("CD")};
        card.elements.push_back({source});
        MixerElementInfo mic;
        mic.name = QStringLiteral("Mic");
        mic.captureVolume = true;
        mic.playbackVolume = true;
        card.elements.push_back({mic});
        // Line copies Capture's capture volume and switch, but its entry is built without
        // Capture's range.
        MixerElementInfo line = capture;
        line.name = QStringLiteral("Line");
        card.elements.push_back({line});
        cards->cards.push_back(card);
        MixerElementInfo usbMic = mic;
        usbMic.playbackVolume = false;
        cards->cards.push_back({QStringLiteral("USB Mic"), {{usbMic}}});
    }

    // Returns a reference so tests can change the fake element (failures, item, item names) under
    // a live mixer.
    FakeMixerElement& At(Element element) { return cards->cards[0].elements[element]; }

    // Collects the line names of the current destination in index order.
    QStringList LineNames(const TAudioMixer& mixer) const
    {
        QStringList names;
        for (int line = 0; line < mixer.LineCount(); ++line)
            names << mixer.Lines(line)->Name();
        return names;
    }

    ScopedFakeMixer cards;
};

TEST_F(WaveMixer, CaptureComesFirstWithItsSourcesThenPlayback)
{
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.MixerCount(), 2);
    EXPECT_EQ(mixer.MixerName(), QStringLiteral("Fake Card"));
    TStringList destinations;
    EXPECT_EQ(mixer.FetchDestinationNames(destinations), 2);
    EXPECT_EQ(destinations.Strings(0), QStringLiteral("Capture"));
    EXPECT_EQ(destinations.Strings(1), QStringLiteral("Playback"));
    EXPECT_EQ(mixer.DestinationName(), QStringLiteral("Capture"));
    EXPECT_EQ(mixer.Master()->ComponentType(), cmDstWaveIn);
    EXPECT_EQ(mixer.Master()->TargetType(), tgWaveIn);
    EXPECT_EQ(mixer.Master()->Controls(), (TMixerControlTypes{mcVolume, mcMute, mcSelect}));
    // The Capture destination's lines follow the Capture Source items rather than the elements, so
    // CD appears though no element carries that name.
    EXPECT_EQ(LineNames(mixer), (QStringList{QStringLiteral("Mic"), QStringLiteral("Line"), QStringLiteral("CD")}));
    EXPECT_EQ(mixer.Lines(0)->ComponentType(), cmSrcMicrophone);
    EXPECT_EQ(mixer.Lines(2)->ComponentType(), cmCompactDisc);
    EXPECT_TRUE(mixer.Lines(1)->Flags().contains(lfSource));
    int destination = -1;
    int source = -1;
    // Line is the second source item, so it is found at destination 0, source 1.
    EXPECT_TRUE(mixer.FindMixerLine(cmSrcLine, destination, source));
    EXPECT_EQ(destination, 0);
    EXPECT_EQ(source, 1);
    EXPECT_FALSE(mixer.FindMixerLine(cmSrcTelephone, destination, source));

    mixer.SetDestinationName(QStringLiteral("Playback"));
    EXPECT_EQ(mixer.DestinationID(), 1);
    EXPECT_EQ(mixer.Master()->ComponentType(), cmDstSpeakers);
    // Playback lists the playback-volume elements other than Master, so Mic appears on both
    // destinations while the capture-only Line does not.
    EXPECT_EQ(LineNames(mixer), (QStringList{QStringLiteral("PCM"), QStringLiteral("Mic")}));
}

TEST_F(WaveMixer, VolumeSpansTheElementsRangeAndIsClipped)
{
    TAudioMixer mixer(nullptr);
    TAudioMixerLine& capture = *mixer.Master();
    // The Capture range -10..20 spans 30 steps: 50 percent gives -10 + 15 = 5, and 5 reads back as
    // 50.
    capture.SetVolume(50);
    EXPECT_EQ(At(Capture).captureValue, 5);
    EXPECT_EQ(capture.Volume(), 50);
    // Below 0 is clipped to the bottom of the range, -10, which reads back as 0.
    capture.SetVolume(-5);
    EXPECT_EQ(At(Capture).captureValue, -10);
    EXPECT_EQ(capture.Volume(), 0);

    mixer.SetDestinationID(1);
    TAudioMixerLine& master = *mixer.Master();
    // 150 is clipped to the top, 65535. Then 50 percent of 65535 is 32767.5, and the element gets
    // 32768.
    master.SetVolume(150);
    EXPECT_EQ(At(Master).playbackValue, 65535);
    master.SetVolume(50);
    EXPECT_EQ(At(Master).playbackValue, 32768);
    EXPECT_EQ(master.Volume(), 50);
    EXPECT_EQ(master.LastError(), 0);

    // One failing read makes Volume answer -1 and leaves the fake's error code in LastError.
    At(Master).failures = 1;
    EXPECT_EQ(master.Volume(), -1);
    EXPECT_EQ(master.LastError(), -EIO);
}

TEST_F(WaveMixer, MuteIsTheSwitchInvertedAndMissingControlsSay1025)
{
    TAudioMixer mixer(nullptr);
    // Mute writes the inverse of the capture switch, so muted means the switch is off.
    mixer.Master()->SetMute(true);
    EXPECT_FALSE(At(Capture).captureOn);
    EXPECT_TRUE(mixer.Master()->Mute());
    mixer.Master()->SetMute(false);
    EXPECT_FALSE(mixer.Master()->Mute());

    TAudioMixerLine& mic = *mixer.Lines(0); // a capture volume without a switch
    // With no switch to read, Mute answers true.
    EXPECT_TRUE(mic.Mute());
    mic.SetMute(false);
    EXPECT_EQ(mic.LastError(), MixerCode::NoControl);
    TAudioMixerLine& cd = *mixer.Lines(2); // no element at all
    EXPECT_EQ(cd.Volume(), -1);
    EXPECT_EQ(cd.LastError(), MixerCode::NoControl);
    cd.SetVolume(10);
    EXPECT_EQ(cd.LastError(), MixerCode::NoControl);
    EXPECT_EQ(cd.SelectedLine(), -1);
    EXPECT_EQ(cd.LastError(), MixerCode::NoControl);

    // A failed switch read also reads as muted.
    At(Capture).failures = 1;
    EXPECT_TRUE(mixer.Master()->Mute());
}

TEST_F(WaveMixer, TheRecordingSourceIsSelectedByName)
{
    TAudioMixer mixer(nullptr);
    TAudioMixerLine& capture = *mixer.Master();
    // The selected line is found by matching the source element's current item name to a line
    // name.
    EXPECT_EQ(capture.SelectedLine(), 0);
    capture.SetSelectedLine(2);
    EXPECT_EQ(At(CaptureSource).item, 2);
    EXPECT_EQ(capture.SelectedLine(), 2);
    // An index past the three lines is refused with NotFound and leaves the item as it was.
    capture.SetSelectedLine(7);
    EXPECT_EQ(capture.LastError(), MixerCode::NotFound);
    EXPECT_EQ(At(CaptureSource).item, 2);

    At(CaptureSource).info.enumItems[1] = QStringLiteral("Line In"); // the card renamed an item
    capture.SetSelectedLine(1);
    EXPECT_EQ(capture.LastError(), MixerCode::NotFound);
    At(CaptureSource).item = 1;
    EXPECT_EQ(capture.SelectedLine(), -1);

    mixer.SetDestinationID(1);
    // Playback has no source element to select with.
    mixer.Master()->SetSelectedLine(0);
    EXPECT_EQ(mixer.Master()->LastError(), MixerCode::NoControl);
}

TEST_F(WaveMixer, MixersAndDestinationsAreChosenByIdAndName)
{
    TAudioMixer mixer(nullptr);
    // The constructor opens the first card once; opens counts each open of a card.
    EXPECT_EQ(cards->opens, 1);
    TAudioMixerLine* line = mixer.Lines(0);
    mixer.SetDestinationID(0);
    EXPECT_EQ(mixer.Lines(0), line); // its current value: nothing rebuilt
    // An out-of-range id falls back to destination 0 without reopening the card.
    mixer.SetDestinationID(5);
    EXPECT_EQ(mixer.DestinationID(), 0);
    EXPECT_EQ(cards->opens, 1);

    // An unknown name, or an id past the two cards, leaves the mixer on the card it had.
    mixer.SetMixerName(QStringLiteral("No Such Card"));
    EXPECT_EQ(mixer.MixerID(), 0);
    mixer.SetMixerID(9);
    EXPECT_EQ(mixer.MixerID(), 0);
    mixer.SetMixerName(QStringLiteral("USB Mic"));
    EXPECT_EQ(mixer.MixerID(), 1);
    // Switching to the second card opens it, so the count reaches 2.
    EXPECT_EQ(cards->opens, 2);
    EXPECT_EQ(mixer.DestinationCount(), 1);
    EXPECT_EQ(mixer.DestinationName(), QStringLiteral("Capture")); // no source list: its capture elements
    EXPECT_EQ(LineNames(mixer), QStringList{QStringLiteral("Mic")});
    TStringList names;
    EXPECT_EQ(mixer.FetchMixerNames(names), 2);
    EXPECT_EQ(names.Strings(1), QStringLiteral("USB Mic"));
}

// Below zero as at or past the count: the first destination, its lines rebuilt from it.
TEST_F(WaveMixer, ADestinationIdOutsideTheListSelectsTheFirst)
{
    TAudioMixer mixer(nullptr);
    // Each round first moves to Playback, so the fallback visibly changes the destination and
    // rebuilds the lines. The ids cover values just past either end and the lowest int.
    for (const int id : {-1, std::numeric_limits<int>::min(), 2, 5}) {
        SCOPED_TRACE(id);
        mixer.SetDestinationID(1);
        ASSERT_EQ(mixer.DestinationName(), QStringLiteral("Playback"));
        mixer.SetDestinationID(id);
        EXPECT_EQ(mixer.DestinationID(), 0);
        EXPECT_EQ(mixer.DestinationName(), QStringLiteral("Capture"));
        EXPECT_EQ(mixer.Master()->ComponentType(), cmDstWaveIn);
        EXPECT_EQ(LineNames(mixer), (QStringList{QStringLiteral("Mic"), QStringLiteral("Line"), QStringLiteral("CD")}));
    }
    EXPECT_EQ(cards->opens, 1) << "rebuilt without reopening";
}

TEST_F(WaveMixer, ChangesOfTheCardBecomeEvents)
{
    TAudioMixer mixer(nullptr);
    std::vector<std::pair<QString, TMixerControlType>> controls;
    int lineChanges = 0;
    // Control changes are recorded by line name and control type, in the order they arrive.
    mixer.OnControlChange = [&](TObject*, TAudioMixerLine* line, TMixerControlType type) {
        controls.emplace_back(line->Name(), type);
    };
    mixer.OnLineChange = [&](TObject*, TAudioMixerLine* line) {
        EXPECT_EQ(line, mixer.Master());
        ++lineChanges;
    };
    // The Capture element's value maps to the master line's volume, the source element's value to
    // its select control, and the Line element to the Line source's volume.
    cards->Announce(Capture, MixerChange::Value);
    cards->Announce(CaptureSource, MixerChange::Value);
    cards->Announce(Line, MixerChange::Value);
    cards->Announce(Pcm, MixerChange::Value); // not on this destination
    // An element-level change, given index -1, is told as a line change on the master. Since
    // events come through the event loop, the test waits for it, and the control events announced
    // before it are expected to have arrived by then.
    cards->Announce(-1, MixerChange::Element);
    ASSERT_TRUE(ProcessUntil([&] { return lineChanges == 1; }));
    const std::vector<std::pair<QString, TMixerControlType>> expected = {
        {QStringLiteral("Capture"), mcVolume}, {QStringLiteral("Capture"), mcSelect}, {QStringLiteral("Line"), mcVolume}};
    EXPECT_EQ(controls, expected);
}

TEST_F(WaveMixer, AMixerThatDoesNotOpenHasNoLines)
{
    // The fake card refuses the open. The mixer still hands out a master line, which reports the
    // open error, reads volume as -1 and reads as muted.
    cards->openError = -EBUSY;
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.DestinationCount(), 0);
    EXPECT_EQ(mixer.LineCount(), 0);
    EXPECT_EQ(mixer.Master()->LastError(), -EBUSY);
    EXPECT_EQ(mixer.Master()->Volume(), -1);
    EXPECT_TRUE(mixer.Master()->Mute());
}

} // namespace
