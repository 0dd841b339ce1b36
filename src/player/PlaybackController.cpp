/*
 * Plays the playlist through the back end it owns and reports every change on screen to the host.
 * PlayCurrent starts entries from CurrentIndex and steps over those that fail, stopping once one
 * starts, every entry has had one try, or a stop is asked for. Each start gets a number in
 * m_starts. A start made while a back end's Open lets messages through, or a StopPlayback in that
 * time, raises the number, so the older start sees it is superseded and returns quietly. Opens are
 * counted in m_loads so that AfterLoad can hold an action until the outermost Open has returned.
 */
#include "player/PlaybackController.h"

#include "Support/core/ProgramRandom.h"
#include "vcl/core/Exception.h"

#include <QScopeGuard>
#include <utility>

namespace {

// The non-negative remainder, in 0..n-1.
int Wrap(int value, int n)
{
    // In C++ the sign of % follows value, so Wrap(-1, 5) gives -1 + 5 = 4 and Wrap(7, 5) gives 2.
    // n must not be zero; both index steppers return early on an empty list.
    const int remainder = value % n;
    return remainder < 0 ? remainder + n : remainder;
}

} // namespace

TPlaybackController::TPlaybackController(TPlaybackHost& host, IRandomNumbers* random) : m_host(host), m_random(random) {}

TPlaybackController::~TPlaybackController()
{
    // The back end gets its DeinitPlayer call here; destroying the member alone would skip it.
    DestroyPlayer();
}

void TPlaybackController::SetPlayer(std::unique_ptr<TBasePlayer> player)
{
    CurrentPlayer = std::move(player);
}

void TPlaybackController::DestroyPlayer()
{
    if (!CurrentPlayer)
        return;
    // The back end goes whatever its own clean-up says.
    const std::unique_ptr<TBasePlayer> player = std::move(CurrentPlayer);
    player->DeinitPlayer();
}

int TPlaybackController::Draw(int n) const
{
    return m_random ? m_random->Next(n) : Random(n);
}

void TPlaybackController::PlayCurrent()
{
    StopRequested = false;
    // Each pass gives one entry one try. With 3 entries that all fail and Shuffle off, the index
    // moves 3 times and ends where it began. A StopPlayback handled during an Open ends the loop.
    for (int attempt = 0; attempt < Playlist.Count() && !StopRequested; ++attempt) {
        switch (StartTrack()) {
        case TStart::Started:
        // A newer start now owns playback, so stepping on would override it.
        case TStart::Superseded: return;
        case TStart::Failed: break;
        }
        NextIndex();
    }
}

bool TPlaybackController::PlayTrack()
{
    // A single try: both Failed and Superseded give false, and nothing is stepped over.
    return StartTrack() == TStart::Started;
}

TPlaybackController::TStart TPlaybackController::StartTrack()
{
    if (!CurrentIndexValid() || !CurrentPlayer)
        return TStart::Failed;
    // The number is taken before the Open, so any start or stop made during the Open changes
    // m_starts.
    const int start = ++m_starts;
    QString failure;
    bool started = false;
    // A back end that throws is reported like a file that did not open, through failure.
    try {
        started = StartCurrentEntry(start, failure);
    } catch (const std::exception& error) {
        failure = ExceptionMessage(error);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    // Superseded comes before the failure check, so a start that lost its place shows no reason
    // even when it failed.
    if (start != m_starts)
        return TStart::Superseded;
    if (started)
        return TStart::Started;
    // The caller steps over the entry or stays on it; either way the window says why.
    m_host.ShowPlayFailure(failure);
    return TStart::Failed;
}

bool TPlaybackController::StartCurrentEntry(int start, QString& failure)
{
    const QString path = Playlist[CurrentIndex];
    m_host.ShowCurrentTitle();
    if (Playing())
        CurrentPlayer->Stop();
    const std::unique_ptr<TMMFileInfo> info = OpenCounted(path);
    // A start superseded during the Open returns at once and leaves the window to the newer start.
    if (start != m_starts || !info)
        return false;
    if (!info->Opened) {
        failure = info->ErrorMessage;
        return false;
    }
    m_host.ShowOpenedFile(info->AudioOnly);
    // ReadTrackInfo returns milliseconds, for example 205000, which FormatTime shows as 0.03.25.
    const QString duration = FormatTime(m_host.ReadTrackInfo(path));
    m_host.ShowDuration(duration);
    CurrentPlayer->Play();
    Paused = false;
    m_host.ShowPaused(false);
    m_host.SetPositionBar(0);
    m_host.SetTrayHint(TrayHint(m_host.TagArtist(), m_host.TagTitle(), m_host.DisplayName(path), duration));
    return true;
}

std::unique_ptr<TMMFileInfo> TPlaybackController::OpenCounted(const QString& path)
{
    // The guard decrements m_loads even when Open throws. When the count reaches zero it runs the
    // action AfterLoad stored. std::exchange empties m_afterLoad before the call, so an action
    // that calls AfterLoad again is not wiped out.
    ++m_loads;
    const auto loaded = qScopeGuard([this] {
        if (--m_loads == 0 && m_afterLoad)
            std::exchange(m_afterLoad, {})();
    });
    return CurrentPlayer->Open(path);
}

void TPlaybackController::AfterLoad(std::function<void()> action)
{
    // While an Open is under way the action is only stored, replacing any that was waiting.
    if (Loading())
        m_afterLoad = std::move(action);
    else
        action();
}

void TPlaybackController::NextIndex()
{
    const int n = Playlist.Count();
    if (n == 0)
        return;
    // With Shuffle off, n = 5 and CurrentIndex 4, the index wraps to 0. With Shuffle on, a drawn 4
    // from index 3 gives 7, which wraps to 2.
    CurrentIndex = Wrap(Shuffle ? Draw(n) + CurrentIndex : CurrentIndex + 1, n);
}

void TPlaybackController::PrevIndex()
{
    const int n = Playlist.Count();
    if (n == 0)
        return;
    // With Shuffle off, index 0 of 5 goes back to 4.
    CurrentIndex = Wrap(Shuffle ? CurrentIndex - Draw(n) : CurrentIndex - 1, n);
}

void TPlaybackController::MediaPlayerNotify(TObject*)
{
    if (!CurrentPlayer)
        return;
    // Stepping on would meet the same fault (a sound device that cannot open) entry after entry.
    if (const QString failure = CurrentPlayer->PlayError(); !failure.isEmpty()) {
        m_host.ShowPlayFailure(failure);
        return;
    }
    // Only a position equal to the length counts as the end of the file; other notifications
    // change nothing.
    if (CurrentPlayer->GetPosition() != CurrentPlayer->GetLength())
        return;
    // The last entry with Repeat off ends there. Otherwise PlayCurrent also steps over entries
    // that cannot start.
    if (CurrentIndex < Playlist.Count() - 1 || Repeat) {
        NextIndex();
        PlayCurrent();
    }
}

void TPlaybackController::PauseOrResume()
{
    if (!CurrentPlayer)
        return;
    try {
        // Paused flips only after the back end call returns, so a throwing back end leaves the
        // flag unchanged.
        if (Paused) {
            CurrentPlayer->Resume();
            Paused = false;
        } else {
            CurrentPlayer->Pause();
            Paused = true;
        }
    } catch (...) {
        // A back end that cannot pause keeps playing; nothing to tell.
    }
}

void TPlaybackController::StopPlayback()
{
    StopRequested = true;
    // A start still waiting for its file gives way: the file does not play once loaded, and the
    // back end lets it go at once, as its load may wait long for a server that does not answer.
    const bool loading = Loading();
    // Raising the number turns the waiting start into Superseded.
    if (loading)
        ++m_starts;
    if (!CurrentPlayer)
        return;
    try {
        if (loading)
            CurrentPlayer->Close();
        CurrentPlayer->Stop();
    } catch (...) {
        // Stopping what does not play is no failure worth showing.
    }
}

bool TPlaybackController::Playing() const
{
    if (!CurrentPlayer)
        return false;
    const int mode = CurrentPlayer->GetMode();
    // Paused counts as playing, so seeking and the position display still work while paused.
    return mode == PlayerMode::Playing || mode == PlayerMode::Paused;
}

void TPlaybackController::SeekPercent(int percent)
{
    // A percent equal to LastBarPos, the bar value the last PlayerTimerStep recorded, does not
    // seek.
    if (!Playing() || percent == LastBarPos)
        return;
    // For example, a length of 200000 ms at 25 percent sets the position to 50000.
    CurrentPlayer->SetPosition(static_cast<int>(CurrentPlayer->GetLength() * percent * 0.01));
}

void TPlaybackController::PlayerTimerStep()
{
    bool shown = false;
    try {
        if (Playing()) {
            const int length = CurrentPlayer->GetLength();
            // A zero length would divide by zero below, so it is shown like nothing playing.
            if (length != 0) {
                const int position = CurrentPlayer->GetPosition();
                m_host.ShowTime(FormatTime(position));
                // For example, position 50000 of 200000 gives 25.
                m_host.SetPositionBar(static_cast<int>(static_cast<double>(position) / length * 100));
                shown = true;
            }
        }
    } catch (...) {
        shown = false;
    }
    if (!shown) {
        m_host.ShowTime(NoTime());
        m_host.SetPositionBar(0);
    }
    // Recorded for SeekPercent.
    LastBarPos = m_host.PositionBar();
}

QString TPlaybackController::FormatTime(qint64 milliseconds)
{
    // Whole seconds are truncated, so 1999 ms shows 0.00.01. Hours are not padded and have no
    // upper limit: 90000 s shows 25.00.00.
    const qint64 s = milliseconds / 1000;
    return QStringLiteral("%1.%2.%3")
        .arg(s / 3600)
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString TPlaybackController::TrayHint(const QString& artist, const QString& title, const QString& displayName,
                                      const QString& duration)
{
    // A tag made only of spaces counts as missing, but tags that are present are joined untrimmed.
    const QString name = artist.trimmed().isEmpty() || title.trimmed().isEmpty() ? displayName : artist + " - " + title;
    return name + " (" + duration + ")";
}
