#pragma once
// The colour-scheme editor: a miniature of the main window, the eleven scheme colours picked by
// red, green and blue or the colour dialog, named schemes to load and save, random and guided
// schemes. It edits the main window's Colours and puts them back unless confirmed. It frees
// itself when closed. GUI thread only.

#include "player/ColorScheme.h"

#include "vcl/widgets/Forms.h"

class TBitBtn;
class TColorDialog;
class TComboBox;
class TEdit;
class TFlatButton;
class TFlatPanel;
class TFormPlacement;
class TFormPollwick;
class TImageList;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TRxSpeedButton;
class TSpeedButton;

class TFormColori : public TForm {
    Q_OBJECT
public:
    explicit TFormColori(TFormPollwick& main);

    // Creates the editor for main and shows it modally; the modal result, or mrCancel when it
    // could not be created (the reason shown).
    static int ShowEditor(TFormPollwick& main);

    // Colours form from the scheme file and keeps its colours as the main window's Colours.
    // A missing file changes nothing; a file that cannot be read or holds a missing or wrong
    // value is said in an error box and changes nothing either.
    static void ApplyScheme(TForm* form, const QString& file);

    // The file of a named scheme in the user's schemes folder (created when missing).
    static QString NamedSchemeFile(const QString& name);

    // Entry index of the main window's Colours, and the miniature with it.
    void SetSchemeColor(int index, TColor colour);
    void RandomScheme();
    void GuidedRandomScheme();

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ListaCombinazioniChange(TObject* Sender);
    void ListaComponentiChange(TObject* Sender);
    // Also the change handler of EditGreen and EditBlue.
    void EditRedChange(TObject* Sender);
    void ButtonSceltaColoreClick(TObject* Sender);
    void ButtonConfermaClick(TObject* Sender);
    void ButtonAnnullaClick(TObject* Sender);
    void ButtonSalvaClick(TObject* Sender);
    void BtnAutoColorClick(TObject* Sender);
    void PopRandomClick(TObject* Sender);
    void PannelloClick(TObject* Sender);
    void ButtonPlayClick(TObject* Sender);
    void TitlebarClick(TObject* Sender);
    void PosizioneFintoClick(TObject* Sender);
    void ThumbFintoClick(TObject* Sender);
    void PannelloInfoClick(TObject* Sender);

    // The miniature.
    TPanel* PannelloAnteprima;
    TPanel* Titlebar;
    TFlatPanel* PannelloFlat;
    TPanel* Pannello;
    TFlatPanel* PannelloInfo;
    TLabel* LabelRiproduzione;
    TLabel* Tempo;
    TLabel* SeparatoreTempo;
    TLabel* Durata;
    TPanel* PannelloScorrimento;
    TFlatPanel* PosizioneFinto;
    TPanel* ThumbFinto;
    TPanel* PannelloPulsanti;
    TFlatButton* ButtonPlay;
    TFlatButton* ButtonPrev;
    TFlatButton* ButtonNext;
    TFlatButton* ButtonPause;
    TFlatButton* ButtonStop;
    TFlatButton* ButtonSplash;
    TImageList* Images;

    // The schemes and the colours.
    TLabel* LabelCombinazioneAttuale;
    TComboBox* ListaCombinazioni;
    TRxSpeedButton* BtnAutoColor;
    TRxSpeedButton* RxSpeedButton1;
    TPopupMenu* MenuRandom;
    TMenuItem* PopFullRandom;
    TMenuItem* PopGuidedRandom;
    TComboBox* ListaComponenti;
    TLabel* LabelRosso;
    TEdit* EditRed;
    TLabel* LabelVerde;
    TEdit* EditGreen;
    TLabel* LabelBlu;
    TEdit* EditBlue;
    TSpeedButton* ButtonSceltaColore;
    TColorDialog* ColorChooser;
    TBitBtn* ButtonConferma;
    TBitBtn* ButtonAnnulla;
    TBitBtn* ButtonSalva;
    TFormPlacement* FormPlacement;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMiniature();
    void CreateMiniatureButtons(QWidget* parent);
    void CreateControls();
    void LayOut();
    TPanel* AddPanel(QWidget* parent, const QString& name, int tag);
    TEdit* AddColourEdit(const QString& name);
    // Selects a component as the user would in the list.
    void SelectComponent(int index);
    // The edits show the selected component's colour.
    void ShowColourInEdits(TColor colour);
    // The miniature and the edits follow the whole working set.
    void ShowWorkingColours();
    QList<TFlatButton*> MiniatureButtons() const;

    TFormPollwick& Main;
    // Colours as they were when the editor opened: they come back unless confirmed.
    TSchemeColors m_openingColours;
    bool m_confirmed = false;
};
