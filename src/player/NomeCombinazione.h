#pragma once
// The naming dialog of the colour-scheme editor: saves the working colours as a named scheme
// in the user's schemes folder. A child of the editor, so it takes input while the editor is
// modal; it frees itself when closed. GUI thread only.

#include "player/ColorScheme.h"

#include "vcl/widgets/Forms.h"

class TBitBtn;
class TEdit;
class TFormPlacement;
class TLabel;

class TFormNomeCombinazione : public TForm {
    Q_OBJECT
public:
    // colours: the working set, as it stands when the user confirms.
    TFormNomeCombinazione(QWidget& editor, const TSchemeColors& colours);

    // True for a name that gives a visible scheme file inside the schemes folder.
    static bool IsSchemeName(const QString& name);

    void FormShow(TObject* Sender);
    void ButtonConfermaClick(TObject* Sender);
    void ButtonAnnullaClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TLabel* LabelNomeCombinazione;
    TEdit* EditNomeCombinazione;
    TBitBtn* ButtonConferma;
    TBitBtn* ButtonAnnulla;
    TFormPlacement* FormPlacement;

private:
    const TSchemeColors& Colours;
};
