#pragma once
// The extension dialog: asks for one file extension to associate and appends it to the
// options dialog's list. It frees itself when closed. GUI thread only.

#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/StdCtrls.h"

class TFormOpzioni;
class TFormPlacement;

class TFormNomeEstensione : public TForm {
    Q_OBJECT
public:
    explicit TFormNomeEstensione(TFormOpzioni& options);

    // Creates the dialog over options and shows it modally; the modal result, or mrCancel
    // when it could not be created (the reason shown).
    static int ShowDialog(TFormOpzioni& options);

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ButtonConfermaClick(TObject* Sender);
    void ButtonAnnullaClick(TObject* Sender);

    TLabel* LabelNomeEstensione;
    TEdit* EditEstensione;
    TBitBtn* ButtonConferma;
    TBitBtn* ButtonAnnulla;
    TFormPlacement* FormPlacement;

private:
    TFormOpzioni& Options;
};
