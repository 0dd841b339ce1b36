#include "player/NomeEstensione.h"

#include "player/Opzioni.h"

#include "platform/desktop/ShellCommandInterface.h"
#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/Events.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFormNomeEstensione::TFormNomeEstensione(TFormOpzioni& options) : TForm(nullptr), Options(options)
{
    SetName(QStringLiteral("FormNomeEstensione"));
    SetCaption(QStringLiteral("Estensione"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;
    LabelNomeEstensione = new TLabel(this);
    LabelNomeEstensione->SetName(QStringLiteral("LabelNomeEstensione"));
    LabelNomeEstensione->SetCaption(QStringLiteral("Estensione"));
    EditEstensione = new TEdit(this);
    EditEstensione->SetName(QStringLiteral("EditEstensione"));
    ButtonConferma = new TBitBtn(this);
    ButtonConferma->SetName(QStringLiteral("ButtonConferma"));
    ButtonConferma->SetCaption(QStringLiteral("Conferma"));
    ButtonConferma->SetHint(QStringLiteral("Conferma l'inserimento della nuova combinazione"));
    ButtonConferma->OnClick = [this](TObject* sender) { ButtonConfermaClick(sender); };
    ButtonConferma->SetDefault(true);
    ButtonAnnulla = new TBitBtn(this);
    ButtonAnnulla->SetName(QStringLiteral("ButtonAnnulla"));
    ButtonAnnulla->SetCaption(QStringLiteral("Annulla"));
    ButtonAnnulla->SetHint(QStringLiteral("Annulla l'inserimento della nuova combinazione"));
    ButtonAnnulla->OnClick = [this](TObject* sender) { ButtonAnnullaClick(sender); };
    ButtonAnnulla->SetCancel(true);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonConferma);
    buttons->addWidget(ButtonAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelNomeEstensione);
    layout->addWidget(EditEstensione);
    layout->addLayout(buttons);
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
}

int TFormNomeEstensione::ShowDialog(TFormOpzioni& options)
{
    try {
        return (new TFormNomeEstensione(options))->ShowModal();
    } catch (const std::exception& error) {
        ShowException(error);
        return mrCancel;
    }
}

void TFormNomeEstensione::FormShow(TObject*)
{
    if (!CurrentLanguage().isEmpty())
        ApplyLanguage(this, CurrentLanguage());
    EditEstensione->setFocus();
}

void TFormNomeEstensione::FormClose(TObject*, TCloseAction& Action)
{
    Action = caFree;
}

void TFormNomeEstensione::ButtonConfermaClick(TObject*)
{
    // Only a plain extension may reach the desktop's files.
    const QString extension = TShellCommandInterface::NormalizedExtension(EditEstensione->text());
    if (extension.isEmpty()) {
        ShowTranslatedError(QStringLiteral("MSG_BAD_EXTENSION"),
                            QStringLiteral("Estensione non valida: da 1 a 15 lettere, cifre o i caratteri + _ -."),
                            QStringLiteral("TTL_ERROR"), QStringLiteral("Errore"));
        EditEstensione->setFocus();
        return;
    }
    Options.ListBoxAssociazioni->Items().Add(extension);
    SetModalResult(mrOk);
}

void TFormNomeEstensione::ButtonAnnullaClick(TObject*)
{
    SetModalResult(mrCancel);
}
