// Transport, the back end, the timers, the volume and the ripper's launcher.

#include "player/Pollwick.h"

#include "player/VolumeControl.h"
#include "player/CommandPanel.h"
#include "player/Video.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "playback/Dllplayer.h"
#include "playback/Mmcplayer.h"
#include "platform/desktop/PosixProcessLauncher.h"
#include "vcl/core/Exception.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFile>
#include <QFileInfo>

// Any name other than "Default" tries the plug-in at PlayerPluginPath. An empty path or a missing
// file falls back silently, while a constructor exception shows an error first. Either way, the
// default TMMCPlayer takes the place of a missing player.
void TFormPollwick::CreatePlayer(const QString& name)
{
    const TNotifyEvent notify = [this](TObject* sender) { MediaPlayerNotify(sender); };
    const TDisplayHandle display = FormVideo->Panel->winId();
    const FolderOverrides outputs = GetFolderOverrides();
    // Built only when it is needed, so no default player is made when the plug-in loads.
    const auto defaultPlayer = [&] {
        return std::make_unique<TMMCPlayer>(this, display, notify, outputs.audioOutput, outputs.videoOutput);
    };
    std::unique_ptr<TBasePlayer> player;
    if (name != QLatin1String("Default")) {
        // A refused name counts as a missing plug-in: the default player, without a word.
        const QString path = PlayerPluginPath(name);
        if (!path.isEmpty() && QFile::exists(path)) {
            try {
                player = std::make_unique<TDllPlayer>(path, FormVideo, display, notify);
            } catch (const Exception&) {
                ShowTranslatedError(QStringLiteral("MSG_CANT_INIT_PLAYER"),
                                    QStringLiteral("Impossibile caricare il modulo del player indicato. Verrà "
                                                   "utilizzato il modulo standard."),
                                    QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore"));
            }
        }
    }
    // Playback takes ownership of the player through the unique_ptr.
    Playback.SetPlayer(player ? std::move(player) : defaultPlayer());
}

void TFormPollwick::CreateConfiguredPlayer()
{
    // An empty setting means the default player.
    CreatePlayer(Settings.Player.isEmpty() ? QStringLiteral("Default") : Settings.Player);
}

void TFormPollwick::DestroyPlayer()
{
    Playback.DestroyPlayer();
}

void TFormPollwick::PlayCurrent()
{
    Playback.PlayCurrent();
}

void TFormPollwick::ButtonPlayClick(TObject*)
{
    PlayCurrent();
}

void TFormPollwick::ButtonNextClick(TObject*)
{
    // The index moves first, so PlayCurrent starts the new entry.
    Playback.NextIndex();
    PlayCurrent();
}

void TFormPollwick::ButtonPrevClick(TObject*)
{
    Playback.PrevIndex();
    PlayCurrent();
}

void TFormPollwick::ButtonPauseClick(TObject*)
{
    Playback.PauseOrResume();
    // The button mirrors the state PauseOrResume left, not the click.
    ButtonPause->setChecked(Playback.Paused);
}

void TFormPollwick::ButtonStopClick(TObject*)
{
    StopPlayback();
}

void TFormPollwick::StopPlayback()
{
    Playback.StopPlayback();
}

void TFormPollwick::PosizioneScroll(TObject*, int ScrollPos)
{
    Playback.SeekPercent(ScrollPos);
}

void TFormPollwick::VolumeScroll(TObject*, int ScrollPos)
{
    SetVolume(ScrollPos);
}

void TFormPollwick::PlayerTimerTimer(TObject*)
{
    Playback.PlayerTimerStep();
}

void TFormPollwick::VolumeTimerTimer(TObject*)
{
    ReadVolume();
}

void TFormPollwick::MediaPlayerNotify(TObject* Sender)
{
    Playback.MediaPlayerNotify(Sender);
}

void TFormPollwick::DetectVolumeDevice()
{
    // No device is chosen: the playing stream's volume, or the card's mixer, serves (ReadVolume);
    // -1 stands for it as the wave mapper did.
    VolumeDevice = -1;
}

void TFormPollwick::ReadVolume()
{
    TBasePlayer* player = GetPlayer();
    if (!player)
        return;
    // The back end's own volume where it has one, else the card's mixer (the right channel).
    const double percent = player->GetVolume();
    // The mixer is asked only when the back end has no volume of its own (a negative percent). A
    // negative mixer result means there is no volume at all.
    const qint64 channels = percent >= 0 ? -1 : VolumeControl().GetVolume();
    const bool available = percent >= 0 || channels >= 0;
    // Nothing to set: the controls say so rather than show a level that is not there.
    Volume->setEnabled(available);
    PopupVolume->setEnabled(available);
    for (int i = 0; i < PopupVolume->Count(); ++i)
        PopupVolume->Items(i)->setEnabled(available);
    // For example, 37.5 percent with a maximum of 200 sets qRound(75.0) = 75; with the mixer, the
    // upper 16 bits of the value become the position.
    if (percent >= 0)
        Volume->setValue(qRound(percent * Volume->maximum() / 100));
    else if (channels >= 0)
        Volume->setValue(static_cast<int>((channels >> 16) & 0xFFFF));
}

void TFormPollwick::SetVolume(int value)
{
    TBasePlayer* player = GetPlayer();
    // Without a player nothing is set at all. When the back end refuses the level, the mixer gets
    // it. For example, 40 × 65537 = 2621480 puts 40 in both 16-bit halves, and ReadVolume reads
    // the upper one.
    if (player && !player->SetVolume(value * 100.0 / Volume->maximum()))
        VolumeControl().SetVolume(static_cast<quint32>(value) * 65537u);
}

void TFormPollwick::ShowMainWindow()
{
    // Hidden for a video, not by the user: a window sent to the tray waits for the user.
    if (Settings.HideOnVideo && !isVisible() && !isMinimized() && !IsHiddenInTray(this))
        show();
}

void TFormPollwick::LaunchRipper()
{
    const QString folder = GetAppSubDir(QStringLiteral("Vantrel"));
    // A missing launcher fails without a word.
    ProcessLauncher().StartDetached(folder + QStringLiteral("VantrelLaucher"), {CurrentLanguage()});
}

void TFormPollwick::ShowCurrentTitle()
{
    // An index outside the list, such as -1 on an empty playlist, leaves the title as it was.
    if (Playback.CurrentIndex < 0 || Playback.CurrentIndex >= Playback.Playlist.Count())
        return;
    const QString name = DisplayName(Playback.Playlist[Playback.CurrentIndex]);
    PannelloScorrevole->Lines().Clear();
    PannelloScorrevole->Lines().Add(name);
    PannelloTitolo->SetCaption(name);
}

void TFormPollwick::ShowOpenedFile(bool audioOnly)
{
    if (audioOnly) {
        FormVideo->close();
        ShowMainWindow();
        return;
    }
    // For a video, the video form opens and, with HideOnVideo, the main window hides; a later
    // audio file brings the window back through ShowMainWindow.
    FormVideo->show();
    if (Settings.HideOnVideo)
        hide();
}

void TFormPollwick::ShowDuration(const QString& text)
{
    Durata->SetCaption(text);
}

void TFormPollwick::ShowTime(const QString& text)
{
    Tempo->SetCaption(text);
}

void TFormPollwick::SetPositionBar(int value)
{
    // The main, video and command panel position bars are kept at the same value.
    Posizione->setValue(value);
    FormVideo->Posizione->setValue(value);
    FormCommandPanel->Posizione->setValue(value);
}

int TFormPollwick::PositionBar() const
{
    return Posizione->value();
}

QString TFormPollwick::TagArtist() const
{
    return TagArtista->text();
}

QString TFormPollwick::TagTitle() const
{
    return TagTitolo->text();
}

void TFormPollwick::SetTrayHint(const QString& text)
{
    CoolTrayIcon->SetHint(text);
}

void TFormPollwick::ShowPaused(bool paused)
{
    ButtonPause->setChecked(paused);
}

void TFormPollwick::ShowPlayFailure(const QString& reason)
{
    ClearTrackInfo();
    LabelExtension->SetCaption(QStringLiteral("( no file )"));
    ShowDuration(TPlaybackController::NoTime());
    ShowTime(TPlaybackController::NoTime());
    SetPositionBar(0);
    if (FormVideo->isVisible())
        FormVideo->close();
    // The title strip holds the reason; its scrolling view, the entry's name as well.
    const QString text =
        TranslateFormat(QStringLiteral("MSG_CANTPLAYTRACK"), QStringLiteral("Impossibile riprodurre: {0}"), {reason});
    // The entry's name is added only when the index is valid. For example, "Song - " followed by
    // the message goes to the scrolling view and the tray hint.
    const QString name = Playback.CurrentIndex >= 0 && Playback.CurrentIndex < Playback.Playlist.Count()
                             ? DisplayName(Playback.Playlist[Playback.CurrentIndex]) + QStringLiteral(" - ")
                             : QString();
    PannelloScorrevole->Lines().Clear();
    PannelloScorrevole->Lines().Add(name + text);
    PannelloTitolo->SetCaption(text);
    SetTrayHint(name + text);
}
