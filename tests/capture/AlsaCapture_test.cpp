#include "CaptureTestSupport.h"
#include "capture/WaveMixer.h"
#include "capture/WaveRecorders.h"
#include "platform/wave/Mixer.h"
#include "platform/wave/WaveIn.h"
#include "support/ChildTest.h"
#include "support/ExternalTools.h"
#include "support/FakeMessageBoxes.h"
#include "support/TestAlsa.h"
#include "support/SoundServer.h"
#include "support/TestSandbox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

struct CaptureCase {
    TPCMFormat format;
    const char* name;
};

class AlsaCapture : public ::testing::TestWithParam<CaptureCase> {};

// A raw tone in the format, longer than any recording of the test.
QString MakeInfile(const TempFolder& folder, const TWaveFormatEx& format)
{
    const QString path = folder.File(QStringLiteral("tone.raw"));
    const ToolRun sox = RunTool(QStringLiteral("sox"),
        {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(format.nSamplesPerSec), QStringLiteral("-c"),
         QString::number(format.nChannels), QStringLiteral("-b"), QString::number(format.wBitsPerSample),
         QStringLiteral("-e"), format.wBitsPerSample == 8 ? QStringLiteral("unsigned-integer") : QStringLiteral("signed-integer"),
         QStringLiteral("-t"), QStringLiteral("raw"), path, QStringLiteral("synth"), QStringLiteral("3"),
         QStringLiteral("sine"), QStringLiteral("300-3000")});
    EXPECT_EQ(sox.exitCode, 0) << sox.errors.toStdString();
    return path;
}

// The default device records the infile: the WAV holds its start, byte for byte.
TEST_P(AlsaCapture, RecordsTheDefaultDevicesInputInTheFormat)
{
    TempFolder folder;
    TWaveFormatEx format;
    SetPCMAudioFormatS(format, GetParam().format);
    const QString infile = MakeInfile(folder, format);
    UseTestAlsaFileCapture(infile);
    ScopedFakeMessageBoxes boxes;

    TStockAudioRecorder recorder(nullptr);
    recorder.SetAsync(true);
    recorder.SetPCMFormat(GetParam().format);
    recorder.SetBufferLength(100);
    // The device is not paced: after three buffers the callback pauses it, and the test stops.
    std::atomic<int> buffers = 0;
    recorder.OnFilter = [&](TObject*, const char*, int) {
        if (++buffers == 3)
            recorder.SetPaused(true);
    };
    const QString path = folder.File(QStringLiteral("take.wav"));
    ASSERT_TRUE(recorder.RecordToFile(path)) << recorder.GetLastErrorText().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return recorder.GetPaused(); }));
    recorder.SetActive(false);
    ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active(); }));

    const WaveFileInfo info = ReadWaveFileInfo(path);
    ASSERT_TRUE(info.valid);
    const qint64 buffer = CalcWaveBufferSize(format, 100);
    EXPECT_GE(info.dataSize, 3 * buffer);
    EXPECT_LE(info.dataSize, 5 * buffer);
    EXPECT_EQ(Soxi(path, QStringLiteral("-r")), QString::number(format.nSamplesPerSec));
    EXPECT_EQ(Soxi(path, QStringLiteral("-c")), QString::number(format.nChannels));
    EXPECT_EQ(Soxi(path, QStringLiteral("-b")), QString::number(format.wBitsPerSample));
    EXPECT_EQ(Soxi(path, QStringLiteral("-s")), QString::number(info.dataSize / format.nBlockAlign));
    EXPECT_TRUE(ReadFile(path).mid(46, info.dataSize) == ReadFile(infile).left(info.dataSize));
    EXPECT_EQ(boxes->boxes.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AlsaCapture,
                         ::testing::Values(CaptureCase{Stereo16bit44100Hz, "Stereo16bit44100Hz"},
                                           CaptureCase{Mono8Bit8000Hz, "Mono8Bit8000Hz"},
                                           CaptureCase{Stereo16bit48000Hz, "Stereo16bit48000Hz"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The device's reader hands back a first small buffer and is held there while the device goes
// on capturing; a pause or a stop asked for meanwhile ends the capture once the reader is let go,
// with what the device captured in the second buffer, in order.
TEST(AlsaWaveIn, APauseOrAStopKeepsWhatTheDeviceCaptured)
{
    TempFolder folder;
    TWaveFormatEx format;
    SetPCMAudioFormatS(format, Mono8Bit8000Hz);
    const QString infile = MakeInfile(folder, format);
    UseTestAlsaFileCapture(infile);
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "stop");
        std::mutex lock;
        std::condition_variable changed;
        bool firstBack = false;
        bool released = false;
        QByteArray first(800, '\0');
        QByteArray second(16000, '\0');
        WaveInBuffer firstBuffer{first.data(), first.size()};
        WaveInBuffer secondBuffer{second.data(), second.size()};
        const WaveInNotify notify = [&](WaveInMessage message, WaveInBuffer* buffer, int) {
            if (message != WaveInMessage::Data || buffer != &firstBuffer)
                return;
            std::unique_lock held(lock);
            firstBack = true;
            changed.notify_all();
            changed.wait(held, [&] { return released; });
        };
        std::unique_ptr<IWaveIn> device;
        ASSERT_EQ(WaveInSystem().Get().Open(DefaultWaveInDevice, {8000, 1, 8}, notify, device), 0);
        device->AddBuffer(&firstBuffer);
        device->AddBuffer(&secondBuffer);
        ASSERT_EQ(device->Start(), 0);
        {
            std::unique_lock held(lock);
            ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(10), [&] { return firstBack; }));
        }
        std::thread ending([&] {
            if (pause) {
                EXPECT_EQ(device->Stop(), 0);
            }
            EXPECT_EQ(device->Reset(), 0);
        });
        {
            const std::lock_guard held(lock);
            released = true;
        }
        changed.notify_all();
        ending.join();
        EXPECT_GT(secondBuffer.recorded, 0);
        EXPECT_TRUE(second.left(secondBuffer.recorded) == ReadFile(infile).mid(first.size(), secondBuffer.recorded));
        EXPECT_EQ(device->Close(), 0);
    }
}

enum class Loss { ServerEnds, SinkUnloaded, ServerFreezes };

struct DeviceLoss {
    const char* name;
    Loss loss;
    bool stopAtOnce;
};

class AlsaDeviceLost : public ::testing::TestWithParam<DeviceLoss> {};

// Records through the test's own sound server, paced in real time, and takes the device away
// after a few buffers. Left alone, the recording ends with its file finished and the device's
// error told; a stop asked for at once returns and finishes the file all the same, also when
// the server hangs and the reader with it.
void RecordUntilTheDeviceIsLost(const DeviceLoss& loss)
{
    TempFolder folder;
    SoundServer server(folder.Path());
    ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
    UseTestAlsaSoundServer();
    ScopedFakeMessageBoxes boxes;
    TStockAudioRecorder recorder(nullptr);
    recorder.SetAsync(true);
    recorder.SetPCMFormat(Stereo16bit44100Hz);
    recorder.SetBufferLength(100);
    std::atomic<int> buffers = 0;
    recorder.OnFilter = [&](TObject*, const char*, int) { ++buffers; };
    int errors = 0;
    QString text;
    recorder.OnError = [&](TObject*) {
        ++errors;
        text = recorder.GetLastErrorText();
    };
    const QString path = folder.File(QStringLiteral("take.wav"));
    ASSERT_TRUE(recorder.RecordToFile(path)) << recorder.GetLastErrorText().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return buffers >= 3; }));
    switch (loss.loss) {
    case Loss::ServerEnds: server.End(); break;
    case Loss::SinkUnloaded: ASSERT_TRUE(server.UnloadSink()); break;
    case Loss::ServerFreezes: server.Freeze(); break;
    }
    QElapsedTimer stopping;
    stopping.start();
    if (loss.stopAtOnce)
        recorder.SetActive(false);
    ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active() && (loss.stopAtOnce || errors > 0); }));
    if (loss.stopAtOnce) {
        // A stop that waits for a hung server's answer takes a minute, until the plug-in gives up.
        EXPECT_LT(stopping.elapsed(), 20000);
    } else {
        EXPECT_EQ(errors, 1);
        EXPECT_LT(recorder.LastError(), 0);
        EXPECT_EQ(text, WaveInSystem().Get().ErrorText(recorder.LastError()));
        EXPECT_FALSE(text.isEmpty());
    }

    const WaveFileInfo info = ReadWaveFileInfo(path);
    ASSERT_TRUE(info.valid);
    EXPECT_GE(info.dataSize, 3 * CalcWaveBufferSize(info.format, 100));
    EXPECT_EQ(info.dataSize % 4, 0);
    EXPECT_EQ(QFileInfo(path).size(), 46 + info.dataSize);
    EXPECT_EQ(Soxi(path, QStringLiteral("-s")), QString::number(info.dataSize / 4));
    EXPECT_EQ(boxes->boxes.size(), 0);
}

// In a child with an alarm, so that a recorder waiting for a device that is gone ends the child
// and not the suite. The child is a fresh run of this program: ALSA reads its configuration once.
TEST_P(AlsaDeviceLost, TheRecordingEndsWithItsFileFinished)
{
    RunInAChildUnderAnAlarm([this] { RecordUntilTheDeviceIsLost(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(Losses, AlsaDeviceLost,
                         ::testing::Values(DeviceLoss{"ServerEnds", Loss::ServerEnds, false},
                                           DeviceLoss{"SinkUnloaded", Loss::SinkUnloaded, false},
                                           DeviceLoss{"ServerEndsAndStopAtOnce", Loss::ServerEnds, true},
                                           DeviceLoss{"ServerFreezesAndStopAtOnce", Loss::ServerFreezes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlsaWithoutACard, CountsAreZeroAndARecordingFailsWithAlsasText)
{
    UseTestAlsaNoOutput();
    if (WaveInSystem().Get().DeviceCount() > 0)
        GTEST_SKIP() << "this machine has a sound card";
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("take.wav"), "an older take");
    TStockAudioRecorder recorder(nullptr);
    EXPECT_EQ(recorder.GetNumDevs(), 0);
    EXPECT_EQ(recorder.GetDeviceFormats().size(), 0u);
    QString text;
    recorder.OnError = [&](TObject*) { text = recorder.GetLastErrorText(); };
    ASSERT_TRUE(recorder.RecordToFile(path));
    ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active(); }));
    EXPECT_LT(recorder.LastError(), 0);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, WaveInSystem().Get().ErrorText(recorder.LastError()));
    EXPECT_EQ(ReadFile(path), QByteArray("an older take"));
    recorder.OnError = {};
    EXPECT_THROW(recorder.SetDeviceID(0), EWaveAudioSysError);
}

TEST(AlsaWithoutACard, TheMixerHasNothingAndNeverRaises)
{
    UseTestAlsaNoOutput();
    if (MixerSystem().Get().CardCount() > 0)
        GTEST_SKIP() << "this machine has a sound card";
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.MixerCount(), 0);
    EXPECT_EQ(mixer.DestinationCount(), 0);
    EXPECT_EQ(mixer.LineCount(), 0);
    EXPECT_LT(mixer.Master()->LastError(), 0); // the open's result
    EXPECT_FALSE(mixer.ErrorText(mixer.Master()->LastError()).isEmpty());
    EXPECT_EQ(mixer.Master()->Volume(), -1);
    EXPECT_TRUE(mixer.Master()->Mute());
    EXPECT_EQ(mixer.MixerName(), QString());
}

} // namespace
