/*
 * Drives the stock, memory and live wave recorders against a fake capture device, a message-box
 * catcher and a temporary folder, checking what reaches WAV files and streams and which events and
 * errors are told. Each test starts a recording and feeds audio through the fake device with
 * Record, which waits until the recorder has queued its buffers again before filling more, then
 * stops and waits for the close. Most tests run once with callbacks on the GUI thread and once on
 * the async thread, comparing data byte for byte with FakeRecording.
 */
#include "CaptureTestSupport.h"
#include "capture/WaveRecorders.h"
#include "support/FakeMessageBoxes.h"
#include "support/ExternalTools.h"
#include "support/FakeWaveIn.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr qint64 CdBufferBytes = 176400; // one second of 44.1 kHz stereo 16 bit

class WaveRecorders : public ::testing::Test {
protected:
    // Every test starts from 44.1 kHz stereo 16-bit, and the handlers only count or collect, so
    // tests can check how often events came and what levels were reported.
    WaveRecorders()
    {
        recorder.SetPCMFormat(Stereo16bit44100Hz);
        recorder.OnActivate = [this](TObject*) { ++activations; };
        recorder.OnDeactivate = [this](TObject*) { ++deactivations; };
        recorder.OnLevel = [this](TObject*, int level) { levels.push_back(level); };
    }

    // Records bytes, then lets the recorder take the full buffers and queue them again; stops
    // early when the recording ends.
    void Record(qint64 bytes)
    {
        // Ready once every buffer the recorder owns is back in the device's queue, or once the
        // recording is ending and no more will be queued.
        const auto ready = [&] { return device->Queued() == recorder.BufferCount() || Ending(); };
        qint64 done = 0;
        while (done < bytes && !Ending()) {
            ASSERT_TRUE(ProcessUntil(ready));
            // Fills at most one second per round. Fill answers how many bytes went in, and a round
            // that ends the recording also ends the loop.
            done += device->Fill(qMin(bytes - done, CdBufferBytes));
        }
        // Waits once more so the recorder has taken the buffers just filled before the caller
        // checks anything.
        ProcessUntil(ready);
    }

    // True from the moment a stop begins, not only once it is done, so Record never waits on
    // buffers a closing recorder will not queue again.
    bool Ending() const { return !recorder.Active() || recorder.Closing(); }

    // The errors told from now on, and the last one's text.
    void CountErrors()
    {
        errors = 0;
        errorText.clear();
        // The text is read inside the handler, while the error being told is still the recorder's
        // last one.
        recorder.OnError = [this](TObject*) {
            ++errors;
            errorText = recorder.GetLastErrorText();
        };
    }

    // SetActive(false) may complete later on the event loop, so the wait for inactivity is
    // asserted.
    void StopAndWait()
    {
        recorder.SetActive(false);
        ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active(); }));
    }

    ScopedFakeWaveIn device;
    ScopedFakeMessageBoxes boxes;
    TempFolder folder;
    const QString path = folder.File(QStringLiteral("take.wav"));
    // Declared after the fake device, message boxes and folder, so the recorder is constructed
    // after them and destroyed before them. path likewise relies on folder being initialized
    // first, since members are initialized in declaration order.
    TStockAudioRecorder recorder{nullptr};
    int activations = 0;
    int deactivations = 0;
    std::vector<int> levels;
    int errors = 0;
    QString errorText;
};

TEST_F(WaveRecorders, TwoAndAHalfBuffersMakeTheFileOnEitherCallback)
{
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToFile(path));
        EXPECT_TRUE(recorder.Active());
        // A fresh start queues two buffers before any audio is taken.
        EXPECT_TRUE(ProcessUntil([&] { return device->Queued() == 2; }));
        // Two and a half seconds: two full buffers, plus a half-filled one that is written at the
        // stop.
        Record(2 * CdBufferBytes + CdBufferBytes / 2);
        StopAndWait();

        const WaveFileInfo info = ReadWaveFileInfo(path);
        ASSERT_TRUE(info.valid);
        EXPECT_EQ(info.dataSize, 441000);
        // The data starts 46 bytes in, so the file is 441000 + 46 = 441046 bytes.
        EXPECT_EQ(info.dataOffset, 46);
        EXPECT_EQ(QFileInfo(path).size(), 441046);
        EXPECT_EQ(GetPCMAudioFormat(info.format), Stereo16bit44100Hz);
        EXPECT_EQ(ReadFile(path).mid(46), FakeRecording(441000));
        EXPECT_EQ(device->format.sampleRate, 44100);
        EXPECT_EQ(device->format.channels, 2);
        EXPECT_EQ(device->format.bits, 16);
    }
    // One activation and one deactivation per round.
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(deactivations, 2);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), 0); // the last level at the close
    EXPECT_EQ(boxes->boxes.size(), 0);
}

TEST_F(WaveRecorders, AFileBeingRecordedDeclaresWhatItHoldsEverySecond)
{
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToFile(path));
        for (qint64 seconds = 1; seconds <= 3; ++seconds) {
            Record(CdBufferBytes);
            // The file as a killed program would leave it.
            const QByteArray image = ReadFile(path);
            ASSERT_EQ(image.size(), 46 + seconds * CdBufferBytes);
            // Offset 4 holds the RIFF size, which is the file length less its first 8 bytes, and
            // offset 42 holds the data size. Both match after each second, so the header is
            // rewritten as buffers are written, not only at the close.
            EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 4), quint32(image.size() - 8));
            EXPECT_EQ(qFromLittleEndian<quint32>(image.constData() + 42), quint32(seconds * CdBufferBytes));
        }
        StopAndWait();
        EXPECT_EQ(ReadWaveFileInfo(path).dataSize, 3 * CdBufferBytes);
    }
}

TEST_F(WaveRecorders, AsyncOpensTheDeviceOnlyOnceTheThreadIsReady)
{
    recorder.SetAsync(true);
    bool readyAtOpen = false;
    // The fake calls beforeOpen just before the open, so readyAtOpen records whether the callback
    // thread was up by then. After the stop the thread is gone.
    device->beforeOpen = [&] { readyAtOpen = recorder.ThreadReady(); };
    ASSERT_TRUE(recorder.RecordToFile(path));
    EXPECT_TRUE(readyAtOpen);
    StopAndWait();
    EXPECT_FALSE(recorder.ThreadReady());
}

// The open returns at once and the device answers later, on its own time; the file is made
// only once it has answered.
TEST_F(WaveRecorders, TheRecordingStartsWhenTheDeviceAnswersItsOpen)
{
    const QByteArray before("an older take");
    // With answersOpen false, the fake leaves each open pending until AnswerOpen.
    device->answersOpen = false;
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async);
        // The older take is written again before each round, so any early truncation of the file
        // would show.
        folder.Write(QStringLiteral("take.wav"), before);
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToFile(path));
        EXPECT_TRUE(recorder.Active());
        EXPECT_TRUE(recorder.Opening());
        // Runs events for a while with a predicate that never holds. The unchanged file and the
        // empty queue then show nothing was made before the answer.
        ProcessUntil([] { return false; }, 50);
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(device->Queued(), 0);

        device->AnswerOpen();
        // Once the open is answered, the opening ends and both buffers are queued.
        ASSERT_TRUE(ProcessUntil([&] { return !recorder.Opening() && device->Queued() == 2; }));
        Record(CdBufferBytes / 2);
        StopAndWait();
        EXPECT_EQ(ReadFile(path).mid(46), FakeRecording(CdBufferBytes / 2));
    }
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(deactivations, 2);
}

// A stop before the device has answered gives the open up at once: the device is closed
// unopened, an answer that comes later changes nothing, and the file is never made.
TEST_F(WaveRecorders, AStopBeforeTheDeviceAnswersClosesItUnopened)
{
    // Here the device is only ever closed, never opened, once per round. No activation is told
    // since no recording started, but each stop is told as a deactivation.
    device->answersOpen = false;
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async);
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToFile(path));
        recorder.SetActive(false);
        ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active(); }));
        device->AnswerOpen();
        ProcessUntil([] { return false; }, 50);
        EXPECT_FALSE(recorder.Active());
        EXPECT_FALSE(recorder.Opening());
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(deactivations, 2);
    EXPECT_EQ(device->opens, 0);
    EXPECT_EQ(device->closes, 2);
    EXPECT_EQ(boxes->boxes.size(), 0);
}

TEST_F(WaveRecorders, RecordToFileWhileRecordingFinishesTheFirstFile)
{
    const QString second = folder.File(QStringLiteral("second.wav"));
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToFile(path));
        Record(CdBufferBytes);
        // The second RecordToFile closes the first file, whose data size is already final when it
        // returns, and opens the device again. That gives four opens over the two rounds.
        ASSERT_TRUE(recorder.RecordToFile(second));
        EXPECT_EQ(ReadWaveFileInfo(path).dataSize, CdBufferBytes);
        Record(CdBufferBytes / 2);
        StopAndWait();
        EXPECT_EQ(ReadWaveFileInfo(second).dataSize, CdBufferBytes / 2);
    }
    EXPECT_EQ(device->opens, 4);
    EXPECT_EQ(device->closes, 4);
}

TEST_F(WaveRecorders, PauseAndResumeStopAndStartTheDevice)
{
    int pauses = 0;
    int resumes = 0;
    recorder.OnPause = [&](TObject*) { ++pauses; };
    recorder.OnResume = [&](TObject*) { ++resumes; };
    recorder.SetPaused(true); // before the open: the device opens stopped
    ASSERT_TRUE(recorder.RecordToFile(path));
    ProcessUntil([&] { return device->Queued() == 2; });
    EXPECT_EQ(device->starts, 0);
    // A stopped device takes no audio, so Fill answers 0.
    EXPECT_EQ(device->Fill(100), 0);
    recorder.SetPaused(false);
    EXPECT_EQ(device->starts, 1);
    Record(CdBufferBytes);
    // The repeated pause does not stop the device a second time. In all, OnPause is heard twice
    // and OnResume once.
    recorder.SetPaused(true);
    recorder.SetPaused(true);
    EXPECT_EQ(device->stops, 1);
    EXPECT_EQ(device->Fill(100), 0);
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(resumes, 1);
    StopAndWait();
    // Only the second recorded between the resume and the pause reached the file.
    EXPECT_EQ(ReadWaveFileInfo(path).dataSize, CdBufferBytes);
}

TEST_F(WaveRecorders, SettingsAreGuardedWhileTheDeviceIsOpen)
{
    // A length below 10 is raised to 10.
    recorder.SetBufferLength(5);
    EXPECT_EQ(recorder.BufferLength(), 10);
    recorder.SetBufferLength(1000);
    ASSERT_TRUE(recorder.RecordToFile(path));
    // Setting the format the recorder already has is allowed while open; only a change raises.
    EXPECT_NO_THROW(recorder.SetPCMFormat(Stereo16bit44100Hz));
    try {
        recorder.SetPCMFormat(Mono8Bit8000Hz);
        ADD_FAILURE() << "no exception";
    } catch (const EWaveAudioInvalidOperation& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Audio format cannot be changed while device is open"));
    }
    try {
        recorder.SetDeviceID(1);
        ADD_FAILURE() << "no exception";
    } catch (const EWaveAudioInvalidOperation& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("DeviceID cannot be changed while device is open"));
    }
    StopAndWait();
    // The id is still -1, as no device was chosen.
    EXPECT_EQ(recorder.DeviceID(), -1);
    try {
        // Stop on a closed device raises rather than doing nothing.
        recorder.Stop();
        ADD_FAILURE() << "no exception";
    } catch (const EWaveAudioInvalidOperation& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Device is aleardy close"));
    }
}

TEST_F(WaveRecorders, WhatHandlersRaiseOnTheCallbackThreadIsShownOnTheGuiThread)
{
    recorder.SetAsync(true);
    // A handler that raises on the callback thread does not end the recording. Each raise is shown
    // in a message box on the GUI thread.
    recorder.OnLevel = [](TObject*, int) { throw Exception(QStringLiteral("The level meter failed")); };
    ASSERT_TRUE(recorder.RecordToFile(path));
    Record(2 * CdBufferBytes);
    StopAndWait();
    ASSERT_TRUE(ProcessUntil([&] { return boxes->boxes.size() == 3; })); // two buffers and the close
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("The level meter failed"));
    EXPECT_EQ(ReadWaveFileInfo(path).dataSize, 2 * CdBufferBytes); // the recording went on
    EXPECT_EQ(deactivations, 1);
}

TEST_F(WaveRecorders, ABadDeviceIdRaisesUnlessOnErrorTakesIt)
{
    // Id 1 exists on the fake and 5 does not. The refusal raises, sets LastError and keeps the old
    // id.
    recorder.SetDeviceID(1);
    EXPECT_EQ(recorder.DeviceID(), 1);
    try {
        recorder.SetDeviceID(5);
        ADD_FAILURE() << "no exception";
    } catch (const EWaveAudioSysError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("No such device"));
    }
    EXPECT_NE(recorder.LastError(), 0);
    EXPECT_EQ(recorder.DeviceID(), 1);

    int errors = 0;
    // With OnError set, the same refusal is told to the handler instead of raised. The sender is
    // the recorder, reached through TWaveAudioIO for its error text.
    recorder.OnError = [&](TObject* sender) {
        ++errors;
        EXPECT_EQ(static_cast<TWaveAudioIO*>(static_cast<TStockAudioRecorder*>(sender))->GetLastErrorText(),
                  QStringLiteral("No such device"));
    };
    EXPECT_NO_THROW(recorder.SetDeviceID(7));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(recorder.DeviceID(), 1);
    // Going back to -1 clears the error.
    recorder.SetDeviceID(-1);
    EXPECT_EQ(recorder.LastError(), 0);
}

// The device refuses the format or cannot open, or the file cannot be made: the start is
// answered with the reason, and an existing file is left as it was.
TEST_F(WaveRecorders, AFailedStartLeavesAnExistingFileAsItWas)
{
    // Each case fails at a different step: the format query, the open, or making the file in a
    // folder that does not exist.
    struct FailedStart {
        const char* name;
        int queryError;
        int openError;
        const char* file;
    };
    const FailedStart starts[] = {
        {"format refused", -22, 0, "take.wav"},
        {"device busy", 0, -16, "take.wav"},
        {"file cannot be made", 0, 0, "missing/take.wav"},
    };
    const QByteArray before("an older take");
    folder.Write(QStringLiteral("take.wav"), before);
    for (const bool async : {false, true}) {
        for (const FailedStart& start : starts) {
            SCOPED_TRACE(testing::Message() << start.name << ", async " << async);
            CountErrors();
            recorder.SetAsync(async);
            device->queryError = start.queryError;
            device->openError = start.openError;
            const QString target = folder.File(QString::fromLatin1(start.file));
            // RecordToFile still answers true. The failure arrives later through OnError, and the
            // recorder goes inactive.
            ASSERT_TRUE(recorder.RecordToFile(target));
            ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active() && errors > 0; }));
            EXPECT_EQ(errors, 1);
            if (start.queryError != 0 || start.openError != 0) {
                // One of the two codes is always zero, so their sum is the code the fake was
                // given, which the fake words as Fake error followed by the code.
                EXPECT_EQ(errorText, QStringLiteral("Fake error %1").arg(start.queryError + start.openError));
            } else {
                EXPECT_TRUE(errorText.contains(target)) << errorText.toStdString();
                EXPECT_TRUE(errorText.contains(QStringLiteral("No such file or directory"))) << errorText.toStdString();
            }
            EXPECT_FALSE(recorder.Opening());
            // The older take at path is untouched in every case, including the two device failures
            // aimed at it.
            EXPECT_EQ(ReadFile(path), before);
        }
    }
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(device->opens, 2); // for the files that could not be made
    EXPECT_EQ(boxes->boxes.size(), 0);

    // Without OnError the reason is shown, as any error the callback meets.
    recorder.OnError = {};
    device->openError = -16;
    ASSERT_TRUE(recorder.RecordToFile(path));
    ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active() && boxes->boxes.size() == 1; }));
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Fake error -16"));
}

TEST_F(WaveRecorders, DestroyingAnActiveRecorderWaitsForTheClose)
{
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        auto active = std::make_unique<TStockAudioRecorder>(nullptr);
        // At 8-bit mono 8 kHz a second is 8000 bytes, so the 8300 bytes filled below are one
        // second and 300 bytes more.
        active->SetPCMFormat(Mono8Bit8000Hz);
        active->SetAsync(async);
        int deactivated = 0;
        active->OnDeactivate = [&](TObject*) { ++deactivated; };
        ASSERT_TRUE(active->RecordToFile(path));
        ProcessUntil([&] { return device->Queued() == 2; });
        device->Fill(8000 + 300);
        // Destroying the recorder closes the device and finishes the file before returning,
        // without telling OnDeactivate.
        active.reset();
        EXPECT_FALSE(device->IsOpen());
        EXPECT_EQ(deactivated, 0); // no events while destroying
        const WaveFileInfo info = ReadWaveFileInfo(path);
        EXPECT_EQ(info.dataSize, 8300);
        EXPECT_EQ(QFileInfo(path).size(), 46 + 8300);
    }
}

TEST_F(WaveRecorders, AStreamThatRefusesWritesStopsTheRecordingOnceWithWholeFrames)
{
    for (bool async : {false, true}) {
        SCOPED_TRACE(async);
        // The stream takes the 46-byte header, one second of audio and 1001 bytes more, then
        // refuses writes.
        FullAfterBuffer stream(46 + CdBufferBytes + 1001);
        stream.open(QIODevice::ReadWrite);
        CountErrors();
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToStream(&stream));
        Record(CdBufferBytes);
        ProcessUntil([&] { return device->Queued() == 2; });
        // This second overruns the stream. Of the 1001 bytes that still fit, only 1000 are kept, a
        // whole count of 4-byte frames.
        device->Fill(CdBufferBytes);
        ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active() && errors > 0; }));
        ProcessUntil([] { return false; }, 50);
        // The extra wait above shows that no second error follows. LastError is 1 for the refused
        // write.
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(recorder.LastError(), 1);
        EXPECT_TRUE(errorText.startsWith(QStringLiteral("The recording stopped: the file cannot be written.")))
            << errorText.toStdString();
        EXPECT_EQ(device->Fill(10), 0); // the device is closed

        TWaveFormatEx format;
        qint64 size = 0;
        qint64 offset = 0;
        // The header is read back from the stream itself, so its sizes were rewritten to match
        // what the stream took.
        ASSERT_TRUE(GetStreamWaveAudioInfo(stream, format, size, offset));
        EXPECT_EQ(size, CdBufferBytes + 1000);
        EXPECT_EQ(stream.size(), 46 + CdBufferBytes + 1000);
        EXPECT_EQ(stream.data().mid(46), FakeRecording(CdBufferBytes * 2).left(CdBufferBytes + 1000));
    }
}

// The device fails for good mid-recording, as one whose sound server ends. Left alone, the
// recording ends with what the device handed over, its file finished, and the device's error
// is told once; a stop asked for at once returns and finishes the file all the same.
TEST_F(WaveRecorders, DeviceLostEndsTheRecordingWithItsFileFinishedAndTheErrorTold)
{
    for (const bool async : {false, true}) {
        for (const bool stopAtOnce : {false, true}) {
            SCOPED_TRACE(testing::Message() << "async " << async << ", stop at once " << stopAtOnce);
            CountErrors();
            recorder.SetAsync(async);
            ASSERT_TRUE(recorder.RecordToFile(path));
            Record(CdBufferBytes + 1000);
            // Fail makes the device error for good. With stopAtOnce, a stop is asked for before
            // the failure has been handled.
            device->Fail(-ENODEV);
            if (stopAtOnce)
                recorder.SetActive(false);
            // With a stop at once, the recorder may end before any error is told, so only the end
            // is awaited.
            ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active() && (stopAtOnce || errors > 0); }));
            ProcessUntil([] { return false; }, 50);
            if (!stopAtOnce) {
                EXPECT_EQ(errors, 1);
                EXPECT_EQ(recorder.LastError(), -ENODEV);
                EXPECT_EQ(errorText, QStringLiteral("No such device"));
                // A stop after the recording has already ended is accepted.
                recorder.SetActive(false);
            }
            EXPECT_FALSE(recorder.Active());
            EXPECT_EQ(device->Fill(10), 0); // the device is closed

            const WaveFileInfo info = ReadWaveFileInfo(path);
            ASSERT_TRUE(info.valid);
            EXPECT_EQ(info.dataSize, CdBufferBytes + 1000);
            EXPECT_EQ(QFileInfo(path).size(), 46 + CdBufferBytes + 1000);
            EXPECT_EQ(ReadFile(path).mid(46), FakeRecording(CdBufferBytes + 1000));
            EXPECT_EQ(boxes->boxes.size(), 0);
        }
    }
}

// The device gives no audio for a while, as one whose sound server hangs: the recording waits
// for it and goes on when it answers again; a stop while it does not answer ends the recording
// with what came, its file finished, and tells why.
TEST_F(WaveRecorders, ADeviceThatStopsAnsweringKeepsTheRecordingWaitingUntilItAnswersOrAStop)
{
    std::mutex lock;
    std::vector<qint64> stalls; // -1 for each stall, the gap for each recovery
    // The stall handlers may run on the callback thread, so they and told share a mutex.
    recorder.OnStalled = [&](TObject*) {
        const std::lock_guard held(lock);
        stalls.push_back(-1);
    };
    recorder.OnRecovered = [&](TObject*, qint64 gap) {
        const std::lock_guard held(lock);
        stalls.push_back(gap);
    };
    const auto told = [&] {
        const std::lock_guard held(lock);
        // Takes the stalls heard so far and leaves the list empty.
        return std::exchange(stalls, {});
    };
    for (const bool async : {false, true}) {
        SCOPED_TRACE(async);
        CountErrors();
        recorder.SetAsync(async);
        ASSERT_TRUE(recorder.RecordToFile(path));
        Record(CdBufferBytes);
        device->Stall();
        ASSERT_TRUE(ProcessUntil([&] { return recorder.Stalled(); }));
        // Recover ends the stall, and OnRecovered receives the gap the fake was given, 4200.
        device->Recover(4200);
        ASSERT_TRUE(ProcessUntil([&] { return !recorder.Stalled(); }));
        Record(CdBufferBytes + 1000);
        device->Stall();
        ASSERT_TRUE(ProcessUntil([&] { return recorder.Stalled(); }));
        EXPECT_TRUE(recorder.Active());
        EXPECT_EQ(errors, 0);

        // A stop while stalled tells the error at once, inside SetActive, before the close
        // completes.
        recorder.SetActive(false);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(recorder.LastError(), WaveAudioCode::NotAnswering);
        EXPECT_EQ(errorText, QStringLiteral("The sound device stopped answering: the recording holds what came before."));
        ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active(); }));
        EXPECT_FALSE(recorder.Stalled());
        // Two stalls and one recovery, in the order they happened.
        EXPECT_EQ(told(), (std::vector<qint64>{-1, 4200, -1}));
        const WaveFileInfo info = ReadWaveFileInfo(path);
        ASSERT_TRUE(info.valid);
        // The file holds all the audio that came before the second stall.
        EXPECT_EQ(info.dataSize, 2 * CdBufferBytes + 1000);
        EXPECT_EQ(QFileInfo(path).size(), 46 + 2 * CdBufferBytes + 1000);
        EXPECT_EQ(ReadFile(path).mid(46), FakeRecording(2 * CdBufferBytes + 1000));
    }
    // A device that answers again before the stop leaves nothing to tell.
    CountErrors();
    // This run keeps the async setting left by the last round of the loop.
    ASSERT_TRUE(recorder.RecordToFile(path));
    Record(1000);
    device->Stall();
    device->Recover(3100);
    std::vector<qint64> heard;
    // Stall and recovery may be told from another thread, so what is heard accumulates until both
    // have arrived.
    ASSERT_TRUE(ProcessUntil([&] {
        const std::vector<qint64> more = told();
        heard.insert(heard.end(), more.begin(), more.end());
        return heard.size() == 2;
    }));
    EXPECT_EQ(heard, (std::vector<qint64>{-1, 3100}));
    StopAndWait();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(ReadWaveFileInfo(path).dataSize, 1000);
    EXPECT_EQ(boxes->boxes.size(), 0);
}

// A full disk, stood for by a file size limit, cuts a recording at several places: early in its
// first buffer, with a few kilobytes of a buffer left over, seconds in, at the stop, and where an
// odd count of 8-bit samples would need a pad byte. The recording stops and says why, and its
// file keeps its header: a WAV whose sizes match its length, holding the whole frames (an even
// count of bytes) that reached it.
TEST_F(WaveRecorders, HeaderSurvivesAFullDisk)
{
    // kept is room rounded down to whole frames and an even byte count. 1001 becomes 1000 with
    // 4-byte frames, and 5 * 176400 - 9870 = 872130 becomes 872128. With 1-byte frames, 13001
    // becomes 13000.
    struct Place {
        const char* name;
        TPCMFormat format;
        qint64 recorded; // bytes the device records before the stop
        qint64 room;     // bytes of samples the disk takes
        qint64 kept;     // bytes of samples the file holds
    };
    const Place places[] = {
        {"early in the first buffer", Stereo16bit44100Hz, CdBufferBytes, 1001, 1000},
        {"near the end of the first buffer", Stereo16bit44100Hz, CdBufferBytes, CdBufferBytes - 4999,
         CdBufferBytes - 5000},
        {"seconds in", Stereo16bit44100Hz, 6 * CdBufferBytes, 5 * CdBufferBytes - 9870, 5 * CdBufferBytes - 9872},
        {"at the stop", Stereo16bit44100Hz, 2 * CdBufferBytes + 9870, 2 * CdBufferBytes + 5001,
         2 * CdBufferBytes + 5000},
        {"an odd count of 8-bit samples", Mono8Bit8000Hz, 3 * 8000, 8000 + 5001, 8000 + 5000},
    };
    for (const bool async : {false, true}) {
        for (const Place& place : places) {
            SCOPED_TRACE(testing::Message() << place.name << ", async " << async);
            CountErrors();
            recorder.SetAsync(async);
            recorder.SetPCMFormat(place.format);
            {
                // The size limit holds only inside this block and counts the 46-byte header plus
                // room. The file is checked after the limit is lifted.
                const FileSizeLimit fullDisk(rlim_t(46 + place.room));
                ASSERT_TRUE(recorder.RecordToFile(path));
                Record(place.recorded);
                recorder.SetActive(false);
                ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active() && errors > 0; }));
            }
            ProcessUntil([] { return false; }, 50);
            EXPECT_EQ(errors, 1);
            // The reason ends with the system's text for a file too large.
            EXPECT_EQ(errorText.toStdString(), "The recording stopped: the file cannot be written. "
                                                   + QString::fromLocal8Bit(std::strerror(EFBIG)).toStdString());

            const qint64 kept = place.kept;
            const WaveFileInfo info = ReadWaveFileInfo(path);
            ASSERT_TRUE(info.valid);
            EXPECT_EQ(info.dataOffset, 46);
            EXPECT_EQ(info.dataSize, kept);
            EXPECT_EQ(QFileInfo(path).size(), 46 + kept);
            EXPECT_EQ(ReadFile(path).mid(46), FakeRecording(kept));
            // Python's wave module must read the file with the same channel count, sample width,
            // rate and frame count, kept / nBlockAlign.
            const ToolRun wave = RunPython(QStringLiteral("import sys, wave\n"
                                                          "w = wave.open(sys.argv[1])\n"
                                                          "print(w.getnchannels(), w.getsampwidth(), w.getframerate(),\n"
                                                          "      w.getnframes())"),
                                           {path});
            const TWaveFormatEx& format = info.format;
            EXPECT_EQ(wave.output.trimmed().toStdString(), QStringLiteral("%1 %2 %3 %4")
                                                               .arg(format.nChannels)
                                                               .arg(format.wBitsPerSample / 8)
                                                               .arg(format.nSamplesPerSec)
                                                               .arg(kept / format.nBlockAlign)
                                                               .toStdString())
                << wave.errors.toStdString();
        }
    }
}

TEST_F(WaveRecorders, ARecordingStopsBeforeItsDataWouldPassTheRiffSize)
{
    SparseStream stream;
    int errors = 0;
    recorder.OnError = [&](TObject*) { ++errors; };
    // 48 kHz stereo 16-bit is 192000 bytes a second, so each 60-second buffer holds 60 * 192000
    // bytes. The loop fills buffers until the recorder ends or 400 rounds pass.
    recorder.SetPCMFormat(Stereo16bit48000Hz);
    recorder.SetBufferLength(60000);
    ASSERT_TRUE(recorder.RecordToStream(&stream));
    const qint64 buffer = 60 * 192000;
    for (int round = 0; recorder.Active() && round < 400; ++round) {
        ProcessUntil([&] { return !recorder.Active() || device->Queued() == 2; });
        device->Fill(buffer);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(ProcessUntil([&] { return !recorder.Active(); }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(recorder.GetLastErrorText(), QStringLiteral("The recording stopped at the largest size a WAV file can hold."));
    // The data stops at MaxWaveDataSize rounded down to whole 4-byte frames. The RIFF size is that
    // plus 38, the header's 46 bytes less the first 8.
    const qint64 expected = MaxWaveDataSize - MaxWaveDataSize % 4;
    const QByteArray head = stream.Head();
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 42), quint32(expected));
    EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 4), quint32(38 + expected));
    EXPECT_EQ(stream.size(), 46 + expected);
}

TEST_F(WaveRecorders, ActiveOrRecordToStockWritesTheStoragesWave)
{
    // Active set on the device as a whole, as a caller that knows no recorder sets it.
    TWaveAudioIO& device = recorder;
    // RecordToStock and SetActive on the TWaveAudioIO base both need a stock. Without one, each
    // raises and leaves the recorder inactive.
    const std::function<void()> starts[] = {[&] { recorder.RecordToStock(0); }, [&] { device.SetActive(true); }};
    for (const auto& start : starts) {
        try {
            start();
            ADD_FAILURE() << "no exception";
        } catch (const EWaveAudioInvalidOperation& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Stock property is not assigned"));
        }
        EXPECT_FALSE(recorder.Active());
    }
    {
        TWaveStorage storage(nullptr);
        recorder.SetStock(&storage);
        // With a storage set, activating through the base records into the storage's wave, in the
        // recorder's format.
        device.SetActive(true);
        EXPECT_TRUE(recorder.Active());
        Record(1000);
        StopAndWait();
        EXPECT_EQ(storage.Wave()->DataSize(), 1000);
        EXPECT_EQ(storage.Wave()->GetPCMFormat(), Stereo16bit44100Hz);
    }
    EXPECT_EQ(recorder.Stock(), nullptr); // the storage went away
}

TEST(OtherRecorders, TheAudioRecorderKeepsAWaveAndTheLiveOneHandsOutBuffers)
{
    ScopedFakeWaveIn device;
    // The memory recorder keeps the audio in its wave. 12345 bytes at 8000 bytes a second is 1.543
    // seconds, which Length reports as 1543.
    TAudioRecorder memory(nullptr);
    memory.SetPCMFormat(Mono8Bit8000Hz);
    memory.SetActive(true);
    ProcessUntil([&] { return device->Queued() == 2; });
    device->Fill(12345);
    memory.SetActive(false);
    ASSERT_TRUE(ProcessUntil([&] { return !memory.Active(); }));
    EXPECT_EQ(memory.Wave()->DataSize(), 12345);
    EXPECT_EQ(memory.Wave()->Length(), 1543);

    TLiveAudioRecorder live(nullptr);
    live.SetBufferLength(100);
    QByteArray heard;
    std::unique_ptr<char[]> kept;
    // Each buffer is copied into heard. The first is also kept by taking ownership, and freeIt =
    // false tells the recorder not to free it.
    live.OnData = [&](TObject*, char* buffer, int size, bool& freeIt) {
        heard.append(buffer, size);
        if (!kept) {
            kept.reset(buffer);
            freeIt = false;
        }
    };
    live.SetActive(true);
    // Each Fill first waits until both buffers are queued. The last 10 bytes reach OnData by the
    // time the stop has completed.
    for (qint64 bytes : {1600, 1600, 1600, 10}) {
        ASSERT_TRUE(ProcessUntil([&] { return device->Queued() == 2; }));
        EXPECT_EQ(device->Fill(bytes), bytes);
    }
    live.SetActive(false);
    ASSERT_TRUE(ProcessUntil([&] { return !live.Active(); }));
    EXPECT_EQ(heard, FakeRecording(1600 * 3 + 10));
    EXPECT_EQ(QByteArray(kept.get(), 1600), FakeRecording(1600));
}

} // namespace
