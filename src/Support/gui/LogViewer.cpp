/*
 * Builds the log viewer in code: a list box over a right-aligned row of two bold buttons, a save
 * dialog, and a placement binding to the user configuration. Execute copies the lines in, sets the
 * title and runs the modal loop. FormShow applies the current language and button images at each
 * show. Conferma ends the loop with mrOk, and Salva writes the lines to a file. Closing sets
 * caFree, so the form frees itself. CreateFormLogViewer wraps construction in Guarded.
 */
#include "Support/gui/LogViewer.h"

#include "Support/core/Configurazione.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormLogViewer> FormLogViewer;

namespace {

// font() is changed on a copy and set back, so only this button turns bold.
TPNGButton* MakeBoldButton(TForm* form, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new TPNGButton(form);
    button->SetName(QString::fromLatin1(name));
    button->SetCaption(caption);
    button->SetHint(hint);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

} // namespace

TFormLogViewer::TFormLogViewer() : TForm(nullptr)
{
    SetName(QStringLiteral("FormLogViewer"));
    resize(560, 400);
    ListBoxLog = new TTextListBox(this);
    ListBoxLog->SetName(QStringLiteral("ListBoxLog"));
    BtnSalva = MakeBoldButton(this, "BtnSalva", QStringLiteral("Salva"), QStringLiteral("Salva il log corrente in un file"));
    BtnConferma = MakeBoldButton(this, "BtnConferma", QStringLiteral("Conferma"), QStringLiteral("Chiude la finestra corrente"));
    DialogSalva = new TSaveDialog(this);
    DialogSalva->SetName(QStringLiteral("DialogSalva"));
    // Pairs of description and pattern separated by '|', giving three choices in the save dialog.
    DialogSalva->Filter = QStringLiteral("Log files (*.log)|*.LOG|Text files (*.txt)|*.TXT|All files (*.*)|*.*");
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    // Only fpPosition is set in Options.
    FormPlacement->Options = TFormPlacement::fpPosition;

    // The stretch comes before the buttons, so it pushes them to the right edge.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSalva);
    buttons->addWidget(BtnConferma);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBoxLog);
    layout->addLayout(buttons);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    BtnSalva->OnClick = [this](TObject* sender) { BtnSalvaClick(sender); };
    BtnConferma->OnClick = [this](TObject* sender) { BtnConfermaClick(sender); };
    // Conferma is made the default button.
    BtnConferma->SetDefault(true);
    // Bound after every child exists, with placement kept in GetUserConfig().
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
}

int TFormLogViewer::Execute(const QString& title, const TStrings& lines)
{
    SetCaption(title);
    // Assign copies the lines, so the caller's list may change after the call.
    ListBoxLog->Items().Assign(lines);
    return ShowModal();
}

void TFormLogViewer::FormShow(TObject*)
{
    ApplyLanguage(this, CurrentLanguage());
    LoadButtonImage(BtnConferma, QStringLiteral("BtnConferma"), 2);
    LoadButtonImage(BtnSalva, QStringLiteral("BtnSalva"), 2);
}

void TFormLogViewer::BtnConfermaClick(TObject*)
{
    SetModalResult(mrOk);
}

void TFormLogViewer::BtnSalvaClick(TObject*)
{
    if (!DialogSalva->Execute())
        return;
    // A copy is used so its LineBreak can be set to CR LF without touching the list box's items.
    TStringList lines;
    lines.Assign(ListBoxLog->Items());
    lines.LineBreak = QStringLiteral("\r\n");
    lines.SaveToFile(DialogSalva->FileName);
}

void TFormLogViewer::FormClose(TObject*, TCloseAction& Action)
{
    // caFree makes the form free itself after closing; FormLogViewer, a QPointer, then reads null.
    Action = caFree;
}

bool CreateFormLogViewer()
{
    bool created = false;
    // created becomes true only after new returns. When the constructor throws inside Guarded, it
    // stays false and FormLogViewer keeps its old value.
    Guarded([&] {
        FormLogViewer = new TFormLogViewer;
        created = true;
    });
    return created;
}
