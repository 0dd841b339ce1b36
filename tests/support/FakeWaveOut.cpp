/*
 * Fakes audio output on a FakeWaveState that the system, each opened output and
 * ScopedFakeWaveSystem share through a shared_ptr, so the test can read and steer it after
 * installing. Each OpenOutput gets an id equal to the open count and becomes the current output.
 * Older outputs still write and count frames, but only the current one moves currentWritten and
 * currentHeard. The test passes time with Advance, and Delay reports the frames still queued.
 */
#include "support/FakeWaveOut.h"

#include <QThread>
#include <algorithm>

namespace {

class FakeWaveOut : public IWaveOut {
public:
    FakeWaveOut(std::shared_ptr<FakeWaveState> state, int id) : m_state(std::move(state)), m_id(id) {}
    ~FakeWaveOut() override
    {
        const std::lock_guard guard(m_state->lock);
        --m_state->openOutputs;
    }

    WaveResult Write(const qint16* samples, int frames) override
    {
        // The delay is read under the lock but slept outside it, so a slow write does not block
        // the test's other calls on the state.
        int delayMs = 0;
        {
            const std::lock_guard guard(m_state->lock);
            delayMs = m_state->writeDelayMs;
        }
        if (delayMs > 0)
            QThread::msleep(static_cast<unsigned long>(delayMs));
        const std::lock_guard guard(m_state->lock);
        FakeWaveState& state = *m_state;
        qint64 taken = frames;
        if (state.failAfterFrames >= 0)
            taken = std::clamp<qint64>(state.failAfterFrames - state.framesWritten, 0, frames);
        const int frameBytes = WaveFrameBytes(state.format);
        if (state.keepBytes)
            state.written.append(reinterpret_cast<const char*>(samples), static_cast<qsizetype>(taken * frameBytes));
        state.framesWritten += taken;
        if (Current())
            state.currentWritten += taken;
        if (taken < frames)
            return {false, state.writeError};
        return {true, {}};
    }

    WaveResult Pause() override
    {
        const std::lock_guard guard(m_state->lock);
        ++m_state->pauses;
        m_state->paused = true;
        return {true, {}};
    }

    WaveResult Resume() override
    {
        const std::lock_guard guard(m_state->lock);
        ++m_state->resumes;
        m_state->paused = false;
        return {true, {}};
    }

    void Drop() override
    {
        const std::lock_guard guard(m_state->lock);
        ++m_state->drops;
        if (Current())
            m_state->currentHeard = m_state->currentWritten;
    }

    WaveResult Drain() override
    {
        const std::lock_guard guard(m_state->lock);
        ++m_state->drains;
        if (Current())
            m_state->currentHeard = m_state->currentWritten;
        return {true, {}};
    }

    int Delay() override
    {
        const std::lock_guard guard(m_state->lock);
        if (!Current())
            return 0;
        const qint64 queued = m_state->Queued();
        // Once everything written has been heard, Delay reports delayAfterEnd instead of 0.
        return static_cast<int>(queued == 0 && m_state->currentWritten > 0 ? m_state->delayAfterEnd : queued);
    }

private:
    // Under the state's lock.
    bool Current() const { return m_state->currentOutput == m_id; }

    std::shared_ptr<FakeWaveState> m_state;
    const int m_id;
};

} // namespace

void FakeWaveState::Advance(int ms)
{
    const std::lock_guard guard(lock);
    if (!paused)
        currentHeard = std::min(currentWritten, currentHeard + qint64(ms) * format.sampleRate / 1000);
}

qint64 FakeWaveState::Queued() const
{
    // A paced output counts every unheard frame as queued; otherwise the count is capped at
    // delayFrames.
    if (paced)
        return currentWritten - currentHeard;
    return std::min<qint64>(delayFrames, currentWritten - currentHeard);
}

std::unique_ptr<IWaveOut> FakeWaveSystem::OpenOutput(const WaveFormat& format, QString& error)
{
    const std::lock_guard guard(state->lock);
    ++state->opens;
    // A refused open still counts in opens, so the next successful open's id skips that number.
    if (!state->openError.isEmpty()) {
        error = state->openError;
        return nullptr;
    }
    state->format = format;
    ++state->openOutputs;
    // Becoming current resets the position counts that any older output left behind.
    state->currentOutput = state->opens;
    state->currentWritten = 0;
    state->currentHeard = 0;
    state->paused = false;
    return std::make_unique<FakeWaveOut>(state, state->opens);
}

ScopedFakeWaveSystem::ScopedFakeWaveSystem()
{
    auto system = std::make_unique<FakeWaveSystem>();
    // Keeps its own share of the state, so the test can still reach it after the system is handed
    // to WaveSystem.
    m_state = system->state;
    m_previous = WaveSystem().Install(std::move(system));
}

ScopedFakeWaveSystem::~ScopedFakeWaveSystem()
{
    WaveSystem().Install(std::move(m_previous));
}
