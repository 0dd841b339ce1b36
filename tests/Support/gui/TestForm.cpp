/*
 * Builds the window used by the translation tests. The constructor sets the window's own name,
 * caption and hint, then creates each component through Add. Add always makes the window the owner
 * and fills in the texts. Components that keep text lists (lines, items, list view columns) get
 * those filled in right after they are created. BtnInner is the one component created by hand
 * under another owner.
 */
#include "TestForm.h"

// Passes the form as the new component's owner and reads every text as UTF-8, so designed texts
// with accents such as "Velocità" arrive intact. The hint defaults to "" in the declaration.
template <class T>
T* TestForm::Add(const char* name, const char* caption, const char* hint)
{
    auto* component = new T(this);
    component->SetName(QString::fromUtf8(name));
    component->SetCaption(QString::fromUtf8(caption));
    component->SetHint(QString::fromUtf8(hint));
    return component;
}

TestForm::TestForm() : TForm(nullptr)
{
    // The window's own name, caption and hint are set first, so the window itself carries texts
    // just like its components.
    SetName(QStringLiteral("FormTest"));
    SetCaption(QStringLiteral("Prova"));
    SetHint(QStringLiteral("Finestra di prova"));
    ItemSpeed = Add<TSpeedItem>("ItemSpeed", "Velocità", "Suggerimento");
    LblTitle = Add<TLabel>("LblTitle", "Titolo");
    BtnOk = Add<TBitBtn>("BtnOk", "Conferma", "Conferma le scelte");
    BtnSpeed = Add<TSpeedButton>("BtnSpeed", "Veloce");
    GrpOptions = Add<TGroupBox>("GrpOptions", "Opzioni");
    GrpFlat = Add<TFlatGroupBox>("GrpFlat", "Gruppo");
    PnlTop = Add<TPanel>("PnlTop", "Pannello");
    ChkRepeat = Add<TCheckBox>("ChkRepeat", "Ripeti");
    ChkFlat = Add<TFlatCheckBox>("ChkFlat", "Casella");
    BtnRx = Add<TRxSpeedButton>("BtnRx", "Rx");
    BtnFlat = Add<TFlatButton>("BtnFlat", "Piatto");
    BtnFlatSpeed = Add<TFlatSpeedButton>("BtnFlatSpeed", "Piatto veloce");
    PnlFlat = Add<TFlatPanel>("PnlFlat", "Pannello piatto");
    BarTitle = Add<TFlatTitlebar>("BarTitle", "Barra");
    BtnPlay = Add<TPNGButton>("BtnPlay", "Suona");
    MnuOpen = Add<TMenuItem>("MnuOpen", "&Apri", "Apre un file");
    PnlCredits = Add<TSecretPanel>("PnlCredits", "");
    // These components get an empty caption; their texts live in lists instead, so those are
    // filled here: two lines, one line, two combo items.
    PnlCredits->Lines().AddStrings(QStringList{QStringLiteral("Riga uno"), QStringLiteral("Riga due")});
    HintHelp = Add<THintBox>("HintHelp", "");
    HintHelp->Lines().Add(QStringLiteral("Aiuto"));
    CmbFormat = Add<TComboBox>("CmbFormat", "");
    CmbFormat->Items().AddStrings(QStringList{QStringLiteral("Primo"), QStringLiteral("Secondo")});
    CmbFlat = Add<TFlatComboBox>("CmbFlat", "");
    EditName = Add<TEdit>("EditName", "Nome");
    EditDate = Add<TDateEdit>("EditDate", "Data");
    LvTracks = Add<TListView>("LvTracks", "");
    // Three columns, each with a caption, so a list view's column texts are present; the
    // TTrackList descendant below gets one more.
    for (const char* caption : {"N.", "Titolo", "Durata"})
        LvTracks->Columns().Add().SetCaption(QString::fromUtf8(caption));
    LvSub = Add<TTrackList>("LvSub", "");
    LvSub->Columns().Add().SetCaption(QStringLiteral("Brano"));
    BarPosition = Add<TFlatScrollbar>("BarPosition", "", "Posizione");
    EditMask = Add<TMaskEdit>("EditMask", "Maschera");
    BtnPlain = Add<TButton>("BtnPlain", "Semplice");
    LblRx = Add<TRxLabel>("LblRx", "Etichetta");
    // Created without Add because its owner is PnlTop rather than the form, so PnlTop must already
    // exist. No hint is set.
    BtnInner = new TBitBtn(PnlTop);
    BtnInner->SetName(QStringLiteral("BtnInner"));
    BtnInner->SetCaption(QStringLiteral("Interno"));
}
