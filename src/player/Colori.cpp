/*
 * The colour-scheme editor: a miniature of the player window whose parts show Main.Colours as they
 * change, beside controls to load a scheme, pick one of the eleven colours and set its red, green
 * and blue channels. Every change goes through SetSchemeColor, which writes Main.Colours and
 * repaints the matching miniature parts; ListaComponentiChange then refreshes the edits from
 * Main.Colours. Confirming writes the current scheme file and applies it to the main window.
 * Closing without confirming puts back the colours the editor opened with. Left clicks on
 * miniature panels, caught by eventFilter, select the colour that panel shows.
 */
#include "player/Colori.h"

#include "player/NomeCombinazione.h"
#include "player/Pollwick.h"
#include "player/TransportButtons.h"

#include "Support/core/Configurazione.h"
#include "Support/core/ProgramRandom.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportlanguage.h"
#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportform.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportlanguage.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/ImgList.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/RxCtrls.h"
#include "vcl/widgets/StdCtrls.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The program's random numbers, for the scheme generators.
class ProgramRandomNumbers : public IRandomNumbers {
public:
    // Forwards each draw to the program's Random, so the scheme generators share its sequence.
    int Next(int n) override { return Random(n); }
};

// TColor keeps red in the low byte and blue in bits 16 to 23. For example, 0x030201 gives red 1,
// green 2 and blue 3.
int Red(TColor rgb) { return rgb & 0xFF; }
int Green(TColor rgb) { return (rgb >> 8) & 0xFF; }
int Blue(TColor rgb) { return (rgb >> 16) & 0xFF; }

} // namespace

// m_openingColours is copied before any edit, so a cancel can restore it. The widgets are created
// before LayOut places them, and FormCreate runs last, once every control it fills exists.
TFormColori::TFormColori(TFormPollwick& main) : TForm(nullptr), Main(main), m_openingColours(main.Colours)
{
    SetName(QStringLiteral("FormColori"));
    SetCaption(QStringLiteral("Colori"));
    FormPlacement = new TFormPlacement(this);
    FormPlacement->SetName(QStringLiteral("FormPlacement"));
    FormPlacement->Options = TFormPlacement::fpPosition;
    CreateMiniature();
    CreateControls();
    LayOut();
    BindFormPlacement(GetUserConfig(), FormPlacement, this);
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    FormCreate(this);
    // Sized by its translated texts before it shows, so that it is centred as it will stay.
    adjustSize();
}

// Called with "*", this gives the pattern that FormCreate lists to find the named schemes.
QString TFormColori::NamedSchemeFile(const QString& name)
{
    return GetUserSubDir(QStringLiteral("Colors")) + name + QStringLiteral(".clr");
}

// The dialog is freed on close through caFree in FormClose. An exception while it is built or
// shown is displayed and counts as a cancel.
int TFormColori::ShowEditor(TFormPollwick& main)
{
    try {
        return (new TFormColori(main))->ShowModal();
    } catch (const std::exception& error) {
        ShowException(error);
        return mrCancel;
    }
}

TPanel* TFormColori::AddPanel(QWidget* parent, const QString& name, int tag)
{
    auto* panel = new TPanel(this, parent);
    panel->SetName(name);
    panel->Tag = tag;
    // The event filter routes this panel's left clicks to eventFilter, which selects the colour
    // the panel shows.
    panel->installEventFilter(this);
    return panel;
}

void TFormColori::CreateMiniature()
{
    PannelloAnteprima = new TPanel(this);
    PannelloAnteprima->SetName(QStringLiteral("PannelloAnteprima"));
    // Tag 2 is the Tag the scheme table leaves alone, so the backdrop keeps clWindow whatever
    // scheme is applied.
    PannelloAnteprima->Tag = 2;
    PannelloAnteprima->SetColor(clWindow);
    auto* frame = new QVBoxLayout(PannelloAnteprima);
    frame->setContentsMargins(20, 20, 20, 20);
    frame->setSpacing(0);

    Titlebar = AddPanel(PannelloAnteprima, QStringLiteral("Titlebar"), 3);
    Titlebar->SetCaption(QStringLiteral("Pollwick"));
    Titlebar->setFixedHeight(16);
    frame->addWidget(Titlebar);
    PannelloFlat = new TFlatPanel(this, PannelloAnteprima);
    PannelloFlat->SetName(QStringLiteral("PannelloFlat"));
    frame->addWidget(PannelloFlat);
    auto* flat = new QVBoxLayout(PannelloFlat);
    flat->setContentsMargins(1, 1, 1, 1);
    Pannello = AddPanel(PannelloFlat, QStringLiteral("Pannello"), 0);
    flat->addWidget(Pannello);
    auto* body = new QVBoxLayout(Pannello);
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(3);

    PannelloInfo = new TFlatPanel(this, Pannello);
    PannelloInfo->SetName(QStringLiteral("PannelloInfo"));
    // Tag 1 makes this a text box for the scheme rules; it is a TFlatPanel, not built by AddPanel,
    // so its filter is installed here.
    PannelloInfo->Tag = 1;
    PannelloInfo->installEventFilter(this);
    auto* lines = new QVBoxLayout(PannelloInfo);
    lines->setContentsMargins(4, 2, 4, 2);
    lines->setSpacing(1);
    LabelRiproduzione = AddInfoLabel(this, PannelloInfo, lines, QStringLiteral("LabelRiproduzione"),
                                     QStringLiteral("Riproduzione"));
    auto* times = new QHBoxLayout;
    lines->addLayout(times);
    Tempo = AddInfoLabel(this, PannelloInfo, times, QStringLiteral("Tempo"), QStringLiteral("--.--.--"));
    SeparatoreTempo = AddInfoLabel(this, PannelloInfo, times, QStringLiteral("SeparatoreTempo"), QStringLiteral("/"));
    Durata = AddInfoLabel(this, PannelloInfo, times, QStringLiteral("Durata"), QStringLiteral("--.--.--"));
    times->addStretch();
    body->addWidget(PannelloInfo);

    PannelloScorrimento = AddPanel(Pannello, QStringLiteral("PannelloScorrimento"), 0);
    auto* scroll = new QVBoxLayout(PannelloScorrimento);
    scroll->setContentsMargins(0, 0, 0, 0);
    PosizioneFinto = new TFlatPanel(this, PannelloScorrimento);
    PosizioneFinto->SetName(QStringLiteral("PosizioneFinto"));
    // Tag 4 marks it as a scroll-bar part: this panel and ThumbFinto form a still picture of the
    // position bar.
    PosizioneFinto->Tag = 4;
    PosizioneFinto->setFixedHeight(14);
    PosizioneFinto->installEventFilter(this);
    scroll->addWidget(PosizioneFinto);
    auto* track = new QHBoxLayout(PosizioneFinto);
    track->setContentsMargins(1, 1, 1, 1);
    ThumbFinto = AddPanel(PosizioneFinto, QStringLiteral("ThumbFinto"), 4);
    ThumbFinto->setFixedWidth(24);
    // Puts the thumb 40 pixels into the bar, so both the bar and the thumb can be clicked.
    track->addSpacing(40);
    track->addWidget(ThumbFinto);
    track->addStretch();
    body->addWidget(PannelloScorrimento);

    PannelloPulsanti = AddPanel(Pannello, QStringLiteral("PannelloPulsanti"), 0);
    CreateMiniatureButtons(PannelloPulsanti);
    body->addWidget(PannelloPulsanti);
}

void TFormColori::CreateMiniatureButtons(QWidget* parent)
{
    Images = new TImageList(this, 16, 16);
    Images->SetName(QStringLiteral("Images"));
    Images->AddStrip(GetPngImage(QStringLiteral("Images")));
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const auto addButton = [&](TFlatButton*& button, const QString& name) {
        button = new TFlatButton(this, parent);
        button->SetName(name);
        button->setFixedSize(24, 22);
        // Every miniature button selects the button face colour when clicked, whichever button it
        // is.
        button->OnClick = [this](TObject* sender) { ButtonPlayClick(sender); };
        row->addWidget(button);
    };
    addButton(ButtonPlay, QStringLiteral("ButtonPlay"));
    addButton(ButtonPrev, QStringLiteral("ButtonPrev"));
    addButton(ButtonNext, QStringLiteral("ButtonNext"));
    addButton(ButtonPause, QStringLiteral("ButtonPause"));
    addButton(ButtonStop, QStringLiteral("ButtonStop"));
    row->addStretch();
    addButton(ButtonSplash, QStringLiteral("ButtonSplash"));
    // As on the main window: the menu's pictures of the transport commands, the program's letter.
    const QList<TFlatButton*> buttons = MiniatureButtons();
    // Images 0 to 4 go to Play, Prev, Next, Pause and Stop, in the order MiniatureButtons returns;
    // ButtonSplash, the sixth, shows a letter instead.
    for (int image = 0; image < 5; ++image)
        buttons[image]->setIcon(Images->Icon(image));
    QFont initial(QStringLiteral("Arial"));
    initial.setPixelSize(13);
    initial.setBold(true);
    ButtonSplash->setFont(initial);
    ButtonSplash->SetCaption(QStringLiteral("P"));
}

QList<TFlatButton*> TFormColori::MiniatureButtons() const
{
    // The order matters: the icon loop relies on the first five being the transport buttons.
    return {ButtonPlay, ButtonPrev, ButtonNext, ButtonPause, ButtonStop, ButtonSplash};
}

TEdit* TFormColori::AddColourEdit(const QString& name)
{
    auto* edit = new TEdit(this);
    edit->SetName(name);
    // Tag 2 keeps the TEdit scheme rule, which skips Tag 2, from recolouring the channel edits.
    edit->Tag = 2;
    edit->SetCaption(QStringLiteral("0"));
    // Digits only: a channel is never negative (what is over 255 is held on change).
    edit->setValidator(new QIntValidator(0, 255, edit));
    edit->setMaxLength(3);
    // Wide enough for four zero digits plus 10 pixels of frame.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 10);
    edit->OnChange = [this](TObject* sender) { EditRedChange(sender); };
    return edit;
}

void TFormColori::CreateControls()
{
    LabelCombinazioneAttuale = new TLabel(this);
    LabelCombinazioneAttuale->SetName(QStringLiteral("LabelCombinazioneAttuale"));
    // Hidden; its caption supplies the text of the first scheme list entry, the current scheme.
    LabelCombinazioneAttuale->SetCaption(QStringLiteral("<<Attuale>>"));
    LabelCombinazioneAttuale->hide();
    ListaCombinazioni = new TComboBox(this);
    ListaCombinazioni->SetName(QStringLiteral("ListaCombinazioni"));
    ListaCombinazioni->setEditable(false);
    ListaCombinazioni->OnChange = [this](TObject* sender) { ListaCombinazioniChange(sender); };

    BtnAutoColor = new TRxSpeedButton(this);
    BtnAutoColor->SetName(QStringLiteral("BtnAutoColor"));
    BtnAutoColor->SetCaption(QStringLiteral("Casuale"));
    BtnAutoColor->SetHint(QStringLiteral("Generazione casuale tema"));
    BtnAutoColor->OnClick = [this](TObject* sender) { BtnAutoColorClick(sender); };
    MenuRandom = new TPopupMenu(this);
    MenuRandom->SetName(QStringLiteral("MenuRandom"));
    // Each item ticks itself when clicked; PopRandomClick then clears the other one. At the start
    // only the fully random item is ticked.
    const auto addRandomItem = [this](const QString& name, const QString& caption, bool ticked) {
        auto* item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->setCheckable(true);
        item->setChecked(ticked);
        item->OnClick = [this](TObject* sender) { PopRandomClick(sender); };
        MenuRandom->Items()->Add(item);
        return item;
    };
    PopFullRandom = addRandomItem(QStringLiteral("PopFullRandom"), QStringLiteral("Schema completamente casuale"), true);
    PopGuidedRandom = addRandomItem(QStringLiteral("PopGuidedRandom"), QStringLiteral("Schema colori guidato"), false);
    RxSpeedButton1 = new TRxSpeedButton(this);
    RxSpeedButton1->SetName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->SetCaption(QStringLiteral("\u25BE"));
    // The arrow button opens the menu just below BtnAutoColor's lower left corner.
    RxSpeedButton1->OnClick = [this](TObject*) {
        MenuRandom->Popup(BtnAutoColor->mapToGlobal(QPoint(0, BtnAutoColor->height())));
    };

    ListaComponenti = new TComboBox(this);
    ListaComponenti->SetName(QStringLiteral("ListaComponenti"));
    ListaComponenti->setEditable(false);
    // The eleven lines follow TSchemeColor order, so the selected index is used directly as the
    // scheme index by ListaComponentiChange, EditRedChange and ButtonSceltaColoreClick.
    ListaComponenti->Items().SetText(QStringLiteral(
        "Pannelli (Standard)\nBordo Pannelli\nPulsanti (Standard)\nPulsanti (Evidenziato)\nBordo Pulsanti\n"
        "Barra Scorrimento\nIndice Scorrimento\nBarra Finestra\nFont Standard\nFont Titolo\nPannello Testo"));
    ListaComponenti->OnChange = [this](TObject* sender) { ListaComponentiChange(sender); };

    const auto addLabel = [this](const QString& name, const QString& caption) {
        auto* label = new TLabel(this);
        label->SetName(name);
        label->SetCaption(caption);
        // On the dialog's own face, not the scheme's.
        label->Tag = 2;
        return label;
    };
    LabelRosso = addLabel(QStringLiteral("LabelRosso"), QStringLiteral("Rosso"));
    EditRed = AddColourEdit(QStringLiteral("EditRed"));
    LabelVerde = addLabel(QStringLiteral("LabelVerde"), QStringLiteral("Verde"));
    EditGreen = AddColourEdit(QStringLiteral("EditGreen"));
    LabelBlu = addLabel(QStringLiteral("LabelBlu"), QStringLiteral("Blu"));
    EditBlue = AddColourEdit(QStringLiteral("EditBlue"));
    ButtonSceltaColore = new TSpeedButton(this);
    ButtonSceltaColore->SetName(QStringLiteral("ButtonSceltaColore"));
    ButtonSceltaColore->SetCaption(QStringLiteral("..."));
    ButtonSceltaColore->SetHint(QStringLiteral("Mostra la palette dei colori"));
    ButtonSceltaColore->OnClick = [this](TObject* sender) { ButtonSceltaColoreClick(sender); };
    ColorChooser = new TColorDialog(this);
    ColorChooser->SetName(QStringLiteral("ColorChooser"));

    const auto addButton = [this](const QString& name, const QString& caption, const QString& hint,
                                  TNotifyEvent click) {
        auto* button = new TBitBtn(this);
        button->SetName(name);
        button->SetCaption(caption);
        button->SetHint(hint);
        button->OnClick = std::move(click);
        return button;
    };
    ButtonConferma = addButton(QStringLiteral("ButtonConferma"), QStringLiteral("Conferma"),
                               QStringLiteral("Applica le modifiche alla combinazione predefinita"),
                               [this](TObject* sender) { ButtonConfermaClick(sender); });
    ButtonAnnulla = addButton(QStringLiteral("ButtonAnnulla"), QStringLiteral("Annulla"),
                              QStringLiteral("Annulla le modifiche apportate"),
                              [this](TObject* sender) { ButtonAnnullaClick(sender); });
    ButtonSalva = addButton(QStringLiteral("ButtonSalva"), QStringLiteral("Salva"),
                            QStringLiteral("Permette di salvare la combinazione"),
                            [this](TObject* sender) { ButtonSalvaClick(sender); });
}

void TFormColori::LayOut()
{
    auto* schemes = new QHBoxLayout;
    schemes->setSpacing(0);
    schemes->addWidget(ListaCombinazioni, 1);
    schemes->addSpacing(4);
    schemes->addWidget(BtnAutoColor);
    schemes->addWidget(RxSpeedButton1);
    auto* channels = new QHBoxLayout;
    for (auto [label, edit] : {std::pair{LabelRosso, EditRed}, std::pair{LabelVerde, EditGreen},
                               std::pair{LabelBlu, EditBlue}}) {
        channels->addWidget(label);
        channels->addWidget(edit);
    }
    channels->addWidget(ButtonSceltaColore);
    channels->addStretch();
    auto* controls = new QVBoxLayout;
    controls->addLayout(schemes);
    controls->addWidget(ListaComponenti);
    controls->addLayout(channels);
    controls->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonConferma);
    buttons->addWidget(ButtonAnnulla);
    buttons->addWidget(ButtonSalva);
    controls->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(PannelloAnteprima);
    layout->addLayout(controls);
    // A fixed width for the miniature; the fixed-size constraint below then sizes the whole window
    // around it.
    PannelloFlat->setFixedWidth(220);
    // A dialog border: the window keeps the size of what it shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Item 0 is always the current scheme, and one item follows for each named .clr file.
// ListaCombinazioniChange is called directly, so the miniature shows the current scheme whether or
// not setting index 0 signals a change.
void TFormColori::FormCreate(TObject*)
{
    ListaCombinazioni->addItem(LabelCombinazioneAttuale->Caption());
    const auto files = ListFiles(NamedSchemeFile(QStringLiteral("*")));
    for (int i = 0; i < files->Count(); ++i)
        ListaCombinazioni->addItem(FileNameWithoutExt((*files)[i]));
    ListaCombinazioni->setCurrentIndex(0);
    ListaCombinazioniChange(this);
    SelectComponent(scFace);
    if (!CurrentLanguage().isEmpty()) {
        ApplyLanguage(this, CurrentLanguage());
        // New item texts lose the selection.
        ListaComponenti->setCurrentIndex(scFace);
    }
}

void TFormColori::FormClose(TObject*, TCloseAction& Action)
{
    // The menus are drawn from Colours: they must not keep cancelled colours.
    if (!m_confirmed)
        Main.Colours = m_openingColours;
    // caFree frees the dialog, whether it was confirmed or not.
    Action = caFree;
}

void TFormColori::ListaCombinazioniChange(TObject*)
{
    // Nothing is done when no item is selected.
    const int item = ListaCombinazioni->currentIndex();
    if (item < 0)
        return;
    // Item 0 reads the main window's current scheme file; any other item reads the named file that
    // its text names.
    const QString file = item == 0 ? Main.CurrentColorFile() : NamedSchemeFile(ListaCombinazioni->itemText(item));
    // No current scheme file yet: the current colours are those the editor opened with.
    if (item == 0 && !QFileInfo::exists(file))
        Main.Colours = m_openingColours;
    // Loads the selected scheme; the miniature and edits are then repainted from Main.Colours.
    ApplyScheme(this, file);
    ShowWorkingColours();
}

void TFormColori::ShowWorkingColours()
{
    // A copy, taken before the loop writes Main.Colours through SetSchemeColor.
    const TSchemeColors colours = Main.Colours;
    for (int index = 0; index < SchemeColorCount; ++index)
        SetSchemeColor(index, colours[index]);
    // Stale channels in the edits would mix into the next one typed.
    ListaComponentiChange(this);
}

void TFormColori::SelectComponent(int index)
{
    // The change handler is called directly after the index is set, so the edits follow even when
    // the index was already selected.
    ListaComponenti->setCurrentIndex(index);
    ListaComponentiChange(this);
}

void TFormColori::ListaComponentiChange(TObject*)
{
    const int index = ListaComponenti->currentIndex();
    // Nothing is shown when no component is selected.
    if (index >= 0)
        ShowColourInEdits(Main.Colours[index]);
}

void TFormColori::ShowColourInEdits(TColor colour)
{
    // ColorToRGB first, so a system colour shows its real channels instead of its encoded value.
    const TColor rgb = ColorToRGB(colour);
    EditRed->SetCaption(QString::number(Red(rgb)));
    EditGreen->SetCaption(QString::number(Green(rgb)));
    EditBlue->SetCaption(QString::number(Blue(rgb)));
}

// Shared by all three edits: each change rebuilds the whole colour from the three captions. For
// example, 1, 2 and 3 give 1 + 2*256 + 3*65536 = 197121.
void TFormColori::EditRedChange(TObject*)
{
    const int index = ListaComponenti->currentIndex();
    TEdit* const edits[] = {EditRed, EditGreen, EditBlue};
    int channels[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool number = false;
        channels[i] = edits[i]->Caption().toInt(&number);
        // An edit emptied while typing leaves the colour as it was.
        if (!number)
            return;
        // More than 255 would carry into the next channel; the held value comes back here.
        if (channels[i] > 255) {
            edits[i]->SetCaption(QStringLiteral("255"));
            return;
        }
    }
    // With no component selected, valid channels change nothing.
    if (index >= 0)
        SetSchemeColor(index, channels[0] + channels[1] * 256 + channels[2] * 65536);
}

void TFormColori::ButtonSceltaColoreClick(TObject*)
{
    const int index = ListaComponenti->currentIndex();
    if (index < 0)
        return;
    // The chooser opens on the selected colour; a cancel leaves the colour and the edits as they
    // were.
    ColorChooser->Color = ColorToRGB(Main.Colours[index]);
    if (!ColorChooser->Execute())
        return;
    ShowColourInEdits(ColorChooser->Color);
    // Called explicitly so the three chosen channels are applied together, whatever changes
    // setting the captions one at a time may have signalled.
    EditRedChange(this);
}

void TFormColori::SetSchemeColor(int index, TColor colour)
{
    // Main.Colours is written first, so the working scheme always matches what the miniature
    // shows.
    Main.Colours[index] = colour;
    const QList<TFlatButton*> buttons = MiniatureButtons();
    switch (index) {
    case scFace:
        // The face colour fills the three Tag 0 panels of the miniature.
        for (TPanel* panel : {Pannello, PannelloPulsanti, PannelloScorrimento})
            panel->SetColor(colour);
        break;
    case scBorder:
        for (TFlatPanel* panel : {PannelloFlat, PannelloInfo}) {
            panel->SetColorShadow(colour);
            panel->SetColorHighLight(colour);
        }
        break;
    case scButtonFace:
        for (TFlatButton* button : buttons)
            button->SetColor(colour);
        break;
    case scButtonFocus:
        for (TFlatButton* button : buttons)
            button->SetColorFocused(colour);
        break;
    case scButtonBorder:
        for (TFlatButton* button : buttons) {
            button->SetColorBorder(colour);
            button->SetColorHighLight(colour);
            button->SetColorShadow(colour);
        }
        break;
    case scScroll: PosizioneFinto->SetColor(colour); break;
    case scThumb: ThumbFinto->SetColor(colour); break;
    case scTitle: Titlebar->SetColor(colour); break;
    case scTextFont:
        for (TLabel* label : {Tempo, Durata, SeparatoreTempo, LabelRiproduzione})
            label->SetFontColor(colour);
        break;
    case scTitleFont: Titlebar->SetFontColor(colour); break;
    case scTextBox: PannelloInfo->SetColor(colour); break;
    // Reached only for an index outside the eleven scheme colours, which paints nothing but has
    // already been stored.
    default: break;
    }
}

void TFormColori::RandomScheme()
{
    ProgramRandomNumbers random;
    const TSchemeColors colours = RandomSchemeColors(random);
    // Every colour goes through SetSchemeColor, so the miniature is repainted along with
    // Main.Colours.
    for (int index = 0; index < SchemeColorCount; ++index)
        SetSchemeColor(index, colours[index]);
}

void TFormColori::GuidedRandomScheme()
{
    ProgramRandomNumbers random;
    const TSchemeColors colours = GuidedRandomSchemeColors(random);
    for (int index = 0; index < SchemeColorCount; ++index)
        SetSchemeColor(index, colours[index]);
}

void TFormColori::BtnAutoColorClick(TObject*)
{
    // The menu tick picks the generator. When neither item is ticked, the fully random scheme is
    // used.
    if (PopGuidedRandom->isChecked())
        GuidedRandomScheme();
    else
        RandomScheme();
    // Refreshes the edits to the selected colour's new value.
    ListaComponentiChange(this);
}

void TFormColori::PopRandomClick(TObject* Sender)
{
    // The item's tick has toggled; a tick clears the other one's.
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    // Clicking the ticked item unticks it and returns here, leaving both items clear.
    if (!clicked || !clicked->isChecked())
        return;
    for (TMenuItem* item : {PopFullRandom, PopGuidedRandom}) {
        if (item != clicked)
            item->setChecked(false);
    }
}

void TFormColori::ButtonConfermaClick(TObject*)
{
    const QString file = Main.CurrentColorFile();
    // If the write raises, the steps after it are skipped, so m_confirmed stays false and the
    // dialog stays open.
    WriteSchemeFile(file, Main.Colours, TSchemeLineOrder::Current);
    // The main window is recoloured from the file just written, not from Main.Colours directly.
    ApplyColorScheme(&Main, file);
    m_confirmed = true;
    SetModalResult(mrOk);
}

void TFormColori::ButtonAnnullaClick(TObject*)
{
    // Closing runs FormClose, which restores the opening colours because m_confirmed is still
    // false.
    SetModalResult(mrCancel);
}

void TFormColori::ButtonSalvaClick(TObject*)
{
    (new TFormNomeCombinazione(*this, Main.Colours))->show();
}

void TFormColori::PannelloClick(TObject*)
{
    SelectComponent(scFace);
}

void TFormColori::ButtonPlayClick(TObject*)
{
    SelectComponent(scButtonFace);
}

void TFormColori::TitlebarClick(TObject*)
{
    SelectComponent(scTitle);
}

void TFormColori::PosizioneFintoClick(TObject*)
{
    SelectComponent(scScroll);
}

void TFormColori::ThumbFintoClick(TObject*)
{
    SelectComponent(scThumb);
}

void TFormColori::PannelloInfoClick(TObject*)
{
    SelectComponent(scTextBox);
}

bool TFormColori::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left button release counts as a click; every other event goes to the base filter
    // unchanged.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return TForm::eventFilter(watched, event);
    // A click is taken by the innermost part of the miniature: the thumb, not its bar as well.
    if (watched == Pannello || watched == PannelloScorrimento || watched == PannelloPulsanti)
        Guarded([&] { PannelloClick(static_cast<TPanel*>(watched)); });
    else if (watched == Titlebar)
        Guarded([&] { TitlebarClick(Titlebar); });
    else if (watched == PosizioneFinto)
        Guarded([&] { PosizioneFintoClick(PosizioneFinto); });
    else if (watched == ThumbFinto)
        Guarded([&] { ThumbFintoClick(ThumbFinto); });
    else if (watched == PannelloInfo)
        Guarded([&] { PannelloInfoClick(PannelloInfo); });
    else
        return TForm::eventFilter(watched, event);
    // The click is consumed, so it does not reach the panel itself.
    return true;
}
