#pragma once
// The options dialog: language, player back end, hints, hiding the main window during video,
// the tray remote, the global hot keys and the associated extensions. It edits copies and
// changes the program only on "Conferma". It frees itself when closed. GUI thread only.

#include "vcl/core/StringList.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/StdCtrls.h"

class TFormPlacement;
class TFormPollwick;

class TFormOpzioni : public TForm {
    Q_OBJECT
public:
    explicit TFormOpzioni(TFormPollwick& main);

    // Creates the dialog for main and shows it modally; the modal result, or mrCancel when it
    // could not be created (the reason shown).
    static int ShowOptions(TFormPollwick& main);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BtnConfermaClick(TObject* Sender);
    void BtnAnnullaClick(TObject* Sender);
    void ButtonCloseClick(TObject* Sender);
    void BtnClearHotkeysClick(TObject* Sender);
    void ListBoxScorciatoieKeyUp(TObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void BtnAggiungiAssociazioneClick(TObject* Sender);
    void BtnTogliAssociazioneClick(TObject* Sender);
    void ListBoxAssociazioniKeyUp(TObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // The three labels of the check boxes share it: each toggles its own box.
    void LblSuggerimentiClick(TObject* Sender);

    void LoadGeneralChecks();
    void FillPlayers();
    void FillLanguages();
    void RefreshHotKeyList();
    void SaveHotKeys();
    void ApplyLanguage();
    void ApplyPlayer();
    void ApplyGeneralOptions();
    void ApplyAssociations();
    // Hot keys, language, player and the general options; shows a store it cannot write.
    void ApplySettings();

    TFlatTitlebar* BarraTitolo;
    // The dialog's surface, under everything but the title bar.
    TPanel* PannelloPrincipale;
    TFlatButton* ButtonClose;
    TLabel* LabelLingua;
    TFlatComboBox* ComboLingue;
    TLabel* LabelPlayer;
    TFlatComboBox* ComboPlayers;
    TFlatCheckBox* CheckAiuti;
    TLabel* LblSuggerimenti;
    TFlatCheckBox* CheckHideOnVideo;
    TLabel* LblHideOnVideo;
    TFlatCheckBox* CheckTrayCommands;
    TLabel* LblTrayCommands;
    TLabel* LabelScorciatoie;
    TFlatListBox* ListBoxScorciatoie;
    TFlatButton* BtnClearHotkeys;
    TLabel* LabelAssociazioni;
    TFlatListBox* ListBoxAssociazioni;
    TFlatButton* BtnAggiungiAssociazione;
    TFlatButton* BtnTogliAssociazione;
    TFlatButton* BtnConferma;
    TFlatButton* BtnAnnulla;
    TFormPlacement* FormPlacement;

    // The shortcut lines being edited: the main window's list is changed only by "Conferma".
    TStringList HotKeyList;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    // Empties every line but newOwner's that holds shortcut.
    void ReleaseShortcut(QKeyCombination shortcut, const QString& newOwner);
    TFlatButton* AddButton(const QString& name, const QString& caption, const QString& hint, TNotifyEvent click);
    TLabel* AddLabel(const QString& name, const QString& caption);

    TFormPollwick& Main;
    int m_pressedKey = 0;
    Qt::KeyboardModifiers m_pressedModifiers;
};
