/*
 * Builds the match chooser window, fills its list with the caller's entries, runs it modally and
 * collects the checked entries when the user confirms. Execute resets Chosen before showing, the
 * confirm button fills it and sets the modal result, and Execute hands it over only on mrOk.
 * Closing sets caFree, so each window serves one Execute, and ExecuteConfermaLista creates a fresh
 * window on every call.
 */
#include "ripper/ConfermaLista.h"

#include "Support/core/Supportlanguage.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportlanguage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormConfermaLista> FormConfermaLista;

TFormConfermaLista::TFormConfermaLista(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("FormConfermaLista"));
    CheckLista = new TRxCheckListBox(this);
    CheckLista->SetName(QStringLiteral("CheckLista"));
    BtnConferma = new TPNGButton(this);
    BtnConferma->SetName(QStringLiteral("BtnConferma"));
    BtnConferma->SetCaption(QStringLiteral("Conferma"));
    BtnConferma->OnClick = [this](TObject* sender) { BtnConfermaClick(sender); };
    BtnAnnulla = new TPNGButton(this);
    BtnAnnulla->SetName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->SetCaption(QStringLiteral("Annulla"));
    BtnAnnulla->OnClick = [this](TObject* sender) { BtnAnnullaClick(sender); };
    // Enter confirms and Escape cancels, through the default and cancel flags.
    BtnConferma->SetDefault(true);
    BtnAnnulla->SetCancel(true);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConferma);
    buttons->addWidget(BtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckLista);
    layout->addLayout(buttons);
    resize(480, 300);
}

std::unique_ptr<TStringList> TFormConfermaLista::Execute(const QString& caption, const TStrings& entries, bool radio)
{
    CheckLista->SetCheckKind(radio ? ckRadioButtons : ckCheckBoxes);
    // A fresh list for each call, so entries confirmed earlier never reach this result.
    Chosen = std::make_unique<TStringList>();
    CheckLista->Items().Assign(entries);
    SetCaption(caption);
    // Cancel, closing the window or any modal result other than mrOk gives null, even when boxes
    // were checked.
    if (ShowModal() != mrOk)
        return nullptr;
    return std::move(Chosen);
}

void TFormConfermaLista::BtnConfermaClick(TObject* /*Sender*/)
{
    // Walks the items in list order, so the result keeps the order of the entries; with nothing
    // checked the result is an empty list, not null.
    for (int i = 0; i < CheckLista->Items().Count(); ++i) {
        if (CheckLista->Checked(i))
            Chosen->Add(CheckLista->Items()[i]);
    }
    SetModalResult(mrOk);
}

void TFormConfermaLista::BtnAnnullaClick(TObject* /*Sender*/)
{
    SetModalResult(mrCancel);
}

void TFormConfermaLista::FormShow(TObject* /*Sender*/)
{
    LoadButtonImage(BtnConferma, QStringLiteral("BtnConferma"), 2);
    LoadButtonImage(BtnAnnulla, QStringLiteral("BtnAnnulla"), 2);
    ApplyLanguage(this, CurrentLanguage());
}

void TFormConfermaLista::FormClose(TObject* /*Sender*/, TCloseAction& Action)
{
    Action = caFree;
}

bool CreateFormConfermaLista()
{
    try {
        FormConfermaLista = new TFormConfermaLista(nullptr);
        return true;
    } catch (const std::exception& error) {
        ShowException(error);
        return false;
    }
}

std::unique_ptr<TStringList> ExecuteConfermaLista(const QString& caption, const TStrings& entries, bool radio)
{
    if (!CreateFormConfermaLista())
        return nullptr;
    return FormConfermaLista->Execute(caption, entries, radio);
}
