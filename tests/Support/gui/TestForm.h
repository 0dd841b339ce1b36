#pragma once
// A window holding one component of every class that has translatable texts, some that have
// none, and one component owned by another component, each with designed texts.

#include "Support/gui/HintBox.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

// Descendants: an edit's and a list view's have texts.
class TDateEdit : public TEdit {
    Q_OBJECT
public:
    using TEdit::TEdit;
};

class TTrackList : public TListView {
    Q_OBJECT
public:
    using TListView::TListView;
};

class TestForm : public TForm {
    Q_OBJECT
public:
    TestForm();

    template <class T>
    T* Add(const char* name, const char* caption, const char* hint = "");

    TSpeedItem* ItemSpeed;
    TLabel* LblTitle;
    TBitBtn* BtnOk;
    TSpeedButton* BtnSpeed;
    TGroupBox* GrpOptions;
    TFlatGroupBox* GrpFlat;
    TPanel* PnlTop;
    TCheckBox* ChkRepeat;
    TFlatCheckBox* ChkFlat;
    TRxSpeedButton* BtnRx;
    TFlatButton* BtnFlat;
    TFlatSpeedButton* BtnFlatSpeed;
    TFlatPanel* PnlFlat;
    TFlatTitlebar* BarTitle;
    TPNGButton* BtnPlay;
    TMenuItem* MnuOpen;
    TSecretPanel* PnlCredits;
    THintBox* HintHelp;
    TComboBox* CmbFormat;
    TFlatComboBox* CmbFlat;
    TEdit* EditName;
    TDateEdit* EditDate;
    TListView* LvTracks;
    TTrackList* LvSub;
    TFlatScrollbar* BarPosition;
    // Without texts of their own.
    TMaskEdit* EditMask;
    TButton* BtnPlain;
    TRxLabel* LblRx;
    // Owned by PnlTop, not by the window.
    TBitBtn* BtnInner;
};
