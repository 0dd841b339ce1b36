// The recorder window on ALSA's default capture device, through the test configurations. Each
// case sets its configuration before the process's first ALSA call.

#include "RecorderWindowTest.h"

#include "../capture/CaptureTestSupport.h"
#include "capture/WaveRecorders.h"
#include "platform/wave/WaveIn.h"
#include "support/ChildTest.h"
#include "support/ExternalTools.h"
#include "support/SoundServer.h"
#include "support/TestAlsa.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/StdCtrls.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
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
    ASSERT_TRUE(ProcessUntil([&] { return !window->IsRecording; }));
    EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione"));
    EXPECT_FALSE(window->LblErrore->Hint().isEmpty());
    EXPECT_TRUE(window->ComboDestinazione->Items().Count() == 0);
    window->close();
}

// The recorder window on the test's own sound server, paced in real time, which the test freezes
// as a sound server that hangs (stuck on a device). A call that waited for it would wait half a
// minute, for the plug-in's own time limit, or for ever: each case runs in a child under an
// alarm.
class RecordingOnASoundServer : public RecordingAlsa {
protected:
    // A click the window takes without waiting on the server.
    static constexpr qint64 AtOnceMs = 3000;

    QString Take() const { return temp.File("take.wav"); }

    // Clicks the window's record or stop button; how long the click took.
    static qint64 ClickRec(TFormRecording& window)
    {
        QElapsedTimer click;
        click.start();
        QTest::mouseClick(window.ButtonRec, Qt::LeftButton);
        return click.elapsed();
    }

    // The take is a WAV file whose sizes match its length, with audio in it.
    void ExpectAValidTake()
    {
        const WaveFileInfo info = ReadWaveFileInfo(Take());
        ASSERT_TRUE(info.valid);
        EXPECT_GT(info.dataSize, 0);
        EXPECT_EQ(info.dataSize % info.format.nBlockAlign, 0);
        EXPECT_EQ(QFileInfo(Take()).size(), info.dataOffset + info.dataSize);
        EXPECT_EQ(Soxi(Take(), QStringLiteral("-s")), QString::number(info.dataSize / info.format.nBlockAlign));
    }

    void RecordWithTheServerFrozen()
    {
        SoundServer server(temp.Path());
        ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
        UseTestAlsaSoundServer();
        auto window = ShowRecorder();
        window->EditFileDestinazione->setText(Take());
        server.Freeze();
        QElapsedTimer wait;
        wait.start();
        EXPECT_LT(ClickRec(*window), AtOnceMs);
        EXPECT_TRUE(window->IsRecording);
        EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Apertura del dispositivo audio..."));
        ASSERT_TRUE(Shows(*window, QStringLiteral("Errore in fase di registrazione")));
        // Ten seconds of the window's, with room for a busy machine; the plug-in's are thirty.
        EXPECT_LT(wait.elapsed(), 20000);
        EXPECT_FALSE(window->IsRecording);
        EXPECT_EQ(window->LblErrore->Hint(), QStringLiteral("The sound device did not answer within 10 seconds."));
        ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
        EXPECT_FALSE(QFileInfo::exists(Take()));
        EXPECT_TRUE(boxes->boxes.isEmpty());
        window->close();
    }

    // Records for three seconds, freezes the server and waits for the window to say the device
    // no longer answers; then stops two seconds later, or lets the server run again first.
    void RecordThroughAFreeze(bool thaw)
    {
        SoundServer server(temp.Path());
        ASSERT_TRUE(server.Started()) << server.Errors().toStdString();
        UseTestAlsaSoundServer();
        auto window = ShowRecorder();
        window->EditFileDestinazione->setText(Take());
        EXPECT_LT(ClickRec(*window), AtOnceMs);
        ASSERT_TRUE(Shows(*window, QStringLiteral("Registrazione in corso...")));
        ProcessUntil([] { return false; }, 3000);
        server.Freeze();
        ASSERT_TRUE(Shows(*window, QStringLiteral("Il dispositivo audio non risponde: in attesa...")));
        EXPECT_TRUE(window->IsRecording);
        if (thaw) {
            server.Thaw();
            ExpectTheGapShown(*window);
        } else {
            ProcessUntil([] { return false; }, 2000);
        }
        EXPECT_LT(ClickRec(*window), AtOnceMs);
        EXPECT_FALSE(window->IsRecording);
        if (thaw) {
            EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Registrazione interrotta"));
        } else {
            EXPECT_EQ(window->LblErrore->Caption(), QStringLiteral("Errore in fase di registrazione"));
            EXPECT_EQ(window->LblErrore->Hint(),
                      QStringLiteral("The sound device stopped answering: the recording holds what came before."));
        }
        ASSERT_TRUE(ProcessUntil([&] { return !window->AudioRecorder->Active(); }));
        ExpectAValidTake();
        EXPECT_TRUE(boxes->boxes.isEmpty());
        window->close();
    }

    // The recording goes on, and the status tells the silence's length: the freeze's and more.
    static void ExpectTheGapShown(const TFormRecording& window)
    {
        const QRegularExpression gap(QStringLiteral("^Registrazione in corso\\.\\.\\. \\(dispositivo muto per "
                                                    "([0-9]+[.,][0-9]) s\\)$"));
        ASSERT_TRUE(WaitFor([&] { return gap.match(window.LblErrore->Caption()).hasMatch(); }))
            << window.LblErrore->Caption().toStdString();
        const QString seconds = gap.match(window.LblErrore->Caption()).captured(1);
        EXPECT_GE(QLocale().toDouble(seconds), 3.0) << seconds.toStdString();
        EXPECT_TRUE(window.IsRecording);
    }
};

TEST_F(RecordingOnASoundServer, RecordOnAServerThatStopsAnsweringReturnsAtOnceAndTheErrorComesWithinTenSeconds)
{
    RunInAChildUnderAnAlarm([this] { RecordWithTheServerFrozen(); });
}

TEST_F(RecordingOnASoundServer, StopOnAServerThatStopsAnsweringShowsTheErrorAndFinishesTheFile)
{
    RunInAChildUnderAnAlarm([this] { RecordThroughAFreeze(false); });
}

TEST_F(RecordingOnASoundServer, AServerThatStopsAnsweringAndAnswersAgainLeavesTheRecordingGoingOn)
{
    RunInAChildUnderAnAlarm([this] { RecordThroughAFreeze(true); });
}

} // namespace
