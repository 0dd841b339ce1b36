#pragma once
// The back end that forwards every operation to a player plug-in (PlayerPlugin.h) in the
// program's Players folder. Every call but _Open is guarded: a failure is shown through the
// standard exception display and the call gives 0, false or an empty text. The plug-in's
// notification may come from any of its threads and reaches the given one on the GUI thread;
// one that comes after the player is gone is dropped. GUI thread only. Owns the library.

#include "playback/Baseplayer.h"
#include "playback/PlayerPlugin.h"

#include <QString>
#include <memory>

class DynamicLibrary;
class TPluginNotifyRelay;

// The path of the plug-in of that name: GetAppSubDir("Players") + name + ".so" for a plain file
// name; empty for any other name (empty, a folder part, "..", a leading dot).
QString PlayerPluginPath(const QString& name);

class TDllPlayer : public TBasePlayer {
public:
    // Raises Exception when the library cannot be loaded (after showing it) or lacks an export.
    TDllPlayer(const QString& libraryPath, TComponent* owner, TDisplayHandle display, const TNotifyEvent& notification);
    ~TDllPlayer() override;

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
    // A plug-in says nothing of a failure: it ends the play.
    QString PlayError() override { return {}; }

private:
    // The exports, in the order they are bound.
    struct Exports {
        decltype(&::_Pause) Pause;
        decltype(&::_Resume) Resume;
        decltype(&::_Play) Play;
        decltype(&::_Stop) Stop;
        decltype(&::_Close) Close;
        decltype(&::_GetLength) GetLength;
        decltype(&::_GetPosition) GetPosition;
        decltype(&::_SetPosition) SetPosition;
        decltype(&::_GetMode) GetMode;
        decltype(&::_Open) Open;
        decltype(&::_GetFileName) GetFileName;
        decltype(&::_InitPlayer) InitPlayer;
        decltype(&::_DeinitPlayer) DeinitPlayer;
        decltype(&::_SetFullScreen) SetFullScreen;
        decltype(&::_HasVideo) HasVideo;
        decltype(&::_GetVideoWidth) GetVideoWidth;
        decltype(&::_GetVideoHeight) GetVideoHeight;
        decltype(&::_Refresh) Refresh;
        decltype(&::_OutputText) OutputText;
        decltype(&::_Description) Description;
    };

    void LoadLibrary(const QString& libraryPath);
    void BindExports();

    std::unique_ptr<DynamicLibrary> m_library;
    Exports m_exports{};
    std::unique_ptr<TPluginNotifyRelay> m_relay;
    bool m_deinitialised = false;
};
