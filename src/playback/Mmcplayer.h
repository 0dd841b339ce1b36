#pragma once
// The "Default Player": the back end on the media-player component (libmpv). Video goes into
// the display window; the end of a file reaches the notification on the GUI thread. GUI thread
// only. Owns its media-player component, which its owner frees should the owner go first.

#include "playback/Baseplayer.h"

#include <QPointer>

class TMediaPlayer;

class TMMCPlayer : public TBasePlayer {
public:
    // ao and vo choose libmpv's outputs; empty lets libmpv choose.
    TMMCPlayer(TComponent* owner, TDisplayHandle display, const TNotifyEvent& notification,
               const QString& ao = {}, const QString& vo = {});
    ~TMMCPlayer() override;

    void InitPlayer(TComponent* owner, TDisplayHandle display, const TNotifyEvent& notification) override;
    void DeinitPlayer() override;
    std::unique_ptr<TMMFileInfo> Open(const QString& path) override;
    void Play() override;
    void Pause() override;
    void Resume() override;
    void Stop() override;
    void Close() override;
    int GetLength() override;
    int GetPosition() override;
    int GetMode() override;
    void SetPosition(int milliseconds) override;
    QString GetFileName() override;
    void SetFullScreen(bool on) override;
    bool HasVideo() override;
    int GetVideoWidth() override;
    int GetVideoHeight() override;
    void OutputText(int x, int y, const QString& text) override;
    void Refresh() override;
    QString Description() override;
    QString PlayError() override;
    // The playing stream's volume (the media-player component's).
    double GetVolume() override;
    bool SetVolume(double percent) override;

private:
    TMediaPlayer& Component() const;

    QPointer<TMediaPlayer> m_mediaPlayer;
    bool VideoFile = false;
};
