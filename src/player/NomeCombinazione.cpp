#include "player/NomeCombinazione.h"

#include "player/Colori.h"
#include "player/NameDialog.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/StdCtrls.h"

#include <QLayout>

TFormNomeCombinazione::TFormNomeCombinazione(QWidget& editor, const TSchemeColors& colours)
    : TForm(nullptr), Colours(colours)
{
    setParent(&editor, Qt::Dialog);
    // New flags move the window to where it was, which would count as a placement.
    setAttribute(Qt::WA_Moved, false);
    SetName(QStringLiteral("FormNomeCombinazione"));
    SetCaption(QStringLiteral("Inserisci nome combinazione"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;
    const TNameDialogControls controls = CreateNameDialogControls(
        *this, QStringLiteral("LabelNomeCombinazione"), QStringLiteral("Nome combinazione"),
        QStringLiteral("EditNomeCombinazione"), [this](TObject* sender) { ButtonConfermaClick(sender); },
        [this](TObject* sender) { ButtonAnnullaClick(sender); });
    LabelNomeCombinazione = controls.Label;
    EditNomeCombinazione = controls.Edit;
    ButtonConferma = controls.Conferma;
    ButtonAnnulla = controls.Annulla;
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    // Wide enough for the window's caption to show whole.
    EditNomeCombinazione->setMinimumWidth(260);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
}

bool TFormNomeCombinazione::IsSchemeName(const QString& name)
{
    // A leading dot would hide the file, and the list would never show it.
    return !name.trimmed().isEmpty() && !name.startsWith(u'.') && IsPlainFileName(name);
}

void TFormNomeCombinazione::FormShow(TObject*)
{
    if (!CurrentLanguage().isEmpty())
        ApplyLanguage(this, CurrentLanguage());
    // Not modal, so the window does not centre itself; a placement restored before wins.
    adjustSize();
    if (!testAttribute(Qt::WA_Moved))
        CentreOn(*this, parentWidget());
    EditNomeCombinazione->setFocus();
}

void TFormNomeCombinazione::ButtonConfermaClick(TObject*)
{
    const QString name = EditNomeCombinazione->text();
    if (!IsSchemeName(name)) {
        ShowTranslatedError(QStringLiteral("MSG_BAD_SCHEME_NAME"),
                            QStringLiteral("Nome combinazione non valido: non può essere vuoto, iniziare con \".\" "
                                           "né contenere / \\ o .."),
                            QStringLiteral("TTL_ERRORE"), QStringLiteral("Errore"));
        // The box belongs to the modal editor, which comes up over this dialog as the box closes.
        raise();
        activateWindow();
        EditNomeCombinazione->setFocus();
        return;
    }
    WriteSchemeFile(TFormColori::NamedSchemeFile(name), Colours, TSchemeLineOrder::Named);
    close();
}

void TFormNomeCombinazione::ButtonAnnullaClick(TObject*)
{
    close();
}

void TFormNomeCombinazione::FormClose(TObject*, TCloseAction& Action)
{
    Action = caFree;
}
