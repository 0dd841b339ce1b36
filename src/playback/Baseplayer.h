#pragma once
// The player back end the player window drives: one file at a time, MCI's modes, the end of
// playback reported through the notification it was given. The window creates one, calls
// DeinitPlayer and deletes it. GUI thread only.

#include "playback/Mmfileinfo.h"
#include "vcl/core/Component.h"

#include <QString>
#include <QtGlobal>
#include <memory>

// The window the picture goes into: the X11 id of the video window's panel, 0 for none.
using TDisplayHandle = quint64;

// Mode numbers of GetMode.
namespace PlayerMode {
inline constexpr int NotReady = 0;
inline constexpr int Stopped = 1;
inline constexpr int Playing = 2;
inline constexpr int Recording = 3;
inline constexpr int Seeking = 4;
inline constexpr int Paused = 5;
inline constexpr int Open = 6;
} // namespace PlayerMode

class TBasePlayer : public TObject {
public:
    TBasePlayer(const TBasePlayer&) = delete;
    TBasePlayer& operator=(const TBasePlayer&) = delete;
    ~TBasePlayer() override = default;

    virtual void InitPlayer(TComponent* owner, TDisplayHandle display, const TNotifyEvent& notification) = 0;
    virtual void DeinitPlayer() = 0;
    virtual std::unique_ptr<TMMFileInfo> Open(const QString& path) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual int GetLength() = 0;
    virtual int GetPosition() = 0;
    virtual int GetMode() = 0;
    virtual void SetPosition(int milliseconds) = 0;
    virtual QString GetFileName() = 0;
    virtual void SetFullScreen(bool on) = 0;
    virtual bool HasVideo() = 0;
    virtual int GetVideoWidth() = 0;
    virtual int GetVideoHeight() = 0;
    virtual void OutputText(int x, int y, const QString& text) = 0;
    virtual void Refresh() = 0;
    virtual QString Description() = 0;
    // Why the back end gave up playing the open file after Play (no sound device, a stream it
    // cannot decode); empty when nothing failed. It then notifies as at an end.
    virtual QString PlayError() = 0;

    // The back end's own volume for what it plays, 0..100 percent of the full level; -1, and
    // false from SetVolume, for a back end without one, whose output the sound card's mixer
    // governs.
    virtual double GetVolume() { return -1; }
    virtual bool SetVolume(double percent)
    {
        Q_UNUSED(percent);
        return false;
    }

protected:
    explicit TBasePlayer(TDisplayHandle display) : Display(display) {}

    TDisplayHandle Display;
};
