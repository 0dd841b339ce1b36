/*
 * Runs the extension dialog. ShowDialog creates it and shows it modally. On Conferma the text is
 * normalised; a valid extension is appended to the options dialog's association list and the modal
 * run ends with mrOk, while Annulla ends it with mrCancel. FormClose sets caFree, so the dialog
 * frees itself and no caller keeps a pointer to it.
 */
#include "player/NomeEstensione.h"

#include "player/NameDialog.h"
#include "player/Opzioni.h"

#include "platform/desktop/ShellCommandInterface.h"
#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/Events.h"

// The options dialog is held by reference, so it must outlive this dialog.
TFormNomeEstensione::TFormNomeEstensione(TFormOpzioni& options) : TForm(nullptr), Options(options)
{
    SetName(QStringLiteral("FormNomeEstensione"));
    SetCaption(QStringLiteral("Estensione"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;
    const TNameDialogControls controls = CreateNameDialogControls(
        *this, QStringLiteral("LabelNomeEstensione"), QStringLiteral("Estensione"), QStringLiteral("EditEstensione"),
        [this](TObject* sender) { ButtonConfermaClick(sender); }, [this](TObject* sender) { ButtonAnnullaClick(sender); });
    LabelNomeEstensione = controls.Label;
    EditEstensione = controls.Edit;
    ButtonConferma = controls.Conferma;
    ButtonAnnulla = controls.Annulla;
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
}

int TFormNomeEstensione::ShowDialog(TFormOpzioni& options)
{
    try {
        // The form is made with new and not deleted here; the caFree set in FormClose frees it
        // once closed. A throw while building it is shown and counted as a cancel.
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
    // An empty result from NormalizedExtension means the text was rejected; the dialog stays open
    // with focus back on the edit.
    if (extension.isEmpty()) {
        ShowTranslatedError(QStringLiteral("MSG_BAD_EXTENSION"),
                            QStringLiteral("Estensione non valida: da 1 a 15 lettere, cifre o i caratteri + _ -."),
                            QStringLiteral("TTL_ERROR"), QStringLiteral("Errore"));
        EditEstensione->setFocus();
        return;
    }
    // Only the options dialog's list changes here; the associations are registered when that
    // dialog is confirmed.
    Options.ListBoxAssociazioni->Items().Add(extension);
    SetModalResult(mrOk);
}

void TFormNomeEstensione::ButtonAnnullaClick(TObject*)
{
    SetModalResult(mrCancel);
}
