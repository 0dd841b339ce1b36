// The life of the main window: start-up order, the messages of a second start, the settings
// and closing.

#include "player/Pollwick.h"

#include "player/InstanceChannel.h"
#include "player/Video.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/ExtCtrls.h"

#include <QEvent>
#include <QFileInfo>
#include <QProxyStyle>
#include <QTimer>

TFormPollwick::TFormPollwick(const QStringList& arguments, IRandomNumbers* random)
    : TForm(nullptr), Playback(*this, random)
{
    SetMainForm(this);
    SetName(QStringLiteral("FormPollwick"));
    SetCaption(QStringLiteral("Pollwick"));
    CreateComponents();
    InitConfigurations(QStringLiteral("Grelvant\\Pollwick"));
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    PlayerCreated = false;
    DetectVolumeDevice();
    CreateVideoWindows();
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    FormCreate(this);
    LoadStartupPlaylist(arguments);
}

TFormPollwick::~TFormPollwick()
{
    // The windows save their placement as they hide; the stores go after that.
    FormVideo->hide();
    hide();
    Playback.DestroyPlayer();
    FreeConfigurations();
}

void TFormPollwick::FormCreate(TObject*)
{
    PlayOnActivate = false;
    ToggleTagPanel();
    LoadSettings();
}

void TFormPollwick::LoadSettings()
{
    Settings = ReadPlayerSettings(*GetUserConfig());
    Playback.Repeat = Settings.Repeat;
    Playback.Shuffle = Settings.Shuffle;
    LoadLanguage();
}

void TFormPollwick::LoadLanguage()
{
    SetCurrentLanguage(Settings.Language);
    if (!Settings.Language.isEmpty())
        ApplyLanguage(this, Settings.Language);
}

void TFormPollwick::LoadStartupPlaylist(const QStringList& arguments)
{
    Playback.Playlist.Clear();
    const QString argument = arguments.value(0);
    if (!argument.isEmpty()) {
        // Made absolute, as a second start hands its file over.
        const QString path = QFileInfo(argument).absoluteFilePath();
        if (IsPlaylistFile(path))
            OpenPlaylist(path);
        else
            Playback.Playlist.Add(path);
        Playback.CurrentIndex = 0;
        PlayOnActivate = true;
    } else {
        Playback.CurrentIndex = 0;
    }
    ReadVolume();
}

bool TFormPollwick::RegisterMessages(const QString& executableFileName)
{
    m_instanceServer = std::make_unique<TInstanceServer>();
    return m_instanceServer->Listen(executableFileName, [this](const TInstanceMessage& message) {
        Guarded([&] { AppEventsMessage(message); });
    });
}

void TFormPollwick::AppEventsMessage(const TInstanceMessage& message)
{
    if (message.Name == kOpenPlaylistMessage) {
        OpenPlaylist(message.Path);
        Playback.CurrentIndex = 0;
        PlayOnActivate = true;
        RunActivation();
    } else if (message.Name == kAddTrackMessage) {
        Playback.Playlist.Clear();
        AddFile(message.Path);
        Playback.CurrentIndex = 0;
        PlayOnActivate = true;
        RunActivation();
    } else if (message.Name == kEnqueueTrackMessage) {
        AddFile(message.Path);
    }
    // Every message, an empty one too, brings the window to the front.
    ShowMainWindow();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TFormPollwick::AddFile(const QString& path)
{
    Playback.Playlist.Add(path);
}

bool TFormPollwick::IsPlaylistFile(const QString& path) const
{
    const QString suffix = QFileInfo(path).suffix().toUpper();
    return suffix == QLatin1String("M3U") || suffix == QLatin1String("PVL");
}

void TFormPollwick::OpenPlaylist(const QString&)
{
    // Playlist files come with the playlist window; until then a playlist opens empty.
    Playback.Playlist.Clear();
}

void TFormPollwick::FormShow(TObject*)
{
    if (!PlayerCreated) {
        CreateConfiguredPlayer();
        PlayerCreated = true;
    }
    ReadVolume();
    // A window system may never activate a new window: the first show plays as well.
    if (!m_shown) {
        m_shown = true;
        QTimer::singleShot(0, this, [this] { Guarded([&] { RunActivation(); }); });
    }
}

void TFormPollwick::FormActivate(TObject*)
{
    RunActivation();
}

void TFormPollwick::RunActivation()
{
    ReadVolume();
    if (PlayOnActivate) {
        PlayOnActivate = false;
        PlayCurrent();
    }
}

bool TFormPollwick::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Guarded([&] { FormActivate(this); });
    return TForm::event(event);
}

void TFormPollwick::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        // No volume polling while minimised.
        const bool minimised = isMinimized();
        VolumeTimer->SetEnabled(!minimised);
        if (!minimised)
            ReadVolume();
    }
    TForm::changeEvent(event);
}

void TFormPollwick::FormClose(TObject*, TCloseAction&)
{
    // Each step on its own: a failing stop must not keep the settings from being written or
    // the player from going.
    const auto step = [](auto&& action) {
        try {
            action();
        } catch (...) {
        }
    };
    step([&] { StopPlayback(); });
    step([&] { SaveRepeatShuffle(); });
    step([&] { DestroyPlayer(); });
    step([&] { m_instanceServer.reset(); });
}

void TFormPollwick::SaveRepeatShuffle()
{
    ::SaveRepeatShuffle(*GetUserConfig(), Playback.Repeat, Playback.Shuffle);
}
