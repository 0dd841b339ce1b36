#pragma once
// The match chooser: a modal window that lists entries with check boxes or radio buttons and
// hands back the ones the user confirmed. It frees itself when closed. GUI thread only.

#include "vcl/core/StringList.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

#include <QPointer>
#include <memory>

class TFormConfermaLista : public TForm {
    Q_OBJECT
public:
    explicit TFormConfermaLista(TComponent* owner);

    // The confirmed entries in list order, or null when the user cancelled. With radio, at
    // most one entry can be marked.
    std::unique_ptr<TStringList> Execute(const QString& caption, const TStrings& entries, bool radio);

    TRxCheckListBox* CheckLista;
    TPNGButton* BtnConferma;
    TPNGButton* BtnAnnulla;

private:
    void BtnConfermaClick(TObject* Sender);
    void BtnAnnullaClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    std::unique_ptr<TStringList> Chosen;
};

// The chooser last created; cleared when it frees itself.
extern QPointer<TFormConfermaLista> FormConfermaLista;

// Creates FormConfermaLista; false, after showing why, when that fails.
bool CreateFormConfermaLista();
// CreateFormConfermaLista, then Execute on it; null when the window could not be created.
std::unique_ptr<TStringList> ExecuteConfermaLista(const QString& caption, const TStrings& entries, bool radio);
