#include "ripper/ListaFiles.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "cdengine/TrackProcesser.h"
#include "vcl/widgets/CheckLst.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/PngButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormListaFiles> FormListaFiles;

TFormListaFiles::TFormListaFiles() : TForm(nullptr)
{
    SetName(QStringLiteral("FormListaFiles"));
    SetCaption(QStringLiteral("Lista file"));
    resize(560, 360);
    CheckListFiles = new TCheckListBox(this);
    CheckListFiles->SetName(QStringLiteral("CheckListFiles"));
    BtnConferma = new TPNGButton(this);
    BtnConferma->SetName(QStringLiteral("BtnConferma"));
    BtnConferma->SetCaption(QStringLiteral("Conferma"));
    BtnAnnulla = new TPNGButton(this);
    BtnAnnulla->SetName(QStringLiteral("BtnAnnulla"));
    BtnAnnulla->SetCaption(QStringLiteral("Annulla"));
    DialogSalva = new TSaveDialog(this);
    DialogSalva->SetName(QStringLiteral("DialogSalva"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnConferma);
    buttons->addWidget(BtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckListFiles);
    layout->addLayout(buttons);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    CheckListFiles->OnDblClick = [this](TObject* sender) { CheckListFilesDblClick(sender); };
    BtnConferma->OnClick = [this](TObject* sender) { BtnConfermaClick(sender); };
    BtnAnnulla->OnClick = [this](TObject* sender) { BtnAnnullaClick(sender); };
    BtnConferma->SetDefault(true);
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
}

int TFormListaFiles::Execute(TStrings& files, const QString& formatCode)
{
    Files = &files;
    FormatCode = formatCode;
    CheckListFiles->Items().Assign(files);
    return ShowModal();
}

void TFormListaFiles::FormShow(TObject*)
{
    ApplyLanguage(this, CurrentLanguage());
    LoadButtonImage(BtnConferma, QStringLiteral("BtnConferma"), 2);
    LoadButtonImage(BtnAnnulla, QStringLiteral("BtnAnnulla"), 2);
    // The marks only show which tracks the run takes.
    const TStrings& entries = CheckListFiles->Items();
    for (int i = 0; i < entries.Count(); ++i)
        CheckListFiles->SetChecked(i, entries[i] != NotSelectedTarget);
}

void TFormListaFiles::CheckListFilesDblClick(TObject*)
{
    const int index = CheckListFiles->ItemIndex();
    if (index < 0 || index >= Files->Count() || (*Files)[index] == NotSelectedTarget)
        return;
    DialogSalva->Title = Translate(QStringLiteral("TTL_CHANGE_FILENAME"), QStringLiteral("Cambia nome file"));
    DialogSalva->DefaultExt = FormatCode;
    DialogSalva->Filter = FormatCode + QStringLiteral(" files (*.") + FormatCode.toLower() + QStringLiteral(")|*.")
        + FormatCode + QStringLiteral("|All files (*.*)|*.*");
    DialogSalva->FileName = (*Files)[index];
    if (!DialogSalva->Execute())
        return;
    Files->SetStrings(index, DialogSalva->FileName);
    CheckListFiles->Items().SetStrings(index, DialogSalva->FileName);
}

void TFormListaFiles::BtnConfermaClick(TObject*)
{
    SetModalResult(mrOk);
}

void TFormListaFiles::BtnAnnullaClick(TObject*)
{
    SetModalResult(mrCancel);
}

void TFormListaFiles::FormClose(TObject*, TCloseAction& Action)
{
    Action = caFree;
}

bool CreateFormListaFiles()
{
    bool created = false;
    Guarded([&] {
        FormListaFiles = new TFormListaFiles;
        created = true;
    });
    return created;
}
