/*
 * Implements the back end on a TMediaPlayer component, built in the constructor from the display
 * and the ao and vo names. Every operation reaches the component through Component(), which throws
 * once m_mediaPlayer is null. Open fills the file record from what the component reports about the
 * file's streams. VideoFile is set by Open and cleared by Close, and it answers HasVideo and gates
 * the video size.
 */
#include "playback/Mmcplayer.h"

#include "Support/core/Supportlanguage.h"
#include "platform/mci/MediaPlayer.h"
#include "vcl/core/Exception.h"

namespace {

// The player's own words for a path that is no file to play; the component's for the rest.
QString RefusalText(const TNotPlayableFile& refusal)
{
    // Missing and NotRegular get the player's translated texts with the path. NotLocal falls
    // through to the exception's own message.
    switch (refusal.Why) {
    case TNotPlayableFile::Reason::Missing:
        return TranslateFormat(QStringLiteral("MSG_FILE_MISSING"), QStringLiteral("Il file non esiste: {0}"), {refusal.Path});
    case TNotPlayableFile::Reason::NotRegular:
        return TranslateFormat(QStringLiteral("MSG_NOT_REGULAR"), QStringLiteral("Non è un file normale: {0}"),
                               {refusal.Path});
    case TNotPlayableFile::Reason::NotLocal: break;
    }
    return refusal.Message();
}

} // namespace

TMMCPlayer::TMMCPlayer(TComponent* owner, TDisplayHandle display, const TNotifyEvent& notification,
                       const QString& ao, const QString& vo)
    : TBasePlayer(display), m_mediaPlayer(new TMediaPlayer(owner, display, ao, vo))
{
    InitPlayer(owner, display, notification);
}

TMMCPlayer::~TMMCPlayer()
{
    delete m_mediaPlayer.data();
}

// Any operation after DeinitPlayer throws Exception here, rather than touching a component that is
// gone.
TMediaPlayer& TMMCPlayer::Component() const
{
    if (!m_mediaPlayer)
        throw Exception(QStringLiteral("The player has been released"));
    return *m_mediaPlayer;
}

void TMMCPlayer::InitPlayer(TComponent*, TDisplayHandle, const TNotifyEvent& notification)
{
    Component().OnNotify = notification;
}

void TMMCPlayer::DeinitPlayer()
{
    // A second DeinitPlayer does nothing. Close shuts the file before the component is deleted.
    if (!m_mediaPlayer)
        return;
    Close();
    delete m_mediaPlayer.data();
}

std::unique_ptr<TMMFileInfo> TMMCPlayer::Open(const QString& path)
{
    auto info = std::make_unique<TMMFileInfo>();
    info->FileName = path;
    TMediaStreams streams;
    try {
        TMediaPlayer& component = Component();
        component.FileName = path;
        component.Open();
        info->Opened = true;
        // Reached only when Open did not throw, so a failed open leaves streams empty and the file
        // audio-only.
        streams = component.Streams();
    } catch (const TSupersededOpen& superseded) {
        // The later Open has set what plays.
        info->ErrorMessage = superseded.Message();
        // This return skips the VideoFile update below, so the state set by the later Open stays.
        return info;
    } catch (const TNotPlayableFile& refusal) {
        info->ErrorMessage = RefusalText(refusal);
    } catch (const std::exception& error) {
        info->ErrorMessage = ExceptionMessage(error);
    }
    // What the file holds decides, not its extension.
    VideoFile = info->Opened && streams.HasVideo;
    info->AudioOnly = !VideoFile;
    if (VideoFile) {
        info->VideoWidth = streams.VideoWidth;
        info->VideoHeight = streams.VideoHeight;
    }
    return info;
}

void TMMCPlayer::Play()
{
    Component().Play();
}

void TMMCPlayer::Pause()
{
    Component().Pause();
}

void TMMCPlayer::Resume()
{
    Component().Resume();
}

void TMMCPlayer::Stop()
{
    const TMPModes mode = Component().Mode();
    // Other modes are left alone; Stop acts only when playing or paused.
    if (mode == TMPModes::mpPlaying || mode == TMPModes::mpPaused)
        Component().Stop();
}

void TMMCPlayer::Close()
{
    Component().Close();
    VideoFile = false;
}

int TMMCPlayer::GetLength()
{
    return static_cast<int>(Component().Length());
}

int TMMCPlayer::GetPosition()
{
    return static_cast<int>(Component().Position());
}

int TMMCPlayer::GetMode()
{
    return static_cast<int>(Component().Mode());
}

void TMMCPlayer::SetPosition(int milliseconds)
{
    Component().SetPosition(milliseconds);
    // Seeking always starts playback, even from a paused or stopped file.
    Play();
}

QString TMMCPlayer::GetFileName()
{
    return Component().FileName;
}

void TMMCPlayer::SetFullScreen(bool)
{
    // The picture follows the display window, which makes itself full screen; playing or
    // paused stays as it was.
}

bool TMMCPlayer::HasVideo()
{
    return VideoFile;
}

int TMMCPlayer::GetVideoWidth()
{
    // The size is read from the component's current streams on each call, not from Open's record.
    return VideoFile ? Component().Streams().VideoWidth : 0;
}

int TMMCPlayer::GetVideoHeight()
{
    return VideoFile ? Component().Streams().VideoHeight : 0;
}

void TMMCPlayer::OutputText(int, int, const QString&) {}

void TMMCPlayer::Refresh()
{
    Component().Refresh();
}

QString TMMCPlayer::Description()
{
    return QStringLiteral("Default Player");
}

QString TMMCPlayer::PlayError()
{
    return Component().PlayError();
}

double TMMCPlayer::GetVolume()
{
    return Component().Volume();
}

bool TMMCPlayer::SetVolume(double percent)
{
    // Always reports true, because this back end has its own volume.
    Component().SetVolume(percent);
    return true;
}
