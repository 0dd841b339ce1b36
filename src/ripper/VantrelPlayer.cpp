// CD playback from the player bar, discs arriving in and leaving the selected drive, and the
// one-click rip.

#include "ripper/Vantrel.h"

#include "ripper/DiscScan.h"
#include "ripper/Settings.h"
#include "ripper/TrackList.h"

#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/Supportaspetto.h"
#include "cdengine/CDEvents.h"
#include "cdengine/CdReader.h"
#include "cdengine/Mcicdplayer.h"
#include "platform/cdrom/CdDrive.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// CheckMedia runs once at once and then on each timer tick, up to five checks 500 ms apart, so a
// disc has about two seconds to become readable.
constexpr int MediaChecks = 5;
constexpr int MediaCheckIntervalMs = 500;

// "mm:ss" of a time in milliseconds; hours are not shown.
QString PositionText(qint64 ms)
{
    // Minutes wrap at 60 because hours are dropped: 3,723,000 ms (1 h 2 min 3 s) shows as "02:03".
    const qint64 minutes = ms / 60000 % 60;
    const qint64 seconds = ms / 1000 % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

// Linear search over the direct children only; -1 when the item is not among them.
int IndexIn(const TMenuItem* menu, const TMenuItem* item)
{
    for (int i = 0; i < menu->Count(); ++i) {
        if (menu->Items(i) == item)
            return i;
    }
    return -1;
}

} // namespace

void TFormVantrel::BindPlayerEvents()
{
    BtnPlay->OnClick = Handler(&TFormVantrel::BtnPlayClick);
    BtnStop->OnClick = Handler(&TFormVantrel::BtnStopClick);
    BtnPrev->OnClick = Handler(&TFormVantrel::BtnPrevClick);
    BtnNext->OnClick = Handler(&TFormVantrel::BtnNextClick);
    BtnEject->OnClick = Handler(&TFormVantrel::BtnEjectClick);
    PopRiproduciTraccia->OnClick = Handler(&TFormVantrel::BtnPlayClick);
    // Pause shares the play handler, which pauses while playing and resumes while paused.
    PopPausaRiproduzione->OnClick = Handler(&TFormVantrel::BtnPlayClick);
    PopArrestaRiproduzione->OnClick = Handler(&TFormVantrel::BtnStopClick);
    PopTracciaSuccessiva->OnClick = Handler(&TFormVantrel::BtnNextClick);
    PopTracciaPrecedente->OnClick = Handler(&TFormVantrel::BtnPrevClick);
    PopEspelliCD->OnClick = Handler(&TFormVantrel::BtnEjectClick);
    BtnSilentRip->OnClick = Handler(&TFormVantrel::BtnSilentRipClick);
    PopCatturaCD->OnClick = Handler(&TFormVantrel::BtnSilentRipClick);
    PlayerTimer->OnTimer = Handler(&TFormVantrel::PlayerTimerTimer);
    connect(CheckListTracce, &QTreeWidget::itemDoubleClicked, this,
            [this] { Guarded([this] { CheckListTracceTDblClick(this); }); });
    // A drag seeks once, where the bar is let go; a click beside the handle or on an arrow seeks at once.
    connect(Trackbar, &QScrollBar::sliderReleased, this, [this] { Guarded([this] { TrackbarScroll(Trackbar->value()); }); });
    connect(Trackbar, &QScrollBar::actionTriggered, this, [this](int action) {
        // SliderMove fires on every step of a drag, and the seek for a drag is left to
        // sliderReleased; the remaining actions are clicks and arrows.
        if (action != QAbstractSlider::SliderMove && action != QAbstractSlider::SliderNoAction)
            Guarded([this] { TrackbarScroll(Trackbar->sliderPosition()); });
    });
    CdEvents->AfterArrival = [this](QObject* sender, const QString& drive) { CdEventsAfterArrival(sender, drive); };
    CdEvents->AfterRemove = [this](QObject* sender, const QString& drive) { CdEventsAfterRemove(sender, drive); };
    // m_mediaWait exists only after this runs, so WaitForMedia, CheckMedia and CdEventsAfterRemove
    // depend on this binding.
    m_mediaWait = new QTimer(this);
    m_mediaWait->setInterval(MediaCheckIntervalMs);
    connect(m_mediaWait, &QTimer::timeout, this, [this] { Guarded([this] { CheckMedia(); }); });
}

// The play button swaps to the pause image while playing. In both menus exactly one of play and
// pause is enabled.
void TFormVantrel::ShowPlayButtons(bool playing)
{
    LoadButtonImage(BtnPlay, playing ? QStringLiteral("BtnPause") : QStringLiteral("BtnPlay"), 2);
    const int playIndex = IndexIn(PopPlayback, PopRiproduciTraccia);
    const int pauseIndex = IndexIn(PopPlayback, PopPausaRiproduzione);
    for (TMenuItem* menu : {PopPlayback, PopTrayPlayback}) {
        // With play at index 0 and pause at 1, a menu with fewer than two items is skipped.
        if (menu->Count() <= std::max(playIndex, pauseIndex))
            continue; // the tray copies come at the first show
        menu->Items(playIndex)->setEnabled(!playing);
        menu->Items(pauseIndex)->setEnabled(playing);
    }
}

// track is 1-based, while SelectTrack takes the 0-based row. If a worker is active or Play returns
// nonzero, nothing in the player state changes.
void TFormVantrel::PlayTrack(int track)
{
    if (Worker)
        return;
    // The player plays the selected drive; a drive chosen since gives it a new device.
    if (CdPlayer->DevicePath != SelectedDriveLetter()) {
        CdPlayer->Close(true);
        CdPlayer->DevicePath = SelectedDriveLetter();
    }
    if (CdPlayer->Play(track, false) != 0)
        return;
    PlayerTimer->SetEnabled(true);
    Trackbar->setEnabled(true);
    SelectTrack(track - 1);
    ShowPlayButtons(true);
    ShowTrackTags();
    PlayerPaused = false;
    PlayingTrack = track;
    ShowPlayerStatus(false);
}

// Resumes when paused, pauses when playing, and otherwise plays the selected row, selecting the
// first row when none is selected. A failed resume falls through to playing the selection.
void TFormVantrel::BtnPlayClick(TObject*)
{
    if (Worker)
        return;
    if (PlayerPaused && CdPlayer->Pause(false, false) == 0) {
        PlayerTimer->SetEnabled(true);
        ShowPlayButtons(true);
        PlayerPaused = false;
        ShowPlayerStatus(false);
        return;
    }
    if (!PlayerPaused && CdPlayer->IsPlaying(true) && CdPlayer->Pause(true, false) == 0) {
        PlayerTimer->SetEnabled(false);
        ShowPlayButtons(false);
        PlayerPaused = true;
        ShowPlayerStatus(true);
        return;
    }
    if (SelectedTrackIndex() < 0 && CheckListTracce->topLevelItemCount() > 0) {
        SelectTrack(0);
        ShowTrackTags();
    }
    if (SelectedTrackIndex() >= 0)
        PlayTrack(SelectedTrackIndex() + 1);
}

void TFormVantrel::BtnStopClick(TObject*)
{
    StopPlayback();
}

// The timer, status, buttons and paused flag are reset only when Stop returns 0. After a failed
// stop they keep showing playback.
void TFormVantrel::StopPlayback()
{
    if (CdPlayer->Stop(false) != 0)
        return;
    PlayerTimer->SetEnabled(false);
    ShowPlayerStopped();
    ShowPlayButtons(false);
    PlayerPaused = false;
}

void TFormVantrel::BtnPrevClick(TObject*)
{
    StopPlayback();
    // Before any play there is no track to go back from: the first plays, as "next" does.
    PlayingTrack = std::max(PlayingTrack - 1, 1);
    PlayTrack(PlayingTrack);
}

// Clamped at the list length: with 10 rows and track 10 playing, "next" plays track 10 again.
void TFormVantrel::BtnNextClick(TObject*)
{
    StopPlayback();
    if (CheckListTracce->topLevelItemCount() > PlayingTrack)
        ++PlayingTrack;
    PlayTrack(PlayingTrack);
}

void TFormVantrel::BtnEjectClick(TObject*)
{
    const QString drive = SelectedDriveLetter();
    if (drive.isEmpty()) {
        ShowNoCdBox();
        return;
    }
    // The tray opens first; a play of the disc that left then ends quietly.
    const CdDriveResult result = CdDrive::ForPath(drive)->Eject();
    // On a failed eject the driver's error text is shown and the player is left as it was.
    if (!result.ok) {
        ShowMessageBox(result.error, Translate(QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore")),
                       MessageBoxFlags::IconError);
        return;
    }
    if (CdPlayer->IsOpen()) {
        StopPlayback();
        CdPlayer->Close(true);
    }
}

void TFormVantrel::CheckListTracceTDblClick(TObject*)
{
    if (SelectedTrackIndex() >= 0)
        PlayTrack(SelectedTrackIndex() + 1);
}

void TFormVantrel::TrackbarScroll(int position)
{
    // The time shows the new place at once, also while paused.
    if (CdPlayer->SeekPercent(position))
        PlayerTimerTimer(this);
}

void TFormVantrel::PlayerTimerTimer(TObject*)
{
    // The bar gets a rounded percentage: 90,000 ms elapsed of 240,000 gives 37.5, which becomes
    // 38.
    const qint64 elapsed = CdPlayer->Elapsed();
    LblPosition->SetCaption(PositionText(elapsed));
    const qint64 length = CdPlayer->CurrentTrackLength();
    // The bar the user holds is left where the hand is.
    if (length > 0 && !Trackbar->isSliderDown())
        Trackbar->setValue(int(std::lround(double(elapsed) * 100 / double(length))));
}

void TFormVantrel::MciNotify(int notifyCode)
{
    // A failed play has shown its reason; it ends as a finished one does.
    if (notifyCode == MCI_NOTIFY_SUCCESSFUL || notifyCode == MCI_NOTIFY_FAILURE)
        StopPlayback();
}

void TFormVantrel::ShowPlayerStatus(bool paused)
{
    // The track number is the 1-based PlayingTrack; the title is appended only when that track's
    // value list has more than one entry.
    QString text = paused ? TranslateFormat(QStringLiteral("MSG_PAUSE_TRACK"), QStringLiteral("Traccia {0} in pausa"), {QString::number(PlayingTrack)})
                          : TranslateFormat(QStringLiteral("MSG_PLAY_TRACK"), QStringLiteral("Riproduzione traccia {0}"), {QString::number(PlayingTrack)});
    const TStringList* values = TrackList->ValueList(PlayingTrack - 1);
    if (values && values->Count() > 1)
        text += QStringLiteral(" - ") + TrackList->Value(PlayingTrack - 1, QStringLiteral("TRACKTITLE"));
    SetPlayerStatusText(text, true);
}

void TFormVantrel::ShowPlayerStopped()
{
    SetPlayerStatusText(Translate(QStringLiteral("MSG_STOP_TRACK"), QStringLiteral("Riproduzione interrotta")), false);
}

void TFormVantrel::SetPlayerStatusText(const QString& text, bool scrolling)
{
    // Scrolling text replaces the label's place and restarts with a single line each time.
    if (scrolling) {
        LblPlayerStatus->hide();
        ScrollPlayerStatus->show();
        ScrollPlayerStatus->Lines().Clear();
        ScrollPlayerStatus->Lines().Add(text);
        ScrollPlayerStatus->SetActive(true);
        return;
    }
    ScrollPlayerStatus->SetActive(false);
    ScrollPlayerStatus->hide();
    LblPlayerStatus->show();
    LblPlayerStatus->SetCaption(text);
}

void TFormVantrel::CdEventsAfterArrival(QObject* sender, const QString& drive)
{
    if (HeldForTheStart([this, sender, drive] { CdEventsAfterArrival(sender, drive); }))
        return;
    // Arrivals while a worker runs, or on a drive other than the selected one, are ignored.
    if (Worker || drive.isEmpty() || drive != SelectedDriveLetter())
        return;
    HandleCdInserted(true);
}

void TFormVantrel::CdEventsAfterRemove(QObject* sender, const QString& drive)
{
    if (HeldForTheStart([this, sender, drive] { CdEventsAfterRemove(sender, drive); }))
        return;
    if (Worker || drive.isEmpty() || drive != SelectedDriveLetter())
        return;
    // A removal ends any wait for media and resets the player to stopped before closing it.
    m_mediaWait->stop();
    PlayerTimer->SetEnabled(false);
    ShowPlayerStopped();
    ShowPlayButtons(false);
    PlayerPaused = false;
    CdPlayer->Close(false);
    // The track list is cleared only when this setting asks for it; otherwise the list of the
    // removed disc stays.
    if (RipperSettings().CancellaTracceEject) {
        ClearTrackList();
        CheckListTracce->clear();
    }
}

void TFormVantrel::ClearTrackList()
{
    TrackList->Clear();
    // A lookup's result for that disc finds no list of it, and a one-click rip waiting on it
    // ends here: the disc put back is only looked up again.
    DiscQueryText.clear();
    m_cddbLookup->EndOneClickRip();
}

// An arrival passes true and waits for the media to be readable; false scans at once.
void TFormVantrel::HandleCdInserted(bool wait)
{
    Reader->Open(SelectedDriveLetter());
    if (wait)
        WaitForMedia();
    else
        ScanInsertedDisc();
}

void TFormVantrel::WaitForMedia()
{
    // The count restarts and the first check runs immediately, not after the first interval.
    m_mediaChecks = 0;
    m_mediaWait->stop();
    CheckMedia();
}

bool TFormVantrel::WaitingForMedia() const
{
    return m_mediaWait->isActive();
}

void TFormVantrel::CheckMedia()
{
    ++m_mediaChecks;
    if (MediaInSelectedDrive()) {
        m_mediaWait->stop();
        ScanInsertedDisc();
    } else if (m_mediaChecks >= MediaChecks) {
        m_mediaWait->stop(); // no disc after the wait: nothing to do
    } else if (!m_mediaWait->isActive()) {
        m_mediaWait->start();
    }
}

bool TFormVantrel::MediaInSelectedDrive() const
{
    const QString drive = SelectedDriveLetter();
    return !drive.isEmpty() && CdDrive::ForPath(drive)->MediaPresent();
}

void TFormVantrel::ScanInsertedDisc()
{
    if (HeldForTheStart([this] { ScanInsertedDisc(); }))
        return;
    // Only the selected drive with media present is scanned, and never while a worker runs.
    if (Worker || !MediaInSelectedDrive())
        return;
    const TRipperSettings& settings = RipperSettings();
    // A lookup is for the disc in the drive: after its scan, or when the list already is that disc.
    if (settings.LetturaTracceInserimento) {
        if (!ScanCd(false))
            return;
    } else if (TrackList->Count() == 0 || !Reader->Open(SelectedDriveLetter())
               || ::DiscQueryText(*Reader) != DiscQueryText) {
        return;
    }
    if (settings.LetturaTitoliInserimento)
        QueryCddb(false);
}

void TFormVantrel::BtnSilentRipClick(TObject*)
{
    SilentRip();
}

void TFormVantrel::SilentRip()
{
    // The one-click rip scans first and looks up titles only after a successful scan.
    if (!ScanCd(true))
        return;
    QueryCddb(true);
}
