/*
 * Runs the player's options dialog. It shows the languages and player plug-ins found in the
 * application's folders, three general check boxes, five hotkey lines and the file associations,
 * copied from the settings or the main window when it is built and shown. Edits stay in the
 * dialog, with the hotkeys in its own HotKeyList, until Conferma. Conferma registers the
 * associations, then writes the hotkeys, language, player and general options to the user's
 * settings inside one batch. Annulla and the title bar's "x" leave everything as it was, and the
 * dialog frees itself when closed.
 */
#include "player/Opzioni.h"

#include "player/Associations.h"
#include "player/Colori.h"
#include "player/NomeEstensione.h"
#include "player/Playlist.h"
#include "player/Pollwick.h"
#include "player/Shortcuts.h"
#include "player/TransportButtons.h"
#include "player/Video.h"

#include "platform/desktop/ShellCommandInterface.h"
#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/core/Supportstring.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "playback/Baseplayer.h"
#include "vcl/core/Exception.h"
#include "vcl/core/IniFile.h"
#include "vcl/widgets/AppEvents.h"
#include "vcl/widgets/Events.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

// Section names in the user's settings.
const QString kGeneral = QStringLiteral("General");
const QString kHotKeys = QStringLiteral("HotKeys");

} // namespace

// Components come first: the placement binding needs FormPlacement, and FormCreate fills the
// combos and check boxes. The main window is held by reference and must outlive the dialog.
TFormOpzioni::TFormOpzioni(TFormPollwick& main) : TForm(nullptr), Main(main)
{
    SetName(QStringLiteral("FormOpzioni"));
    SetCaption(QStringLiteral("Opzioni"));
    CreateComponents();
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    FormCreate(this);
}

// Flat buttons owned by the dialog; the caller places them in a layout.
TFlatButton* TFormOpzioni::AddButton(const QString& name, const QString& caption, const QString& hint,
                                     TNotifyEvent click)
{
    auto* button = new TFlatButton(this);
    button->SetName(name);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->OnClick = std::move(click);
    return button;
}

TLabel* TFormOpzioni::AddLabel(const QString& name, const QString& caption)
{
    auto* label = new TLabel(this);
    label->SetName(name);
    label->SetCaption(caption);
    return label;
}

void TFormOpzioni::CreateComponents()
{
    // Frameless, so the title bar and its "x" button made below take the place of the window
    // frame.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // New flags move the window to where it was, which would count as a placement.
    setAttribute(Qt::WA_Moved, false);
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;

    BarraTitolo = new TFlatTitlebar(this);
    BarraTitolo->SetName(QStringLiteral("BarraTitolo"));
    BarraTitolo->SetCaption(QStringLiteral("Opzioni"));
    BarraTitolo->Tag = 3;
    BarraTitolo->setFixedHeight(18);
    // The close button is a child of the title bar; the stretch before it in the row keeps it at
    // the right edge.
    ButtonClose = new TFlatButton(this, BarraTitolo);
    ButtonClose->SetName(QStringLiteral("ButtonClose"));
    ButtonClose->SetCaption(QStringLiteral("x"));
    FitFlatButton(*ButtonClose);
    ButtonClose->OnClick = [this](TObject* sender) { ButtonCloseClick(sender); };
    auto* titleRow = new QHBoxLayout(BarraTitolo);
    titleRow->setContentsMargins(2, 1, 2, 1);
    titleRow->addStretch();
    titleRow->addWidget(ButtonClose);

    LabelLingua = AddLabel(QStringLiteral("LabelLingua"), QStringLiteral("Lingua"));
    ComboLingue = new TFlatComboBox(this);
    ComboLingue->SetName(QStringLiteral("ComboLingue"));
    ComboLingue->setEditable(false);
    LabelPlayer = AddLabel(QStringLiteral("LabelPlayer"), QStringLiteral("Player"));
    ComboPlayers = new TFlatComboBox(this);
    ComboPlayers->SetName(QStringLiteral("ComboPlayers"));
    ComboPlayers->setEditable(false);

    // Each check box's caption is a separate label watched by eventFilter, so a click on the text
    // toggles its box through LblSuggerimentiClick.
    const auto check = [this](const QString& name, TLabel*& label, const QString& labelName, const QString& caption) {
        auto* box = new TFlatCheckBox(this);
        box->SetName(name);
        label = AddLabel(labelName, caption);
        label->installEventFilter(this);
        return box;
    };
    CheckAiuti = check(QStringLiteral("CheckAiuti"), LblSuggerimenti, QStringLiteral("LblSuggerimenti"),
                       QStringLiteral("Abilita suggerimenti"));
    CheckHideOnVideo = check(QStringLiteral("CheckHideOnVideo"), LblHideOnVideo, QStringLiteral("LblHideOnVideo"),
                             QStringLiteral("Nascondi finestra principale con video"));
    CheckTrayCommands = check(QStringLiteral("CheckTrayCommands"), LblTrayCommands, QStringLiteral("LblTrayCommands"),
                              QStringLiteral("Mostra mini-comandi nella tray"));

    LabelScorciatoie = AddLabel(QStringLiteral("LabelScorciatoie"), QStringLiteral("Scorciatoie"));
    ListBoxScorciatoie = new TFlatListBox(this);
    ListBoxScorciatoie->SetName(QStringLiteral("ListBoxScorciatoie"));
    // The five actions start with no key; FormShow replaces these lines with the main window's
    // list.
    ListBoxScorciatoie->Items().SetText(QStringLiteral("Play=\nPause=\nStop=\nNext=\nPrevious="));
    // Filtered so that key presses and releases on the list reach eventFilter, which turns them
    // into shortcuts.
    ListBoxScorciatoie->installEventFilter(this);
    BtnClearHotkeys = AddButton(QStringLiteral("BtnClearHotkeys"), QStringLiteral("x"), QString(),
                                [this](TObject* sender) { BtnClearHotkeysClick(sender); });

    LabelAssociazioni = AddLabel(QStringLiteral("LabelAssociazioni"), QStringLiteral("Associa a"));
    ListBoxAssociazioni = new TFlatListBox(this);
    ListBoxAssociazioni->SetName(QStringLiteral("ListBoxAssociazioni"));
    // Several associations can be selected and removed at once.
    ListBoxAssociazioni->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBoxAssociazioni->installEventFilter(this);
    BtnAggiungiAssociazione = AddButton(QStringLiteral("BtnAggiungiAssociazione"), QStringLiteral("+"),
                                        QStringLiteral("Aggiunge una nuova associazione a file"),
                                        [this](TObject* sender) { BtnAggiungiAssociazioneClick(sender); });
    BtnTogliAssociazione = AddButton(QStringLiteral("BtnTogliAssociazione"), QStringLiteral("-"),
                                     QStringLiteral("Elimina le associazioni a file correntemente selezionate"),
                                     [this](TObject* sender) { BtnTogliAssociazioneClick(sender); });
    BtnConferma = AddButton(QStringLiteral("BtnConferma"), QStringLiteral("Conferma"), QString(),
                            [this](TObject* sender) { BtnConfermaClick(sender); });
    BtnAnnulla = AddButton(QStringLiteral("BtnAnnulla"), QStringLiteral("Annulla"), QString(),
                           [this](TObject* sender) { BtnAnnullaClick(sender); });

    // Column 0 holds the captions and check boxes, column 1 the controls, and column 2 the buttons
    // beside the lists; row counts up so each block sits below the last.
    auto* grid = new QGridLayout;
    grid->addWidget(LabelLingua, 0, 0);
    grid->addWidget(ComboLingue, 0, 1, 1, 2);
    grid->addWidget(LabelPlayer, 1, 0);
    grid->addWidget(ComboPlayers, 1, 1, 1, 2);
    int row = 2;
    for (auto [box, label] : {std::pair{CheckAiuti, LblSuggerimenti}, std::pair{CheckHideOnVideo, LblHideOnVideo},
                              std::pair{CheckTrayCommands, LblTrayCommands}}) {
        // Check boxes sit at the right of column 0, next to their caption labels in column 1.
        grid->addWidget(box, row, 0, Qt::AlignRight);
        grid->addWidget(label, row++, 1, 1, 2);
    }
    grid->addWidget(LabelScorciatoie, row, 0, Qt::AlignTop);
    grid->addWidget(ListBoxScorciatoie, row, 1);
    grid->addWidget(BtnClearHotkeys, row++, 2, Qt::AlignTop);
    auto* associationButtons = new QVBoxLayout;
    associationButtons->addWidget(BtnAggiungiAssociazione);
    associationButtons->addWidget(BtnTogliAssociazione);
    associationButtons->addStretch();
    grid->addWidget(LabelAssociazioni, row, 0, Qt::AlignTop);
    grid->addWidget(ListBoxAssociazioni, row, 1);
    grid->addLayout(associationButtons, row++, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConferma);
    buttons->addWidget(BtnAnnulla);

    PannelloPrincipale = new TPanel(this);
    PannelloPrincipale->SetName(QStringLiteral("PannelloPrincipale"));
    auto* body = new QVBoxLayout(PannelloPrincipale);
    body->setContentsMargins(8, 8, 8, 8);
    body->addLayout(grid);
    body->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(BarraTitolo);
    outer->addWidget(PannelloPrincipale);
    ListBoxScorciatoie->setFixedHeight(90);
    ListBoxAssociazioni->setFixedHeight(90);
    // As large as the layout asks, but at least 360 pixels wide.
    resize(sizeHint().expandedTo(QSize(360, 0)));
}

int TFormOpzioni::ShowOptions(TFormPollwick& main)
{
    try {
        // Freed after closing by the caFree set in FormClose; a throw while building is shown and
        // counted as a cancel.
        return (new TFormOpzioni(main))->ShowModal();
    } catch (const std::exception& error) {
        ShowException(error);
        return mrCancel;
    }
}

void TFormOpzioni::FormCreate(TObject*)
{
    FillLanguages();
    LoadGeneralChecks();
    FillPlayers();
    // The dialog takes the colours of the main window's current scheme file.
    TFormColori::ApplyScheme(this, Main.CurrentColorFile());
}

void TFormOpzioni::FillLanguages()
{
    if (!CurrentLanguage().isEmpty())
        ::ApplyLanguage(this, CurrentLanguage());
    // Each "*.lng" file in Langs gives one entry by its base name. The current language is
    // selected, or the first entry when findText gives -1; with no files the combo stays empty and
    // ApplyLanguage later keeps the old language.
    const auto files = ListFiles(GetAppSubDir(QStringLiteral("Langs")) + QStringLiteral("*.lng"));
    for (int i = 0; i < files->Count(); ++i)
        ComboLingue->addItem(FileNameWithoutExt((*files)[i]));
    ComboLingue->setCurrentIndex(std::max(0, ComboLingue->findText(CurrentLanguage())));
}

void TFormOpzioni::LoadGeneralChecks()
{
    const TPlayerSettings settings = ReadPlayerSettings(*GetUserConfig());
    CheckAiuti->setChecked(settings.Hints);
    CheckHideOnVideo->setChecked(settings.HideOnVideo);
    CheckTrayCommands->setChecked(settings.TrayCommands);
}

void TFormOpzioni::FillPlayers()
{
    // "Default" is always first, so index 0 selects it when the saved player has no plug-in file.
    ComboPlayers->addItem(QStringLiteral("Default"));
    const auto files = ListFiles(GetAppSubDir(QStringLiteral("Players")) + QStringLiteral("*.so"));
    for (int i = 0; i < files->Count(); ++i)
        ComboPlayers->addItem(FileNameWithoutExt((*files)[i]));
    const QString player = ReadPlayerSettings(*GetUserConfig()).Player;
    ComboPlayers->setCurrentIndex(std::max(0, ComboPlayers->findText(player)));
}

void TFormOpzioni::FormShow(TObject*)
{
    // The dialog edits only copies of the main window's associations and hotkeys; nothing goes
    // back until Conferma.
    ListBoxAssociazioni->Items().Assign(Main.Associations);
    HotKeyList.Assign(Main.HotKeyList);
    RefreshHotKeyList();
}

void TFormOpzioni::RefreshHotKeyList()
{
    // Keeps the selected line across the reload; min clamps it to the last line, and a row of -1
    // stays -1.
    const int row = ListBoxScorciatoie->currentRow();
    ListBoxScorciatoie->Items().Assign(HotKeyList);
    ListBoxScorciatoie->setCurrentRow(std::min(row, ListBoxScorciatoie->count() - 1));
}

void TFormOpzioni::FormClose(TObject*, TCloseAction& Action)
{
    Action = caFree;
}

void TFormOpzioni::ListBoxScorciatoieKeyUp(TObject*, int& Key, Qt::KeyboardModifiers Shift)
{
    const int row = ListBoxScorciatoie->currentRow();
    // With no line selected, or a key that cannot be a shortcut, nothing changes.
    if (row < 0 || !IsShortcutKey(Key))
        return;
    // The action is the text before "=" in the line, e.g. "Play" from "Play=Ctrl+P".
    const QString action = StrBefore(ListBoxScorciatoie->Items()[row], QStringLiteral("="));
    // The keypad's keys are keys of their own: Num++ is not the "+" of the main block.
    const Qt::KeyboardModifiers modifiers = Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                     | Qt::MetaModifier | Qt::KeypadModifier);
    const QKeyCombination shortcut(modifiers, Qt::Key(Key));
    // Runs before the store, so any other action holding the same shortcut loses it first.
    ReleaseShortcut(shortcut, action);
    const QString text = ShortCutToText(shortcut);
    // An action missing from the list gets a new line; otherwise only its value is replaced.
    if (HotKeyList.IndexOfName(action) < 0)
        HotKeyList.Add(action + QLatin1Char('=') + text);
    else
        HotKeyList.SetValues(action, text);
    RefreshHotKeyList();
}

// The names are compared without case, so the new owner's own line is left for the caller to
// overwrite. Example: setting Ctrl+P for "Play" turns "Pause=Ctrl+P" into "Pause=".
void TFormOpzioni::ReleaseShortcut(QKeyCombination shortcut, const QString& newOwner)
{
    // One key can wake one command only: the other line would hold a dead key.
    for (int i = 0; i < HotKeyList.Count(); ++i)
        if (HotKeyList.Names(i).compare(newOwner, Qt::CaseInsensitive) != 0
            && TextToShortCut(HotKeyList.ValueFromIndex(i)) == shortcut)
            HotKeyList.SetStrings(i, HotKeyList.Names(i) + QLatin1Char('='));
}

void TFormOpzioni::BtnClearHotkeysClick(TObject*)
{
    // Resets the five actions to no key in the dialog only; the change is stored on Conferma.
    HotKeyList.SetText(QStringLiteral("Play=\nPause=\nStop=\nNext=\nPrevious="));
    RefreshHotKeyList();
}

void TFormOpzioni::BtnAggiungiAssociazioneClick(TObject*)
{
    // The extension dialog appends straight to ListBoxAssociazioni, so its result is not needed
    // here.
    TFormNomeEstensione::ShowDialog(*this);
}

void TFormOpzioni::BtnTogliAssociazioneClick(TObject*)
{
    // Walks from the end, so deleting a line does not shift the indexes still to be checked.
    for (int i = ListBoxAssociazioni->count() - 1; i >= 0; --i)
        if (ListBoxAssociazioni->item(i)->isSelected())
            ListBoxAssociazioni->Items().Delete(i);
}

void TFormOpzioni::ListBoxAssociazioniKeyUp(TObject* Sender, int& Key, Qt::KeyboardModifiers)
{
    // Delete in the associations list acts like the "-" button.
    if (Key == Qt::Key_Delete)
        BtnTogliAssociazioneClick(Sender);
}

void TFormOpzioni::LblSuggerimentiClick(TObject* Sender)
{
    // Maps a caption label to its check box; any other sender does nothing.
    TFlatCheckBox* box = Sender == LblSuggerimenti   ? CheckAiuti
                         : Sender == LblHideOnVideo ? CheckHideOnVideo
                         : Sender == LblTrayCommands ? CheckTrayCommands
                                                     : nullptr;
    if (box)
        box->toggle();
}

void TFormOpzioni::BtnConfermaClick(TObject*)
{
    // The associations come first and report their own failure; the settings are written even when
    // they fail, and the dialog then ends with mrOk.
    ApplyAssociations();
    ApplySettings();
    SetModalResult(mrOk);
}

void TFormOpzioni::ApplySettings()
{
    // The settings reach the store in one replace, so a full disk is told once, with its reason.
    TIniFile store(GetUserConfig()->GetIniFileName());
    // Made before the four steps below and committed after them.
    TIniBatch batch(store);
    SaveHotKeys();
    ApplyLanguage();
    ApplyPlayer();
    ApplyGeneralOptions();
    try {
        // A failed commit is shown with its message, and the dialog still closes as confirmed.
        batch.Commit();
    } catch (const Exception& error) {
        ShowErrorMessage(TranslateFormat(QStringLiteral("MSG_CANTWRITESETTINGS"),
                                         QStringLiteral("Non è stato possibile salvare le impostazioni: {0}"),
                                         {error.Message()}));
    }
}

void TFormOpzioni::ApplyAssociations()
{
    try {
        // The old registrations are removed before the new list is taken, so extensions dropped in
        // the dialog go too; an empty list registers nothing. Any exception skips the remaining
        // steps, including the save to Associations.cfg, and is reported as a permissions problem.
        Main.ShellCmd.UnregisterFileAssociations();
        Main.Associations.Assign(ListBoxAssociazioni->Items());
        Main.ShellCmd.FileAssociations.Assign(*Main.BuildAssociationEntries(Main.Associations));
        if (Main.Associations.Count() > 0)
            Main.ShellCmd.RegisterFileAssociations(true);
        WriteAssociations(GetUserDir() + QStringLiteral("Associations.cfg"), Main.Associations);
    } catch (const std::exception&) {
        ShowTranslatedError(QStringLiteral("MSG_CANNOT_FILE_ASSOCIATIONS"),
                            QStringLiteral("Non è stato possibile impostare le associazioni file. L'utente potrebbe "
                                           "essere privo delle autorizzazioni necessarie."),
                            QStringLiteral("TTL_ERROR"), QStringLiteral("Errore"));
    }
}

void TFormOpzioni::SaveHotKeys()
{
    // Each line "Action=Key" is written as key Action with value Key in HotKeys; an action with no
    // key is written with an empty value.
    for (int i = 0; i < ListBoxScorciatoie->Items().Count(); ++i) {
        const QString& line = ListBoxScorciatoie->Items()[i];
        GetUserConfig()->WriteString(kHotKeys, StrBefore(line, QStringLiteral("=")),
                                     StrAfter(line, QStringLiteral("=")));
    }
}

void TFormOpzioni::ApplyLanguage()
{
    // With no entry selected (no language files), the language stays as it was.
    if (ComboLingue->currentIndex() < 0)
        return;
    const QString language = ComboLingue->currentText();
    // The language is applied to the main window, the video window and, when it exists, the
    // playlist window.
    SetCurrentLanguage(language);
    ::ApplyLanguage(&Main, language);
    ::ApplyLanguage(Main.FormVideo, language);
    if (FormPlaylist) {
        ::ApplyLanguage(FormPlaylist, language);
        // The track count's word comes from the messages, not from a component.
        FormPlaylist->RefreshList();
    }
    GetUserConfig()->WriteString(kGeneral, QStringLiteral("Language"), language);
}

void TFormOpzioni::ApplyPlayer()
{
    // Playback is stopped and the video hidden, then the player is rebuilt from the chosen plug-in
    // even when it is unchanged; "Default" is used when none is selected.
    if (TBasePlayer* player = Main.GetPlayer(); player && Main.Playback.Playing())
        player->Stop();
    if (Main.FormVideo->isVisible())
        Main.FormVideo->hide();
    Main.DestroyPlayer();
    const QString name = ComboPlayers->currentIndex() < 0 ? QStringLiteral("Default") : ComboPlayers->currentText();
    Main.CreatePlayer(name);
    GetUserConfig()->WriteString(kGeneral, QStringLiteral("Player"), name);
}

void TFormOpzioni::ApplyGeneralOptions()
{
    // Each option takes effect in the main window at once and is saved to the settings.
    Main.AppEvents->SetShowHint(CheckAiuti->isChecked());
    Main.Settings.HideOnVideo = CheckHideOnVideo->isChecked();
    Main.Settings.TrayCommands = CheckTrayCommands->isChecked();
    SaveGeneralOptions(*GetUserConfig(), CheckAiuti->isChecked(), CheckHideOnVideo->isChecked(),
                       CheckTrayCommands->isChecked());
}

void TFormOpzioni::BtnAnnullaClick(TObject*)
{
    SetModalResult(mrCancel);
}

void TFormOpzioni::ButtonCloseClick(TObject*)
{
    // Closes like Annulla, but without setting a modal result here.
    close();
}

bool TFormOpzioni::eventFilter(QObject* watched, QEvent* event)
{
    // A left-button release on one of the three caption labels counts as a click on that label.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && (watched == LblSuggerimenti || watched == LblHideOnVideo || watched == LblTrayCommands)) {
        Guarded([&] { LblSuggerimentiClick(dynamic_cast<TObject*>(watched)); });
    } else if (event->type() == QEvent::KeyPress && watched == ListBoxScorciatoie) {
        // Some X servers report a key's release with the modifiers already let go: the
        // press's modifiers count.
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Remembered for the release that follows on the same key.
        m_pressedKey = keyEvent->key();
        m_pressedModifiers = keyEvent->modifiers();
        // A key that becomes a shortcut does not move the list first: its release sets the
        // line it was pressed on.
        if (IsShortcutKey(m_pressedKey))
            return true;
    } else if (event->type() == QEvent::KeyRelease
               && (watched == ListBoxScorciatoie || watched == ListBoxAssociazioni)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        // When the release is for the pressed key, its modifiers are joined with the press's, e.g.
        // Ctrl held at the press but reported as let go still gives Ctrl+P; auto-repeated releases
        // are skipped, so a held key sets the shortcut once.
        int key = keyEvent->key();
        const Qt::KeyboardModifiers modifiers =
            keyEvent->modifiers() | (key == m_pressedKey ? m_pressedModifiers : Qt::NoModifier);
        if (!keyEvent->isAutoRepeat())
            Guarded([&] {
                if (watched == ListBoxScorciatoie)
                    ListBoxScorciatoieKeyUp(ListBoxScorciatoie, key, modifiers);
                else
                    ListBoxAssociazioniKeyUp(ListBoxAssociazioni, key, modifiers);
            });
    }
    // Every event is passed on after handling, except a shortcut key's press, which is consumed
    // above.
    return TForm::eventFilter(watched, event);
}
