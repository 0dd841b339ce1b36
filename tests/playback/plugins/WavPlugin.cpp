// A player plug-in that plays 16-bit PCM WAV files on ALSA's default output, from a thread of
// its own, for the host's tests: the road a plug-in written apart from the host would take. It
// keeps to the pace of the clock, as a sound card would, so pause and position mean something
// on an output that takes samples as fast as they come. No video.

#include "cdengine/WavChunks.h"
#include "platform/wave/AlsaWaveOut.h"
#include "playback/PlayerPlugin.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ChunkFrames = 2048;

enum Mode : int32_t { NotReady = 0, Stopped = 1, Playing = 2, Paused = 5 };

class WavPlayer {
public:
    WavPlayer(PlayerNotifyCallback notify, void* context) : m_notify(notify), m_context(context) {}
    ~WavPlayer() { Halt(); }

    void Open(const char* path, PlayerFileInfo& info)
    {
        Halt();
        m_path = path;
        m_file = std::make_unique<QFile>(QString::fromUtf8(path));
        m_audio = {};
        std::string problem;
        if (!m_file->open(QIODevice::ReadOnly))
            problem = m_file->errorString().toStdString();
        else if (!IsWavFile(*m_file) || !FindWavAudio(*m_file, m_audio))
            problem = "not a WAV file";
        else if (m_audio.FormatTag != 1 || m_audio.BitsPerSample != 16 || m_audio.Channels < 1 || m_audio.Channels > 2
                 || m_audio.SampleRate == 0)
            problem = "not 16-bit PCM in one or two channels";
        info.audio_only = 1;
        const std::lock_guard lock(m_mutex);
        m_frame = 0;
        m_atEnd = false;
        if (!problem.empty()) {
            std::strncpy(info.error_text, problem.c_str(), sizeof info.error_text - 1);
            m_file.reset();
            m_mode = NotReady;
            return;
        }
        info.opened = 1;
        m_mode = Stopped;
    }

    void Play()
    {
        if (Mode() == Paused)
            return Resume();
        if (Mode() == Playing || !m_file)
            return;
        Halt();
        const std::lock_guard lock(m_mutex);
        if (m_atEnd)
            m_frame = 0;
        Start();
    }

    // Returns once the playing thread holds still, so the position no longer moves.
    void Pause()
    {
        std::unique_lock lock(m_mutex);
        if (m_mode != Playing)
            return;
        m_mode = Paused;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_parked || !m_running; });
    }

    void Resume()
    {
        const std::lock_guard lock(m_mutex);
        if (m_mode == Paused)
            m_mode = Playing;
        m_changed.notify_all();
    }

    void Stop()
    {
        Halt();
        const std::lock_guard lock(m_mutex);
        m_frame = 0;
        m_atEnd = false;
        if (m_mode != NotReady)
            m_mode = Stopped;
    }

    void Close()
    {
        Halt();
        m_file.reset();
        const std::lock_guard lock(m_mutex);
        m_mode = NotReady;
    }

    // Seeks and plays on from there.
    void SetPosition(int32_t milliseconds)
    {
        if (!m_file)
            return;
        Halt();
        const std::lock_guard lock(m_mutex);
        m_frame = std::min(Frames(), static_cast<qint64>(std::max(0, milliseconds)) * m_audio.SampleRate / 1000);
        m_atEnd = false;
        Start();
    }

    int32_t Length() const { return ToMilliseconds(Frames()); }

    int32_t Position()
    {
        const std::lock_guard lock(m_mutex);
        return m_atEnd ? Length() : ToMilliseconds(m_frame);
    }

    int32_t Mode()
    {
        const std::lock_guard lock(m_mutex);
        return m_mode;
    }

    const char* FileName() const { return m_path.c_str(); }

private:
    qint64 Frames() const { return m_audio.BlockAlign ? m_audio.DataSize / m_audio.BlockAlign : 0; }
    int32_t ToMilliseconds(qint64 frames) const
    {
        return m_audio.SampleRate ? static_cast<int32_t>(frames * 1000 / m_audio.SampleRate) : 0;
    }

    // With the lock held.
    void Start()
    {
        m_mode = Playing;
        m_halt = false;
        m_running = true;
        m_thread = std::thread([this] { Run(); });
    }

    // Ends the playing thread, if any, and waits for it.
    void Halt()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_halt = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void Run()
    {
        const bool ended = PlayToEnd();
        {
            const std::lock_guard lock(m_mutex);
            m_running = false;
        }
        m_changed.notify_all();
        if (ended && m_notify)
            m_notify(m_context);
    }

    // Plays from m_frame; true when it reached the end.
    bool PlayToEnd()
    {
        QString error;
        std::unique_ptr<AlsaWaveOut> output =
            AlsaWaveOut::Open(WaveFormat{static_cast<int>(m_audio.SampleRate), m_audio.Channels}, error);
        if (!output || !Stream(*output)) {
            // No output, or it failed: the file stops where it is, without an end.
            const std::lock_guard lock(m_mutex);
            m_mode = Stopped;
            return false;
        }
        output->Drain();
        output.reset();
        {
            const std::lock_guard lock(m_mutex);
            if (m_halt)
                return false;
            m_atEnd = true;
            m_mode = Stopped;
        }
        return true;
    }

    // Writes from m_frame to the end; false when halted or when the output fails.
    bool Stream(IWaveOut& output)
    {
        std::vector<qint16> samples(static_cast<size_t>(ChunkFrames) * m_audio.Channels);
        std::unique_lock lock(m_mutex);
        Clock::time_point start = Clock::now();
        qint64 startFrame = m_frame;
        while (m_frame < Frames()) {
            if (m_mode == Paused) {
                lock.unlock();
                output.Pause();
                lock.lock();
                m_parked = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_halt || m_mode != Paused; });
                m_parked = false;
                if (m_halt)
                    return false;
                lock.unlock();
                output.Resume();
                lock.lock();
                start = Clock::now();
                startFrame = m_frame;
            }
            const auto due = start + std::chrono::microseconds((m_frame - startFrame) * 1000000 / m_audio.SampleRate);
            if (m_changed.wait_until(lock, due, [&] { return m_halt || m_mode == Paused; })) {
                if (m_halt)
                    return false;
                continue;
            }
            const qint64 frames = std::min<qint64>(ChunkFrames, Frames() - m_frame);
            const qint64 offset = m_audio.DataOffset + m_frame * m_audio.BlockAlign;
            lock.unlock();
            const qint64 bytes = frames * m_audio.BlockAlign;
            const bool read = m_file->seek(offset) && m_file->read(reinterpret_cast<char*>(samples.data()), bytes) == bytes;
            const bool written = read && output.Write(samples.data(), static_cast<int>(frames)).ok;
            lock.lock();
            if (!written)
                return false;
            m_frame += frames;
        }
        return true;
    }

    PlayerNotifyCallback m_notify;
    void* m_context;
    std::string m_path;
    std::unique_ptr<QFile> m_file; // read by the playing thread only while it runs
    TWavAudio m_audio;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int32_t m_mode = NotReady;
    qint64 m_frame = 0; // the next frame to write
    bool m_atEnd = false;
    bool m_halt = false;
    bool m_running = false; // a playing thread is on its way
    bool m_parked = false;  // it holds still in a pause
    std::thread m_thread;
};

std::unique_ptr<WavPlayer> g_player;

} // namespace

extern "C" {

void _InitPlayer(void*, void*, uint64_t, uint64_t, PlayerNotifyCallback notify, void* context)
{
    g_player = std::make_unique<WavPlayer>(notify, context);
}

void _DeinitPlayer(void) { g_player.reset(); }
void _Open(const char* path, PlayerFileInfo* info) { g_player->Open(path, *info); }
int32_t _Play(void) { g_player->Play(); return 0; }
int32_t _Pause(void) { g_player->Pause(); return 0; }
int32_t _Resume(void) { g_player->Resume(); return 0; }
int32_t _Stop(void) { g_player->Stop(); return 0; }
int32_t _Close(void) { g_player->Close(); return 0; }
int32_t _GetLength(void) { return g_player->Length(); }
int32_t _GetPosition(void) { return g_player->Position(); }
int32_t _GetMode(void) { return g_player->Mode(); }
void _SetPosition(int32_t milliseconds) { g_player->SetPosition(milliseconds); }
const char* _GetFileName(void) { return g_player->FileName(); }
void _SetFullScreen(uint8_t) {}
uint8_t _HasVideo(void) { return 0; }
int32_t _GetVideoWidth(void) { return 0; }
int32_t _GetVideoHeight(void) { return 0; }
void _Refresh(void) {}
void _OutputText(int32_t, int32_t, const char*) {}

int32_t _Description(char* buffer)
{
    std::strncpy(buffer, "WAV Player (ALSA)", 127);
    return 0;
}

} // extern "C"
