#pragma once
// The player's sequencing without widgets: which playlist entry plays, stepping over entries
// that cannot be played, next and previous with the Repeat and Shuffle rules, the end of a
// file, seeking, pause and the once-a-second position. It drives the current back end, which
// it owns, and reports to the window through TPlaybackHost. GUI thread only.

#include "playback/Baseplayer.h"
#include "vcl/core/StringList.h"

#include <QString>
#include <functional>
#include <memory>

class IRandomNumbers;

// What the sequencing asks of the window that shows it.
class TPlaybackHost {
public:
    virtual ~TPlaybackHost() = default;
    // The current entry's name in the title strip.
    virtual void ShowCurrentTitle() = 0;
    // A file was opened: audio only closes the video window, a video shows it.
    virtual void ShowOpenedFile(bool audioOnly) = 0;
    // Fills the information panel for path and returns its length in milliseconds.
    virtual int ReadTrackInfo(const QString& path) = 0;
    virtual void ShowDuration(const QString& text) = 0;
    virtual void ShowTime(const QString& text) = 0;
    // The position bars, 0 to 100.
    virtual void SetPositionBar(int value) = 0;
    virtual int PositionBar() const = 0;
    // The tag boxes' artist and title, and the name the playlist shows for path.
    virtual QString TagArtist() const = 0;
    virtual QString TagTitle() const = 0;
    virtual QString DisplayName(const QString& path) const = 0;
    virtual void SetTrayHint(const QString& text) = 0;
    // The pause button's pressed look.
    virtual void ShowPaused(bool paused) = 0;
    // The current entry could not be played: what the last file left is cleared and the
    // reason shown in the window.
    virtual void ShowPlayFailure(const QString& reason) = 0;
};

class TPlaybackController {
public:
    // random null: the program's numbers.
    explicit TPlaybackController(TPlaybackHost& host, IRandomNumbers* random = nullptr);
    ~TPlaybackController();
    TPlaybackController(const TPlaybackController&) = delete;
    TPlaybackController& operator=(const TPlaybackController&) = delete;

    // The back end; the caller makes sure none is set before.
    void SetPlayer(std::unique_ptr<TBasePlayer> player);
    TBasePlayer* GetPlayer() const { return CurrentPlayer.get(); }
    // DeinitPlayer, then the back end goes.
    void DestroyPlayer();

    void PlayCurrent();
    bool PlayTrack();
    void NextIndex();
    void PrevIndex();
    // The back end's notification: at the end of a file, the next entry by the rules; a play
    // the back end gave up is shown and ends there.
    void MediaPlayerNotify(TObject* Sender);
    // Pause or resume; failures are ignored.
    void PauseOrResume();
    void StopPlayback();
    void SeekPercent(int percent);
    // The once-a-second step: position text and bar.
    void PlayerTimerStep();
    // True while the back end plays or is paused.
    bool Playing() const;
    // True while the back end opens a file: it lets messages through meanwhile, and must not
    // go before its open has returned.
    bool Loading() const { return m_loads > 0; }
    // Runs action once no open is under way (at once when none is); a later call replaces an
    // action still waiting.
    void AfterLoad(std::function<void()> action);

    // ms as hours.minutes.seconds: 0.03.25, 1.02.03.
    static QString FormatTime(qint64 milliseconds);
    // The tray hint of an entry: "artist - title (duration)" when both tags are there, else
    // "display name (duration)".
    static QString TrayHint(const QString& artist, const QString& title, const QString& displayName,
                            const QString& duration);
    // The position and duration texts while nothing plays.
    static QString NoTime() { return QStringLiteral("-.--.--"); }

    TStringList Playlist;
    int CurrentIndex = 0;
    bool Repeat = true;
    bool Shuffle = false;
    bool Paused = false;
    bool StopRequested = false;
    int LastBarPos = 0;

private:
    enum class TStart { Started, Failed, Superseded };

    int Draw(int n) const;
    bool CurrentIndexValid() const { return CurrentIndex >= 0 && CurrentIndex < Playlist.Count(); }
    TStart StartTrack();
    // False with the reason in failure when the entry did not start, or start is no longer the
    // latest.
    bool StartCurrentEntry(int start, QString& failure);
    // The back end's Open, counted in m_loads.
    std::unique_ptr<TMMFileInfo> OpenCounted(const QString& path);

    TPlaybackHost& m_host;
    IRandomNumbers* m_random;
    std::unique_ptr<TBasePlayer> CurrentPlayer;
    // Counts starts: a back end lets messages through while it opens, and a start made then
    // (another copy handing a file over) supersedes the one that waits.
    int m_starts = 0;
    int m_loads = 0; // opens under way, one inside another when a later start came meanwhile
    std::function<void()> m_afterLoad;
};
