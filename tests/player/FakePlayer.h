/*
 * Stands in for a playback back end in tests. A test fills lengths with the paths that may open,
 * then reads mode, opened and calls to see what the player under test did. Open succeeds only when
 * lengths holds the path; a successful open sets opened and resets mode to Stopped, so GetLength
 * and GetFileName answer for the last file that opened. Setting failPause or failStop makes that
 * call throw std::runtime_error before mode changes.
 */
#pragma once
// A scripted back end: files it can open with their lengths, a mode that follows the calls,
// and a log of every call. Pause may be told to fail; something may run while a file opens, as
// when a back end lets messages through.

#include "playback/Baseplayer.h"

#include <QMap>
#include <functional>
#include <utility>
#include <QStringList>

class FakePlayer : public TBasePlayer {
public:
    FakePlayer() : TBasePlayer(0) {}

    void InitPlayer(TComponent*, TDisplayHandle, const TNotifyEvent&) override {}
    void DeinitPlayer() override { calls.append(QStringLiteral("Deinit")); }
    std::unique_ptr<TMMFileInfo> Open(const QString& path) override
    {
        calls.append("Open " + path);
        // std::exchange clears duringOpen before calling it, so the hook runs once only, and an
        // Open made from inside it does not run it again.
        if (duringOpen)
            std::exchange(duringOpen, nullptr)();
        auto info = std::make_unique<TMMFileInfo>();
        info->FileName = path;
        info->Opened = lengths.contains(path);
        if (info->Opened) {
            opened = path;
            mode = PlayerMode::Stopped;
        } else {
            info->ErrorMessage = "No such file: " + path;
        }
        return info;
    }
    // Play logs opened, which a failed Open leaves unchanged, so after a failed open the log still
    // names the last file that did open.
    void Play() override { calls.append("Play " + opened), mode = PlayerMode::Playing; }
    void Pause() override
    {
        if (failPause)
            throw std::runtime_error("no pause");
        mode = PlayerMode::Paused;
    }
    void Resume() override { mode = PlayerMode::Playing; }
    void Stop() override
    {
        calls.append(QStringLiteral("Stop"));
        if (failStop)
            throw std::runtime_error("no stop");
        mode = PlayerMode::Stopped;
    }
    void Close() override { calls.append(QStringLiteral("Close")); }
    int GetLength() override { return lengths.value(opened); }
    int GetPosition() override { return position; }
    int GetMode() override { return mode; }
    // Seeks are logged but position is left alone; a test sets position itself.
    void SetPosition(int milliseconds) override { calls.append(QStringLiteral("Seek %1").arg(milliseconds)); }
    QString GetFileName() override { return opened; }
    void SetFullScreen(bool) override {}
    bool HasVideo() override { return false; }
    int GetVideoWidth() override { return 0; }
    int GetVideoHeight() override { return 0; }
    void OutputText(int, int, const QString&) override {}
    void Refresh() override {}
    QString Description() override { return QStringLiteral("Fake"); }
    QString PlayError() override { return playError; }

    QMap<QString, int> lengths;
    QString playError;
    std::function<void()> duringOpen;
    QString opened;
    int mode = PlayerMode::NotReady;
    int position = 0;
    bool failPause = false;
    bool failStop = false;
    QStringList calls;
};
