/*
 * Exercises AlsaWaveOut through WaveSystem against three test ALSA setups. One writes the output
 * to a file, so every frame written can be compared byte for byte. One routes through a sound
 * server, to check that the reported delay reaches 0. One has no device, to check the error text.
 */
#include "platform/wave/AlsaWaveOut.h"
#include "support/SoundServer.h"
#include "support/TestAlsa.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// Interleaved stereo: frames × 2 samples counting up from first, so frames that are lost or
// reordered change the bytes.
std::vector<qint16> Ramp(int frames, qint16 first)
{
    std::vector<qint16> samples(static_cast<size_t>(frames) * 2);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

// Two bytes per qint16 sample, in memory order.
QByteArray Bytes(const std::vector<qint16>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(samples.size() * 2));
}

} // namespace

TEST(AlsaWaveOut, DefaultOutputTakesEveryFrameThroughPauseDropAndDrain)
{
    TempFolder folder;
    const QString outputFile = folder.File(QStringLiteral("out.raw"));
    UseTestAlsaFileOutput(outputFile);
    QString error;
    std::unique_ptr<IWaveOut> output = WaveSystem().Get().OpenOutput(WaveFormat{}, error);
    ASSERT_TRUE(output) << error.toStdString();

    const std::vector<qint16> first = Ramp(30000, 1);
    const std::vector<qint16> second = Ramp(5000, -20000);
    EXPECT_TRUE(output->Write(first.data(), 30000).ok);
    EXPECT_TRUE(output->Pause().ok);
    EXPECT_TRUE(output->Resume().ok);
    EXPECT_TRUE(output->Write(second.data(), 5000).ok);
    EXPECT_GE(output->Delay(), 0);
    EXPECT_TRUE(output->Drain().ok);
    EXPECT_EQ(output->Delay(), 0);
    // After Drain, Drop has nothing left to discard, and the write after it must still reach the
    // output.
    output->Drop();
    EXPECT_TRUE(output->Write(first.data(), 100).ok);
    output.reset();

    // Pause and Resume must lose nothing. The last write held 100 frames: 100 × 2 samples × 2
    // bytes = 400 bytes of the first ramp.
    const QByteArray expected = Bytes(first) + Bytes(second) + Bytes(first).left(400);
    EXPECT_EQ(ReadFile(outputFile), expected);
}

// Through the pulse plug-in the delay after the last frame often stays above 0 for good (a few
// frames, or thousands), while the stream is in an underrun: that counts as everything heard.
TEST(AlsaWaveOut, PlaybackEndsWhenTheOutputGoesThroughASoundServer)
{
    TempFolder folder;
    const SoundServer server(folder.Path());
    ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
    UseTestAlsaSoundServer();
    const std::vector<qint16> tenthOfASecond = Ramp(4410, 1);
    // Not every stream shows it: several are played.
    for (int stream = 0; stream < 3; ++stream) {
        QString error;
        std::unique_ptr<IWaveOut> output = WaveSystem().Get().OpenOutput(WaveFormat{}, error);
        ASSERT_TRUE(output) << error.toStdString();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(output->Write(tenthOfASecond.data(), 4410).ok);
        // WaitFor polls Delay until it reaches 0; on failure the message shows the delay that was
        // left.
        EXPECT_TRUE(WaitFor([&] { return output->Delay() == 0; })) << "stream " << stream << ": " << output->Delay();
    }
}

TEST(AlsaWaveOut, AnOutputThatCannotOpenGivesAlsasReason)
{
    UseTestAlsaNoOutput();
    QString error;
    EXPECT_FALSE(WaveSystem().Get().OpenOutput(WaveFormat{}, error));
    // The reason is ALSA's own error text, passed back through error.
    EXPECT_EQ(error, QStringLiteral("No such device"));
}
