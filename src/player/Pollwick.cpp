// The life of the main window: start-up order, the messages of a second start, the settings
// and closing.

#include "player/Pollwick.h"

#include "player/Colori.h"
#include "player/InstanceChannel.h"
#include "player/Playlist.h"
#include "player/PlaylistFile.h"
#include "player/Recording.h"
#include "player/Video.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/core/FileReplacement.h"
#include "vcl/widgets/AppEvents.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/ExtCtrls.h"

#include <QApplication>
#include <QEvent>
#include <QWindowStateChangeEvent>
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
    CreateOptionComponents();
    InitConfigurations(QStringLiteral("Grelvant\\Pollwick"));
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    MRUManager.SetStore(GetUserConfig(), FormPlacement->IniSection());
    MRUManager.Load();
    ShowRecentPlaylists();
    PlayerCreated = false;
    DetectVolumeDevice();
    CreateVideoWindows();
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    FormCreate(this);
    LoadStartupPlaylist(arguments);
    setAcceptDrops(true);
}

TFormPollwick::~TFormPollwick()
{
    // The windows save their placement as they hide; the stores go after that.
    FormVideo->hide();
    delete FormPlaylist.data();
    hide();
    Playback.DestroyPlayer();
    FreeConfigurations();
}

void TFormPollwick::FormCreate(TObject*)
{
    PlayOnActivate = false;
    // The settings name the language, which the box of a wrong scheme already speaks.
    LoadSettings();
    TFormColori::ApplyScheme(this, CurrentColorFile());
    ToggleTagPanel();
}

QString TFormPollwick::CurrentColorFile() const
{
    return GetUserDir() + QStringLiteral("CurrentColor.clr");
}

void TFormPollwick::LoadSettings()
{
    Settings = ReadPlayerSettings(*GetUserConfig());
    AppEvents->SetShowHint(Settings.Hints);
    Playback.Repeat = Settings.Repeat;
    Playback.Shuffle = Settings.Shuffle;
    LoadLanguage();
    LoadHotKeys();
    LoadAssociations();
}

void TFormPollwick::LoadLanguage()
{
    SetCurrentLanguage(Settings.Language);
    if (!Settings.Language.isEmpty())
        ApplyLanguage(this, Settings.Language);
}

void TFormPollwick::LoadStartupPlaylist(const QStringList& arguments)
{
    // Saves killed before their rename leave temporaries beside the lists the player keeps.
    RemoveStaleTemporaries(GetUserDir() + QStringLiteral("Playlist.pvl"));
    RemoveStaleTemporaries(GetUserDir() + QStringLiteral("Playlist.tmp"));
    Playback.Playlist.Clear();
    Playback.CurrentIndex = 0;
    const QString argument = arguments.value(0);
    // Made absolute, as a second start hands its file over.
    const QString path = argument.isEmpty() ? QString() : QFileInfo(argument).absoluteFilePath();
    if (path.isEmpty()) {
        LoadStandingPlaylist();
    } else if (!IsStorablePath(path)) {
        // Kept as it stands, it would split into two entries of the standing playlist.
        LoadStandingPlaylist();
        ReportPathsWithLineBreak({path});
    } else if (IsPlaylistFile(path)) {
        // A playlist that is missing or refused leaves the standing one, and nothing plays.
        LoadStandingPlaylist();
        PlayOnActivate = OpenPlaylist(path);
    } else {
        Playback.Playlist.Add(path);
        PlayOnActivate = true;
    }
    ReadVolume();
}

void TFormPollwick::LoadStandingPlaylist()
{
    // A standing playlist that cannot be read leaves the list empty.
    const QString path = GetUserDir() + QStringLiteral("Playlist.pvl");
    TFileRefusal refusal;
    if (const auto entries = ReadPlaylistFile(path, &refusal))
        Playback.Playlist.AddStrings(*entries);
    else
        ReportReadFailure(path, refusal);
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
    // The desktop's "Open" reaches the program as a second start with the file.
    if (message.Name == kOpenPlaylistMessage || message.Name == kAddTrackMessage)
        ShellCmd.OnCmdOpenFile(message.Path, QString());
    else if (message.Name == kEnqueueTrackMessage)
        ShellCmd.OnCmdCustom(QStringLiteral("Enqueue in Pollwick"), message.Path, QString());
    // Every message, an empty one too, brings the window to the front.
    BringToFront();
}

void TFormPollwick::BringToFront()
{
    TForm* front = this;
    if (Settings.HideOnVideo && FormVideo->isVisible() && !isVisible()) {
        front = FormVideo;
        if (front->isMinimized())
            front->showNormal();
    } else {
        RestoreApplication();
        ShowMainWindow();
    }
    front->raise();
    front->activateWindow();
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
        const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
        if (wasMinimised && !minimised)
            Guarded([&] { AppEventsRestore(this); });
        else if (!minimised)
            ReadVolume();
    }
    TForm::changeEvent(event);
}

bool TFormPollwick::CloseOtherWindows()
{
    bool finishing = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TForm*>(window);
        if (!form || form == this)
            continue;
        if (form->isVisible())
            form->close();
        auto* recorder = qobject_cast<TFormRecording*>(form);
        if (recorder && recorder->Finishing()) {
            finishing = true;
            disconnect(recorder, &QObject::destroyed, this, nullptr);
            connect(recorder, &QObject::destroyed, this, [this] { close(); }, Qt::QueuedConnection);
        }
    }
    return finishing;
}

void TFormPollwick::FormClose(TObject*, TCloseAction& Action)
{
    // The back end cannot go while its open waits further up the stack: the close comes again
    // once the open has returned, and the file it opened does not play.
    if (Playback.Loading()) {
        Action = caNone;
        Playback.StopPlayback();
        Playback.AfterLoad([this] { QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection); });
        return;
    }
    // The program ends once every window is closed and every recording finished.
    if (CloseOtherWindows()) {
        Action = caNone;
        hide();
        return;
    }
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
