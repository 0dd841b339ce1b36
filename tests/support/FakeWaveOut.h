#pragma once
// A scripted audio output for tests: it records every frame written and every command, and can
// be told to refuse opening, to write slowly, to fail after some frames, and to hold frames
// back as a device does (Delay). In paced mode nothing is heard until the test says time has
// passed (Advance), and a paused output hears nothing. Install it with ScopedFakeWaveSystem.

#include "platform/wave/WaveOut.h"

#include <QByteArray>
#include <mutex>

// What the fake outputs do and what was done to them; shared by the test and the open
// outputs, guarded by its lock.
struct FakeWaveState {
    std::mutex lock;
    QString openError;            // not empty: opening fails with this text
    int writeDelayMs = 0;         // each write takes this long
    qint64 failAfterFrames = -1;  // writes fail once this many frames were taken in all
    QString writeError = QStringLiteral("Input/output error");
    int delayFrames = 0;          // unpaced: frames a write leaves queued
    bool paced = false;           // Delay is what Advance has not played yet
    bool keepBytes = true;        // false: count long plays without keeping them
    // Once everything written was heard, Delay still reports this many frames, as the pulse
    // plug-in does after its last frame.
    int delayAfterEnd = 0;

    WaveFormat format;
    QByteArray written;           // every frame taken, in order
    qint64 framesWritten = 0;     // by every output
    // The output opened last, the one that plays; the others are on their way out and hold
    // nothing.
    int currentOutput = 0;
    qint64 currentWritten = 0;
    qint64 currentHeard = 0;      // paced: played so far (dropped frames count as heard)
    int opens = 0;
    int openOutputs = 0;          // outputs not yet destroyed
    int pauses = 0;
    int resumes = 0;
    int drops = 0;
    int drains = 0;
    bool paused = false;

    // Paced: the device plays ms of audio (not while paused).
    void Advance(int ms);
    // Frames the current output holds, not heard yet.
    qint64 Queued() const;
};

class FakeWaveSystem : public IWaveSystem {
public:
    std::shared_ptr<FakeWaveState> state = std::make_shared<FakeWaveState>();

    std::unique_ptr<IWaveOut> OpenOutput(const WaveFormat& format, QString& error) override;
};

class ScopedFakeWaveSystem {
public:
    ScopedFakeWaveSystem();
    ~ScopedFakeWaveSystem();
    ScopedFakeWaveSystem(const ScopedFakeWaveSystem&) = delete;
    ScopedFakeWaveSystem& operator=(const ScopedFakeWaveSystem&) = delete;

    FakeWaveState& State() const { return *m_state; }

private:
    std::shared_ptr<FakeWaveState> m_state;
    std::unique_ptr<IWaveSystem> m_previous;
};
