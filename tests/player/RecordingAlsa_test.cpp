// The recorder window on ALSA's default capture device, through the test configurations. Each
// case sets its configuration before the process's first ALSA call.

#include "RecorderWindowTest.h"

#include "../capture/CaptureTestSupport.h"
#include "capture/WaveRecorders.h"
#include "platform/wave/WaveIn.h"
#include "support/ExternalTools.h"
#include "support/TestAlsa.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QTest>
#include <atomic>

namespace {

class RecordingAlsa : public RecorderWindowTest {
protected:
    // A raw mono 8-bit 11025 Hz tone, longer than any recording of the test.
    QString MakeInfile()
    {
        const QString path = temp.File("tone.raw");
        const ToolRun sox = RunTool(QStringLiteral("sox"),
                                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("11025"), QStringLiteral("-c"),
                                     QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("8"), QStringLiteral("-e"),
                                     QStringLiteral("unsigned-integer"), QStringLiteral("-t"), QStringLiteral("raw"), path,
                                     QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("sine"),
                                     QStringLiteral("300-3000")});
        EXPECT_EQ(sox.exitCode, 0) << sox.errors.toStdString();
        return path;
    }

    static void Choose(TFlatComboBox* combo, const QString& text)
    {
        combo->setCurrentIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    }
};

TEST_F(RecordingAlsa, TheWindowsFileHoldsTheDevicesInputInTheChosenFormat)
{
    const QString infile = MakeInfile();
    UseTestAlsaFileCapture(infile);
    auto window = ShowRecorder();
    Choose(window->ComboCanali, QStringLiteral("Mono"));
    Choose(window->ComboBits, QStringLiteral("8"));
    Choose(window->ComboFrequenza, QStringLiteral("11025"));
    // The device is not paced: after three buffers the callback pauses it, and the test stops.
    std::atomic<int> buffers = 0;
    TStockAudioRecorder* recorder = window->AudioRecorder;
    // The file plugin reads no more than its own buffer at a time.
    recorder->SetBufferLength(100);
    recorder->OnFilter = [&](TObject*, const char*, int) {
        if (++buffers == 3)
            recorder->SetPaused(true);
    };
    const QString take = temp.File("take.wav");
    window->EditFileDestinazione->setText(take);
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(window->IsRecording) << window->LblErrore->Hint().toStdString();
    ASSERT_TRUE(ProcessUntil([&] { return recorder->GetPaused(); }));
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    ASSERT_TRUE(ProcessUntil([&] { return !recorder->Active(); }));

    const WaveFileInfo info = ReadWaveFileInfo(take);
    ASSERT_TRUE(info.valid);
    EXPECT_GT(info.dataSize, 0);
    EXPECT_EQ(Soxi(take, QStringLiteral("-r")), QStringLiteral("11025"));
    EXPECT_EQ(Soxi(take, QStringLiteral("-c")), QStringLiteral("1"));
    EXPECT_EQ(Soxi(take, QStringLiteral("-b")), QStringLiteral("8"));
    EXPECT_TRUE(ReadFile(take).mid(info.dataOffset, info.dataSize) == ReadFile(infile).left(info.dataSize));
    window->close();
}

TEST_F(RecordingAlsa, WithoutADeviceTheWindowShowsAlsasText)
{
    UseTestAlsaNoOutput();
    if (WaveInSystem().Get().DeviceCount() > 0)
        GTEST_SKIP() << "this machine has a sound card";
    auto window = ShowRecorder();
    window->EditFileDestinazione->setText(temp.File("take.wav"));
    QTest::mouseClick(window->ButtonRec, Qt::LeftButton);
    EXPECT_FALSE(window->IsRecording);
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione"));
    EXPECT_FALSE(window->LblErrore->Hint().isEmpty());
    EXPECT_TRUE(window->ComboDestinazione->Items().Count() == 0);
    window->close();
}

} // namespace
