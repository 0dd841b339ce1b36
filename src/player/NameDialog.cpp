/*
 * Builds the widgets of the one-name dialogs on a given form and hands back pointers to them. Each
 * widget is created with the form as its owner. The label and the edit stack in a column over a
 * row of the two buttons.
 */
#include "player/NameDialog.h"

#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/StdCtrls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Makes one bit button on form with its name, caption, hint and click handler; it serves both
// Conferma and Annulla.
TBitBtn* AddButton(TForm& form, const QString& name, const QString& caption, const QString& hint, TNotifyEvent click)
{
    auto* button = new TBitBtn(&form);
    button->SetName(name);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->OnClick = std::move(click);
    return button;
}

} // namespace

TNameDialogControls CreateNameDialogControls(TForm& form, const QString& labelName, const QString& caption,
                                             const QString& editName, TNotifyEvent confirm, TNotifyEvent cancel)
{
    // Value-initialised, so every pointer starts null before it is filled below.
    TNameDialogControls controls{};
    controls.Label = new TLabel(&form);
    controls.Label->SetName(labelName);
    controls.Label->SetCaption(caption);
    controls.Edit = new TEdit(&form);
    controls.Edit->SetName(editName);
    controls.Conferma = AddButton(form, QStringLiteral("ButtonConferma"), QStringLiteral("Conferma"),
                                  QStringLiteral("Conferma l'inserimento della nuova combinazione"), std::move(confirm));
    controls.Conferma->SetDefault(true);
    controls.Annulla = AddButton(form, QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"),
                                 QStringLiteral("Annulla l'inserimento della nuova combinazione"), std::move(cancel));
    controls.Annulla->SetCancel(true);

    // The stretch before the buttons pushes them to the row's right edge.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(controls.Conferma);
    buttons->addWidget(controls.Annulla);
    // Passing the form makes this column its top layout, with the button row nested last, under
    // the edit.
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(controls.Label);
    layout->addWidget(controls.Edit);
    layout->addLayout(buttons);
    return controls;
}
