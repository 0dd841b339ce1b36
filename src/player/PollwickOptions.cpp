// The main window's options dialog, the desktop's verbs on associated files, the global hot
// keys and the tray icon as a remote.

#include "player/Pollwick.h"

#include "player/Associations.h"
#include "player/Opzioni.h"
#include "player/Shortcuts.h"
#include "player/TrayIcons.h"
#include "player/TrayQuadrant.h"

#include "platform/desktop/HotKey.h"
#include "Support/core/Configurazione.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportaspetto.h"
#include "playback/Baseplayer.h"
#include "vcl/widgets/AppEvents.h"
#include "vcl/widgets/Application.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/ImgList.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// Section of the user configuration that holds the hot keys: each key is an action name, and each
// value is the shortcut text that TextToShortCut reads.
const QString kHotKeys = QStringLiteral("HotKeys");
// Default passed to ReadString. A value read back equal to it counts as no shortcut, so the action
// gets no hot key component and is listed as "action=" with nothing after the sign.
const QString kNoHotKey = QStringLiteral("Bogus");

} // namespace

// Creates the components the tray, menus and desktop verbs need, and binds their handlers. It must
// run before OfferInTrayMenus or PopupTray1Click, because both use the two menu items looked up
// here.
void TFormPollwick::CreateOptionComponents()
{
    AppEvents = new TAppEvents(this);
    AppEvents->SetName(QStringLiteral("AppEvents"));
    // Never shown: the captions of LabelHide and LabelShow are the two texts the tray menu items
    // switch between, and PopupTray1Click compares against them to decide what a click does.
    LabelHide = new TLabel(this);
    LabelHide->SetName(QStringLiteral("LabelHide"));
    LabelHide->SetCaption(QStringLiteral("Nascondi"));
    LabelHide->hide();
    LabelShow = new TLabel(this);
    LabelShow->SetName(QStringLiteral("LabelShow"));
    LabelShow->SetCaption(QStringLiteral("Mostra"));
    LabelShow->hide();

    PopupOpzioni->OnClick = [this](TObject* sender) { PopupOpzioniClick(sender); };
    PopupOpzioni->setEnabled(true);
    PopupAttuale->OnClick = [this](TObject* sender) { PopupCorrenteClick(sender); };
    PopupAttuale->setEnabled(true);
    // Looked up by name among the form's components, not created here.
    PopupNascondi = dynamic_cast<TMenuItem*>(FindComponent(QStringLiteral("PopupNascondi")));
    PopupTray1 = dynamic_cast<TMenuItem*>(FindComponent(QStringLiteral("PopupTray1")));
    // Both items share one handler and pass themselves as the sender, so the caption the item
    // shows at that moment selects the command.
    for (TMenuItem* item : {PopupNascondi, PopupTray1})
        item->OnClick = [this, item](TObject*) { PopupTray1Click(item); };

    // Position only: a window that went to the tray must not start minimised (hidden) next time.
    FormPlacement->Options = TFormPlacement::fpPosition;

    // 16×16 images from one strip. The icon index set here and by the mouse handlers picks which
    // image shows, and CoolTrayIconMouseUp reads that index back as the command.
    IconList = new TImageList(this, 16, 16);
    IconList->SetName(QStringLiteral("IconList"));
    IconList->AddStrip(DrawTrayIconStrip(GetPngImage(QStringLiteral("TrayIcon"))));
    CoolTrayIcon->SetIcons(IconList);
    CoolTrayIcon->SetIconIndex(tiPlain);
    CoolTrayIcon->MinimizeToTray = true;
    CoolTrayIcon->OnDblClick = [this](TObject* sender) { CoolTrayIconDblClick(sender); };
    CoolTrayIcon->OnMouseUp = [this](TObject* sender, Qt::MouseButton button) { CoolTrayIconMouseUp(sender, button); };
    CoolTrayIcon->OnMouseMove = [this](TObject* sender, const QPoint& at) { CoolTrayIconMouseMove(sender, at); };
    CoolTrayIcon->OnMouseExit = [this](TObject* sender) { CoolTrayIconMouseExit(sender); };

    // Desktop verbs on associated files: "open" replaces the playlist, while the custom verb
    // appends to it.
    ShellCmd.IconPath = GetAppSubDir(QStringLiteral("pics")) + QStringLiteral("Pollwick.png");
    ShellCmd.OnCmdOpenFile = [this](const QString& file, const QString& option) { ShellCmdCmdOpenFile(file, option); };
    ShellCmd.OnCmdCustom = [this](const QString& command, const QString& file, const QString& option) {
        ShellCmdCmdCustom(command, file, option);
    };
}

void TFormPollwick::PopupOpzioniClick(TObject*)
{
    OpenOptions();
}

// Any result other than mrOk leaves the settings untouched. On mrOk, LoadSettings rereads
// everything the dialog stored.
void TFormPollwick::OpenOptions()
{
    if (TFormOpzioni::ShowOptions(*this) != mrOk)
        return;
    // Repeat and Shuffle are stored only at closing: the running player keeps its own.
    const bool repeat = Playback.Repeat;
    const bool shuffle = Playback.Shuffle;
    LoadSettings();
    Playback.Repeat = repeat;
    Playback.Shuffle = shuffle;
}

void TFormPollwick::LoadAssociations()
{
    // Each confirmation's extensions live in Associations.cfg in the user folder, and are reread
    // here at every load.
    Associations.Assign(*ReadAssociations(GetUserDir() + QStringLiteral("Associations.cfg")));
    // What the last confirmation registered, so that the next one can take it back, also
    // after a restart.
    ShellCmd.FileAssociations.Assign(*BuildAssociationEntries(Associations));
}

// The leading "::" calls the free function of the same name. Without it, the member would call
// itself without end.
std::unique_ptr<TStringList> TFormPollwick::BuildAssociationEntries(const TStrings& extensions) const
{
    return ::BuildAssociationEntries(extensions);
}

// The open verb replaces the playlist. A playlist file goes through OpenPlaylist, and any other
// file becomes the only entry. Then playback starts from index 0 once the window is activated.
void TFormPollwick::ShellCmdCmdOpenFile(const QString& FileName, const QString&)
{
    if (IsPlaylistFile(FileName)) {
        // A list missing or refused leaves playback as it was.
        if (!OpenPlaylist(FileName))
            return;
    } else {
        Playback.Playlist.Clear();
        AddFile(FileName);
    }
    Playback.CurrentIndex = 0;
    // Raised before RunActivation is called, so the activation that follows starts playing.
    PlayOnActivate = true;
    RunActivation();
}

// The custom verb appends instead of replacing. A playlist file still replaces the list through
// OpenPlaylist, which reports its own read failures, so its result is not needed here.
void TFormPollwick::ShellCmdCmdCustom(const QString&, const QString& FileName, const QString&)
{
    if (IsPlaylistFile(FileName)) {
        OpenPlaylist(FileName);
        return;
    }
    // A folder or a pipe named like a song would only fail when its turn came.
    struct stat facts {};
    // Only a path that exists and is not a regular file is refused here. When stat fails, the path
    // still goes on to AddFile. QFile::encodeName gives the path in the local 8-bit encoding that
    // stat takes.
    if (stat(QFile::encodeName(FileName).constData(), &facts) == 0 && !S_ISREG(facts.st_mode)) {
        ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_NOTAFILE"),
                                         QStringLiteral("Non è un file e non entra nella playlist: {0}"), {FileName}));
        return;
    }
    AddFile(FileName);
}

// Each entry's name, the part before "=", finds the component "HK_<action>". For an action without
// a shortcut, no such component exists, and deleting the resulting null does nothing. EscHotKey is
// not in the list, so it survives.
void TFormPollwick::ClearHotKeys()
{
    for (int i = 0; i < HotKeyList.Count(); ++i)
        delete dynamic_cast<TfisHotKey*>(FindComponent(QStringLiteral("HK_") + HotKeyList.Names(i)));
    HotKeyList.Clear();
}

void TFormPollwick::LoadHotKeys()
{
    // Cleared first, so a reload after the options dialog does not leave two components with the
    // same name.
    ClearHotKeys();
    auto keys = GetUserConfig()->GetSectionKeys(kHotKeys);
    // A missing section is treated as an empty one.
    if (!keys)
        keys = std::make_unique<TStringList>();
    // The actions the options dialog offers are listed, set or not, so that a first start
    // can set them.
    for (const char* action : {"Play", "Pause", "Stop", "Next", "Previous"})
        if (keys->IndexOf(QString::fromLatin1(action)) < 0)
            keys->Add(QString::fromLatin1(action));
    // Each action becomes one HotKeyList entry. For example, "Next" set to "Ctrl+Right" gives
    // "Next=Ctrl+Right" plus a component named "HK_Next", and an unset "Stop" gives just "Stop=".
    for (int i = 0; i < keys->Count(); ++i) {
        const QString& action = (*keys)[i];
        const QString value = GetUserConfig()->ReadString(kHotKeys, action, kNoHotKey);
        if (value == kNoHotKey) {
            HotKeyList.Add(action + QLatin1Char('='));
            continue;
        }
        auto* hotKey = new TfisHotKey(this);
        hotKey->SetName(QStringLiteral("HK_") + action);
        hotKey->OnHotKey = [this](TObject* sender) { PlayerHotKey(sender); };
        hotKey->SetKey(TextToShortCut(value));
        HotKeyList.Add(action + QLatin1Char('=') + value);
    }
}

// Created once on first use and afterwards only enabled or disabled. Its name "HK_ESC" makes
// PlayerHotKey act on it only in full screen.
void TFormPollwick::EnableEscHotKey(bool on)
{
    if (!EscHotKey) {
        EscHotKey = new TfisHotKey(this);
        EscHotKey->SetName(QStringLiteral("HK_ESC"));
        EscHotKey->OnHotKey = [this](TObject* sender) { PlayerHotKey(sender); };
        EscHotKey->SetKey(TextToShortCut(QStringLiteral("Esc")));
    }
    EscHotKey->SetEnabled(on);
}

void TFormPollwick::PlayerHotKey(TObject* Sender)
{
    const auto* hotKey = dynamic_cast<TfisHotKey*>(Sender);
    if (!hotKey || !GetPlayer())
        return;
    // The action is the component name after its "_", upper-cased. For example, "HK_Previous"
    // gives "PREVIOUS", so the name's case in the configuration does not matter.
    const QString action = StrAfter(hotKey->Name(), QStringLiteral("_")).toUpper();
    if (action == QLatin1String("PLAY")) {
        // "Play" toggles: while playing it pauses, otherwise it starts the current entry.
        if (Playback.Playing())
            ButtonPauseClick(this);
        else
            ButtonPlayClick(this);
    } else if (action == QLatin1String("STOP")) {
        ButtonStopClick(this);
    } else if (action == QLatin1String("PREVIOUS")) {
        ButtonPrevClick(this);
    } else if (action == QLatin1String("NEXT")) {
        ButtonNextClick(this);
    } else if (action == QLatin1String("PAUSE")) {
        ButtonPauseClick(this);
    } else if (action == QLatin1String("ESC") && FullScreen) {
        ToggleFullScreen();
    }
}

// The quadrant of the icon under the pointer picks the image, and whether the player is playing
// also counts. The image is set only when it changes, and it is the button a left click on the
// icon presses.
void TFormPollwick::CoolTrayIconMouseMove(TObject*, const QPoint& Global)
{
    if (!Settings.TrayCommands || !GetPlayer())
        return;
    const bool playing = GetPlayer()->GetMode() == PlayerMode::Playing;
    const TTrayImage image = TrayQuadrantImage(CoolTrayIcon->IconRect(), Global, playing);
    if (image != CoolTrayIcon->IconIndex())
        CoolTrayIcon->SetIconIndex(image);
}

void TFormPollwick::CoolTrayIconMouseExit(TObject*)
{
    // Back to the plain image, so a click after the pointer has left reaches the switch's default
    // case and does nothing.
    CoolTrayIcon->SetIconIndex(tiPlain);
}

void TFormPollwick::CoolTrayIconMouseUp(TObject*, Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton || !Settings.TrayCommands || !GetPlayer())
        return;
    switch (CoolTrayIcon->IconIndex()) {
    case tiStop: ButtonStopClick(this); break;
    // A checked pause button means playback is paused, so the play image resumes through
    // ButtonPauseClick and unchecks the button; otherwise it starts the current entry.
    case tiPlay:
        if (!ButtonPause->isChecked()) {
            ButtonPlayClick(this);
        } else {
            ButtonPauseClick(this);
            ButtonPause->setChecked(false);
        }
        break;
    case tiPrevious: ButtonPrevClick(this); break;
    case tiNext: ButtonNextClick(this); break;
    case tiPause:
        ButtonPauseClick(this);
        ButtonPause->setChecked(true);
        break;
    default: break;
    }
}

// Both items show the same caption, which names what their next click will do.
void TFormPollwick::OfferInTrayMenus(const TLabel& command)
{
    for (TMenuItem* item : {PopupNascondi, PopupTray1})
        item->SetCaption(command.Caption());
}

void TFormPollwick::CoolTrayIconDblClick(TObject*)
{
    // After a restore, the menu offers to hide again.
    OfferInTrayMenus(*LabelHide);
    RestoreApplication();
}

void TFormPollwick::ButtonMinimizeClick(TObject*)
{
    // While in the tray, the menu offers to show the window.
    OfferInTrayMenus(*LabelShow);
    // Remembers whether the tag panel was open and opens it if not; AppEventsRestore folds it back
    // if it was closed.
    TagPanelWasOpen = m_tagPanelOpen;
    if (!m_tagPanelOpen)
        ToggleTagPanel();
    // Hidden for a video, the window goes to the tray with the others and stays there when the
    // video ends.
    if (!isVisible() && CoolTrayIcon->HidesMinimized())
        SetHiddenInTray(this, true);
    MinimizeApplication();
}

void TFormPollwick::PopupTray1Click(TObject* Sender)
{
    const auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    // A caption matching neither label does nothing.
    if (item->Caption() == LabelHide->Caption())
        ButtonMinimizeClick(Sender);
    else if (item->Caption() == LabelShow->Caption())
        CoolTrayIconDblClick(Sender);
}

void TFormPollwick::AppEventsRestore(TObject*)
{
    // Whatever brought the window back (the tray, a second start, the task bar).
    OfferInTrayMenus(*LabelHide);
    // Restarts the periodic volume reading and takes the current level at once.
    VolumeTimer->SetEnabled(true);
    ReadVolume();
    // The minimise opened the tag panel; it folds again unless it was open before.
    if (!TagPanelWasOpen && m_tagPanelOpen)
        ToggleTagPanel();
    // Stored again so the next minimise and restore start from the panel's current state.
    TagPanelWasOpen = m_tagPanelOpen;
}

void TFormPollwick::PopupCorrenteClick(TObject*)
{
    if (!GetPlayer())
        return;
    // The balloon's title is the player's description, and its text reads like "Artist - Song
    // (03:45)" from the tag edits and the duration label.
    CoolTrayIcon->ShowBalloonHint(GetPlayer()->Description(),
                                  TagArtista->text() + QStringLiteral(" - ") + TagTitolo->text() + QStringLiteral(" (")
                                      + Durata->Caption() + QLatin1Char(')'),
                                  bitInfo, 0);
}
