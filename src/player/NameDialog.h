#pragma once
// The controls of the player's small dialogs that ask for one name (a scheme's, an extension):
// a caption over an edit and, below on the right, "Conferma" (the default button) and "Annulla"
// (the cancel button), laid out on the dialog. GUI thread only.

#include "vcl/widgets/Events.h"

#include <QString>

class TBitBtn;
class TEdit;
class TForm;
class TLabel;

struct TNameDialogControls {
    TLabel* Label;
    TEdit* Edit;
    TBitBtn* Conferma;
    TBitBtn* Annulla;
};

// Made for and on form, the label and the edit named as given; the buttons are "ButtonConferma"
// and "ButtonAnnulla".
TNameDialogControls CreateNameDialogControls(TForm& form, const QString& labelName, const QString& caption,
                                             const QString& editName, TNotifyEvent confirm, TNotifyEvent cancel);
