// The volume bar and the volume entries: the playing stream's volume for the default back end
// (libmpv's, on a sound server of the test's own, or its software volume where the output has
// none), the card's mixer for a back end without a volume of its own, nothing to show without
// either.

#include "FakePlayer.h"
#include "PlayerTest.h"

#include "../capture/CaptureTestSupport.h"
#include "support/ChildTest.h"
#include "support/ExternalTools.h"
#include "support/SoundServer.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <unistd.h>

namespace {

TMenuItem* Entry(TMenuItem* parent, const QString& caption)
{
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Caption() == caption)
            return parent->Items(i);
    return nullptr;
}

// Moves the bar as the user's drag does.
void Drag(TFlatScrollbar* bar, int value)
{
    bar->setSliderPosition(value);
    bar->triggerAction(QAbstractSlider::SliderMove);
}

class PollwickVolume : public PlayerTest {
protected:
    // The window with a back end of no volume of its own: the mixer's.
    std::unique_ptr<TFormPollwick> ShowWithPlugInBackEnd()
    {
        auto window = ShowWindow();
        window->DestroyPlayer();
        window->Playback.SetPlayer(std::make_unique<FakePlayer>());
        window->ReadVolume();
        return window;
    }

    // The window playing a tone of seconds with libmpv's output ao.
    std::unique_ptr<TFormPollwick> Playing(const QString& ao, double seconds)
    {
        FolderOverrides outputs = GetFolderOverrides();
        outputs.audioOutput = ao;
        const ScopedFolderOverrides withOutput(outputs);
        auto window = ShowWindow(MakeSongs(1, seconds));
        EXPECT_TRUE(ProcessUntil([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
        return window;
    }

    // A file played and stopped on the tests' own sound server, which then stops where it is, as
    // a server stuck on a device: for ten seconds the window's timers, the volume's among them,
    // keep running, a timer of this test's fires on time, and a click on the bar still sets the
    // level.
    void KeepAnsweringWhileTheServerHangs()
    {
        SoundServer server(temp.Path());
        ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
        auto window = Playing(QStringLiteral("pulse"), 20);
        ASSERT_TRUE(ProcessUntil([&] { return server.SinkInputs().size() == 1; }));
        QTest::mouseClick(window->ButtonStop, Qt::LeftButton);
        ASSERT_EQ(window->GetPlayer()->GetMode(), PlayerMode::Stopped);
        server.Freeze();

        QTimer ticker;
        QElapsedTimer sinceTick;
        qint64 longestWait = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestWait = qMax(longestWait, sinceTick.restart());
        });
        ticker.start(100);
        sinceTick.start();
        QTest::qWait(10000);
        EXPECT_LT(longestWait, 2000) << "the event loop stood still";
        EXPECT_TRUE(window->VolumeTimer->Enabled());

        const int before = window->Volume->value();
        QTest::mouseClick(window->Volume, Qt::LeftButton, {}, QPoint(20, window->Volume->height() / 2));
        EXPECT_LT(window->Volume->value(), before);
        EXPECT_NEAR(window->GetPlayer()->GetVolume(), window->Volume->value() * 100.0 / 65535, 0.01);
    }
};

TEST_F(PollwickVolume, APlugInBackEndsBarReachesTheMixerOnBothChannels)
{
    auto window = ShowWithPlugInBackEnd();
    EXPECT_EQ(window->Volume->value(), 0x4000) << "read from the mixer's right channel";
    Drag(window->Volume, 32768);
    ASSERT_FALSE(mixer->sets.isEmpty());
    EXPECT_EQ(mixer->sets.last(), 32768u * 65537u);
    const int before = mixer->sets.size();
    window->Volume->setValue(100);
    EXPECT_EQ(mixer->sets.size(), before) << "only the user's moves set the volume";
}

TEST_F(PollwickVolume, TheMenuChecksByTheBarAndSetsTheChosenShare)
{
    auto window = ShowWithPlugInBackEnd();
    window->VolumeTimer->SetEnabled(false);
    window->Volume->setValue(32768);
    window->PlayMenuPopup();
    const TMenuItem* sixty = Entry(window->PopupVolume, "60%");
    ASSERT_NE(sixty, nullptr);
    EXPECT_TRUE(sixty->isChecked());
    TMenuItem* eighty = Entry(window->PopupVolume, "80%");
    eighty->trigger();
    EXPECT_EQ(window->Volume->value(), 52428);
    EXPECT_EQ(mixer->sets.last(), 52428u * 65537u);
    EXPECT_TRUE(eighty->isChecked());
    EXPECT_FALSE(sixty->isChecked());
}

TEST_F(PollwickVolume, WithNothingToSetTheBarAndTheEntriesAreDisabled)
{
    mixer->channels = -1; // no mixer
    auto window = ShowWithPlugInBackEnd();
    EXPECT_TRUE(window->Volume->isVisible());
    EXPECT_FALSE(window->Volume->isEnabled());
    EXPECT_FALSE(window->PopupVolume->isEnabled());
    for (int i = 0; i < window->PopupVolume->Count(); ++i)
        EXPECT_FALSE(window->PopupVolume->Items(i)->isEnabled());
    QTest::mouseClick(window->Volume, Qt::LeftButton, {}, QPoint(window->Volume->width() - 20, window->Volume->height() / 2));
    EXPECT_TRUE(mixer->sets.isEmpty());

    // A mixer that appears is found by the next reading.
    mixer->channels = 0x80008000;
    window->VolumeTimerTimer(window.get());
    EXPECT_TRUE(window->Volume->isEnabled());
    EXPECT_TRUE(window->PopupVolume->Items(0)->isEnabled());
    EXPECT_EQ(window->Volume->value(), 0x8000);
}

TEST_F(PollwickVolume, WithoutAnOutputVolumeTheDefaultBackEndSetsItsOwn)
{
    mixer->channels = -1; // the card's mixer plays no part
    auto window = ShowWindow();
    EXPECT_TRUE(window->Volume->isEnabled());
    EXPECT_EQ(window->Volume->value(), 65535) << "the full level before anything plays";
    // Set while nothing plays, the level waits for the next file's output.
    Drag(window->Volume, 32768);
    window->Playback.Playlist.Add(MakeSongs(1, 3).value(0));
    window->PlayCurrent();
    ASSERT_TRUE(ProcessUntil([&] { return window->GetPlayer()->GetMode() == PlayerMode::Playing; }));
    window->VolumeTimerTimer(window.get());
    EXPECT_NEAR(window->GetPlayer()->GetVolume(), 50, 0.01);
    EXPECT_EQ(window->Volume->value(), 32768);
    // A click on the bar's right part raises it by a page.
    QTest::mouseClick(window->Volume, Qt::LeftButton, {}, QPoint(window->Volume->width() - 20, window->Volume->height() / 2));
    EXPECT_NEAR(window->GetPlayer()->GetVolume(), (32768 + 6553) * 100.0 / 65535, 0.01);
    // Set by other means, the level comes back to the bar.
    window->GetPlayer()->SetVolume(25);
    window->VolumeTimerTimer(window.get());
    EXPECT_EQ(window->Volume->value(), 16384);
    EXPECT_TRUE(mixer->sets.isEmpty());
}

TEST_F(PollwickVolume, OnASoundServerTheProgramsStreamFollowsTheBarAndTheBarTheStream)
{
    const SoundServer server(temp.Path());
    ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
    auto window = Playing(QStringLiteral("pulse"), 20);
    ASSERT_TRUE(ProcessUntil([&] { return server.SinkInputs().size() == 1; }));
    // The desktop's mixer names the stream after the program, not after the playback library.
    const QString program = QCoreApplication::applicationName();
    EXPECT_EQ(server.SinkInputs().value(0).applicationName, program);
    EXPECT_TRUE(server.SinkInputs().value(0).mediaName.endsWith(QStringLiteral(" - ") + program))
        << server.SinkInputs().value(0).mediaName.toStdString();

    Drag(window->Volume, 32768);
    ASSERT_TRUE(ProcessUntil([&] { return server.SinkInputs().value(0).volume == 32768; }))
        << server.SinkInputs().value(0).volume;
    window->VolumeTimerTimer(window.get());
    EXPECT_EQ(window->Volume->value(), 32768);

    // The desktop's mixer turns the stream down: the bar follows.
    ASSERT_TRUE(server.SetSinkInputVolume(server.SinkInputs().value(0).index, 16384));
    ASSERT_TRUE(ProcessUntil([&] {
        window->VolumeTimerTimer(window.get());
        return window->Volume->value() == 16384;
    })) << window->Volume->value();
    window->PlayMenuPopup();
    EXPECT_TRUE(Entry(window->PopupVolume, "20%")->isChecked());
    EXPECT_TRUE(mixer->sets.isEmpty());
    window->StopPlayback();
}

TEST_F(PollwickVolume, EveryNewOutputOnASoundServerGetsTheBarsLevel)
{
    // The test's server restores no stream's level: a new stream starts at the full level.
    const SoundServer server(temp.Path());
    ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
    auto window = Playing(QStringLiteral("pulse"), 20);
    ASSERT_TRUE(ProcessUntil([&] { return server.SinkInputs().size() == 1; }));
    const int firstStream = server.SinkInputs().value(0).index;
    Drag(window->Volume, 32768);
    ASSERT_TRUE(ProcessUntil([&] { return server.SinkInputs().value(0).volume == 32768; }));

    // 48 kHz mono after 44.1 kHz stereo: the next file needs an output of its own.
    const QString mono = temp.File("songs/mono.mp3");
    RunTool("lame", {"--quiet", "-m", "m", "--resample", "48", temp.File("songs/0.wav"), mono});
    window->Playback.Playlist.Add(mono);
    QTest::mouseClick(window->ButtonNext, Qt::LeftButton);
    ASSERT_TRUE(PlaysOn(*window, mono));
    ASSERT_TRUE(ProcessUntil([&] {
        const QList<SoundServer::SinkInput> inputs = server.SinkInputs();
        return inputs.size() == 1 && inputs[0].index != firstStream;
    })) << "a stream of its own";
    EXPECT_TRUE(ProcessUntil([&] { return server.SinkInputs().value(0).volume == 32768; }))
        << server.SinkInputs().value(0).volume;
    window->VolumeTimerTimer(window.get());
    EXPECT_EQ(window->Volume->value(), 32768);
    window->StopPlayback();
}

// In a child with an alarm, so that a window waiting for the server ends the child, not the suite.
TEST_F(PollwickVolume, TheWindowKeepsAnsweringOnAServerThatStopsAnswering)
{
    RunInAChildUnderAnAlarm([this] { KeepAnsweringWhileTheServerHangs(); });
}

} // namespace
