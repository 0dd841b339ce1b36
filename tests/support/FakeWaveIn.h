#pragma once
// A scripted capture device for tests. The test plays the device: it answers an open at once
// unless told to wait for AnswerOpen; Fill hands it bytes, which go into the queued buffers in
// order (each full one handed back), from the calling thread as a device's own thread would.
// The bytes are a counter (byte n of the recording is n mod 251), so a test can tell what was
// recorded. Install with ScopedFakeWaveIn.

#include "platform/wave/WaveIn.h"
#include "support/ScopedFake.h"

#include <QByteArray>
#include <condition_variable>
#include <deque>
#include <mutex>

class FakeWaveIn;

class FakeWaveInSystem : public IWaveInSystem {
public:
    // The byte at position n of what the device records.
    static char RecordedByte(qint64 position) { return static_cast<char>(position % 251); }

    int DeviceCount() override { return deviceCount; }
    QString DeviceName(int id) override;
    int Validate(int id) override;
    int Query(int id, const WaveInFormat& format) override;
    int Open(int id, const WaveInFormat& format, WaveInNotify notify, std::unique_ptr<IWaveIn>& device) override;
    QString ErrorText(int code) override;

    // Answers the open that waits for it: opened, or refused with queryError or openError.
    void AnswerOpen();
    // Records bytes into the queued buffers; returns how many found room.
    qint64 Fill(qint64 bytes);
    // The device fails for good, as one whose sound server ends: it stops, keeps its buffers
    // queued and says so with code; a start is refused with it from then on.
    void Fail(int code);
    // The device says it gives no audio, as one whose sound server hangs; then that audio comes
    // again after milliseconds.
    void Stall();
    void Recover(int milliseconds);
    // Waits until the device is started with count buffers queued, so Fill finds room, or
    // closed (ten seconds at most, for a loaded machine); false unless Fill finds room.
    bool WaitQueued(int count);
    int Queued();
    bool IsOpen();

    int deviceCount = 2;
    int queryError = 0;        // Query fails with it, and the device answers an open with it
    int openError = 0;         // the device answers an open with it
    bool answersOpen = true;   // false: an open waits for AnswerOpen
    std::function<void()> beforeOpen; // runs in Open before the device exists
    WaveInFormat format;
    int opens = 0;             // opens answered with success
    int starts = 0;
    int stops = 0;
    int resets = 0;
    int closes = 0;

private:
    friend class FakeWaveIn;
    // Tells the device's receiver, under the lock, so that nothing follows the close.
    void Tell(WaveInMessage message, int code);

    std::mutex m_lock;
    std::condition_variable m_changed;
    FakeWaveIn* m_device = nullptr;
};

class FakeWaveIn : public IWaveIn {
public:
    FakeWaveIn(FakeWaveInSystem& system, WaveInNotify notify) : m_system(system), m_notify(std::move(notify)) {}
    ~FakeWaveIn() override;

    int AddBuffer(WaveInBuffer* buffer) override;
    int Start() override;
    int Stop() override;
    int Reset() override;
    int Close() override;
    qint64 Position() override;

    // With the system's lock held: records up to bytes into the front buffer and takes it off
    // the queue once full (full); 0 when stopped or no buffer is queued.
    qint64 Record(qint64 bytes, WaveInBuffer*& full);
    const WaveInNotify& Notify() const { return m_notify; }
    int Queued();
    bool Started() const { return m_started; }
    // With the system's lock held.
    void SetFailure(int code);
    // With the system's lock held: true once, for the first answer to the open.
    bool TakeOpen();

private:
    FakeWaveInSystem& m_system;
    const WaveInNotify m_notify;
    std::deque<WaveInBuffer*> m_queue;
    bool m_started = false;
    bool m_answered = false;
    int m_failure = 0;
    qint64 m_position = 0;
};

std::unique_ptr<IWaveInSystem> InstallWaveInSystem(std::unique_ptr<IWaveInSystem> system);
using ScopedFakeWaveIn = ScopedFake<FakeWaveInSystem, IWaveInSystem, InstallWaveInSystem>;
