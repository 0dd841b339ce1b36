// The components of the main window, their places and their events.

#include "ripper/Vantrel.h"

#include "Support/gui/FormPlacement.h"
#include "Support/gui/Supportaspetto.h"
#include "cddb/Cddb.h"
#include "cdengine/CDEvents.h"
#include "cdengine/LameCoder.h"
#include "cdengine/mp3Tag.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/ImgList.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

// Left and right inset of every tag edit inside PannelloTags; LayoutTagPanel subtracts it twice
// from the panel width, so a panel 220 wide gives full-width edits of 220 - 18 = 202.
constexpr int kTagMargin = 9;
// Horizontal space LayoutTagPanel leaves between a wide edit and the narrow edit that shares its
// row (Album with Traccia, Genere with Anno).
constexpr int kTagGap = 6;
// Height of each tag edit, used both when tagEdit places it and when LayoutTagPanel resizes it, so
// a resize never changes the height.
constexpr int kEditHeight = 21;
// Vertical pitch of one tag row: the label sits at 4 + row * 42 and the edit at 20 + row * 42. Row
// 4's edit therefore spans 188 to 209, inside the 5 * 42 + 8 = 218 minimum height of PannelloTags.
constexpr int kRowHeight = 42;
// One width for both the plain and the scrolling player status, so swapping them in
// SetPlayerStatusText does not move the trackbar beside them.
constexpr int kPlayerStatusWidth = 200;

// Installs a new horizontal layout on the container with 4 px side and 2 px top and bottom
// margins. The container owns the layout, so callers keep only the pointer to add widgets.
QHBoxLayout* RowLayout(QWidget* container)
{
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    return row;
}

// A non-editable combo only shows one of its items, so the option pickers never hold typed text.
void SetDropDownList(TFlatComboBox* box)
{
    box->setEditable(false);
}

} // namespace

// Creates a control with the form as owner and the given widget as Qt parent, then stores the
// name. Names matter beyond debugging: CreateStatusArea loads each LED's picture by its name.
template <class Control>
Control* TFormVantrel::Make(QWidget* parent, const char* name)
{
    auto* control = new Control(this, parent);
    control->SetName(QString::fromLatin1(name));
    return control;
}

// Same as Make, but for components with no parent widget, such as timers, menus and the tray icon;
// only the form owns them.
template <class Component>
Component* TFormVantrel::MakeComponent(const char* name)
{
    auto* component = new Component(this);
    component->SetName(QString::fromLatin1(name));
    return component;
}

// Turns a member-function pointer into a TNotifyEvent closure that captures the form pointer. The
// closure is valid only while the form lives, and the controls that hold it are created with the
// form as owner.
TNotifyEvent TFormVantrel::Handler(void (TFormVantrel::*handler)(TObject*))
{
    return [this, handler](TObject* sender) { (this->*handler)(sender); };
}

void TFormVantrel::CreateComponents()
{
    // Must come first: CreateMenus hands TrayMenu to TrayIcon and ShowMenuImages reads icons from
    // MenuPicList, and both of these are created here.
    CreateNonVisualComponents();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The menu tree must exist before the bar shows MainMenu. It must also exist before the track
    // list, whose context-menu lambda pops up MenuTracce.
    CreateMenus();
    auto* bar = new QMenuBar(this);
    MainMenu->ShowIn(bar);
    layout->setMenuBar(bar);
    // The order of these calls is the top-to-bottom order of the rows in the vertical layout.
    CreateToolBar(layout);
    CreateTrackList(layout);
    CreateOptionsPanel(layout);
    CreateStatusArea(layout);
    CreatePlayerBar(layout);
    // Runs after every Create step because it assigns handlers to the fields of controls that
    // exist only once those steps have run.
    BindEvents();
    DisableUnbuiltCommands();
}

void TFormVantrel::CreateToolBar(QBoxLayout* layout)
{
    BarraStrumenti = Make<TFlatPanel>(this, "BarraStrumenti");
    auto* row = RowLayout(BarraStrumenti);
    BtnSilentRip = Make<TPNGButton>(BarraStrumenti, "BtnSilentRip");
    BtnSilentRip->SetHint(QStringLiteral("Avvia l'elaborazione completa del CD: lettura tracce, download titoli ed "
                                         "estrazione. Al termine espelle il CD."));
    BtnScanCD = Make<TPNGButton>(BarraStrumenti, "BtnScanCD");
    BtnScanCD->SetCaption(QStringLiteral("Analizza CD"));
    BtnCdInfo = Make<TPNGButton>(BarraStrumenti, "BtnCdInfo");
    BtnCdInfo->SetCaption(QStringLiteral("Scarica Info"));
    BtnRipCD = Make<TPNGButton>(BarraStrumenti, "BtnRipCD");
    BtnRipCD->SetCaption(QStringLiteral("Avvia"));
    BtnImpostazioni = Make<TPNGButton>(BarraStrumenti, "BtnImpostazioni");
    BtnImpostazioni->SetCaption(QStringLiteral("Impostazioni"));
    // Buttons are added in this order, which is their left-to-right order on the bar.
    for (QWidget* button : {BtnSilentRip, BtnScanCD, BtnCdInfo, BtnRipCD, BtnImpostazioni})
        row->addWidget(button);
    // The stretch pushes the drive picker to the right edge of the toolbar.
    row->addStretch();
    // Panel4 gives EditDrives its own margins and is centred vertically against the taller PNG
    // buttons.
    Panel4 = Make<TPanel>(BarraStrumenti, "Panel4");
    Panel4->setFrameStyle(QFrame::NoFrame);
    EditDrives = Make<TFlatComboBox>(Panel4, "EditDrives");
    SetDropDownList(EditDrives);
    EditDrives->setMinimumWidth(180);
    RowLayout(Panel4)->addWidget(EditDrives);
    row->addWidget(Panel4, 0, Qt::AlignVCenter);
    layout->addWidget(BarraStrumenti);
}

void TFormVantrel::CreateTrackList(QBoxLayout* layout)
{
    PnlHeader = Make<TPanel>(this, "PnlHeader");
    BtnCheckAll = Make<TFlatSpeedButton>(PnlHeader, "BtnCheckAll");
    auto* header = RowLayout(PnlHeader);
    header->addWidget(BtnCheckAll);
    header->addStretch();
    layout->addWidget(PnlHeader);

    // Three columns: number, title and duration. Column indices 0–2 below refer to them in this
    // order.
    CheckListTracce = Make<TListView>(this, "CheckListTracce");
    for (const char* caption : {"Num.", "Titolo", "Durata"})
        CheckListTracce->Columns().Add().SetCaption(QString::fromUtf8(caption));
    CheckListTracce->Columns().Items(0).SetWidth(50);
    CheckListTracce->Columns().Items(1).SetWidth(420);
    // Only the title column auto-sizes; the number and duration columns keep fixed or default
    // widths.
    CheckListTracce->Columns().Items(1).SetAutoSize(true);
    // Index 2 is the duration column, whose header is right-aligned.
    CheckListTracce->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    CheckListTracce->setSelectionBehavior(QAbstractItemView::SelectRows);
    CheckListTracce->setAllColumnsShowFocus(true);
    CheckListTracce->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, so it is mapped from
    // the viewport rather than from the list itself; otherwise the menu would appear offset by the
    // header height.
    connect(CheckListTracce, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MenuTracce->Popup(CheckListTracce->viewport()->mapToGlobal(at)); });
    // Stretch factor 1 gives the list all spare height, while the toolbar, options and status rows
    // keep their size hint.
    layout->addWidget(CheckListTracce, 1);
}

void TFormVantrel::CreateOptionsPanel(QBoxLayout* layout)
{
    PnlOpzioni = Make<TPanel>(this, "PnlOpzioni");
    // The two halves get equal stretch, so the option controls and the tag panel split the width
    // evenly.
    auto* halves = new QHBoxLayout(PnlOpzioni);
    halves->setContentsMargins(2, 2, 2, 2);
    Panel2 = Make<TPanel>(PnlOpzioni, "Panel2");
    CreateOptionControls(Panel2);
    halves->addWidget(Panel2, 1);
    PnlBordoTags = Make<TPanel>(PnlOpzioni, "PnlBordoTags");
    CreateTagPanel(PnlBordoTags);
    halves->addWidget(PnlBordoTags, 1);
    layout->addWidget(PnlOpzioni);
}

void TFormVantrel::CreateOptionControls(QWidget* parent)
{
    // A four-column grid: label/control pairs sit in columns 0–1 and 2–3, and the preset row and
    // the name group span columns 1–3 and 0–3.
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    // Places the label in the given column and its control in the next one. It returns the label
    // so the caller can keep it in a field.
    auto labelled = [&](const char* labelName, const char* caption, QWidget* control, int row, int column) {
        auto* label = Make<TLabel>(parent, labelName);
        label->SetCaption(QString::fromUtf8(caption));
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        return label;
    };

    EditCombinazione = Make<TFlatComboBox>(parent, "EditCombinazione");
    SetDropDownList(EditCombinazione);
    BtnSalvaCombinazione = Make<TFlatButton>(parent, "BtnSalvaCombinazione");
    BtnSalvaCombinazione->SetCaption(QStringLiteral("..."));
    BtnCombinazioneDefault = Make<TFlatButton>(parent, "BtnCombinazioneDefault");
    BtnCombinazioneDefault->SetCaption(QStringLiteral("D"));
    // The preset combo takes the spare width of the row; its two buttons are fixed at 28 px.
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(EditCombinazione, 1);
    presetRow->addWidget(BtnSalvaCombinazione);
    presetRow->addWidget(BtnCombinazioneDefault);
    // The casts give the braced list one element type; with two different button pointer types no
    // initializer_list could be deduced.
    for (QWidget* button : {static_cast<QWidget*>(BtnSalvaCombinazione), static_cast<QWidget*>(BtnCombinazioneDefault)})
        button->setFixedWidth(28);
    LblCombinazione = Make<TLabel>(parent, "LblCombinazione");
    LblCombinazione->SetCaption(QStringLiteral("Combinazione"));
    grid->addWidget(LblCombinazione, 0, 0);
    // The preset row spans columns 1 to 3, so its buttons line up with the right edge of the grid.
    grid->addLayout(presetRow, 0, 1, 1, 3);

    EditFormato = Make<TFlatComboBox>(parent, "EditFormato");
    SetDropDownList(EditFormato);
    EditFormato->Items().AddStrings(
        QStringList{QStringLiteral("Mp3 (CD->Wav->Mp3)"), QStringLiteral("Ogg (CD->Wav->Ogg)"), QStringLiteral("Wav (CD->Wav)")});
    LblFormato = labelled("LblFormato", "Formato", EditFormato, 1, 0);
    EditFrequenza = Make<TFlatComboBox>(parent, "EditFrequenza");
    SetDropDownList(EditFrequenza);
    EditFrequenza->Items().AddStrings(QStringList{QStringLiteral("44100"), QStringLiteral("32000"), QStringLiteral("24000"),
                                                  QStringLiteral("22050"), QStringLiteral("16000"), QStringLiteral("12000"),
                                                  QStringLiteral("11025"), QStringLiteral("8000")});
    for (int i = 0; i < 7; ++i)
        EditFrequenza->Items().Add(QString());
    LblFrequenza = labelled("LblFrequenza", "Frequenza", EditFrequenza, 1, 2);
    EditBitRate = Make<TFlatComboBox>(parent, "EditBitRate");
    SetDropDownList(EditBitRate);
    // Twelve fixed bit rates from 16 to 320; the text of the chosen item is what OggBitrate
    // parses.
    for (int rate : {16, 32, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320})
        EditBitRate->Items().Add(QString::number(rate));
    LblBitRate = labelled("LblBitRate", "Bit Rate", EditBitRate, 2, 0);
    EditBitRateMassimo = Make<TFlatComboBox>(parent, "EditBitRateMassimo");
    SetDropDownList(EditBitRateMassimo);
    for (int rate : {16, 32, 64, 128, 192, 256, 320})
        EditBitRateMassimo->Items().Add(QString::number(rate));
    LblBitRateMassimo = labelled("LblBitRateMassimo", "Bit Rate Massimo", EditBitRateMassimo, 2, 2);

    // Each checkbox sits in the control column and its text is a separate TLabel in the label
    // column, as for the combos.
    ChkVBR = Make<TFlatCheckBox>(parent, "ChkVBR");
    LblVBR = labelled("LblVBR", "Bit Rate Variabile (VBR)", ChkVBR, 3, 0);
    ChkDeleteWav = Make<TFlatCheckBox>(parent, "ChkDeleteWav");
    LblDeleteWav = labelled("LblDeleteWav", "Elimina file .WAV al termine", ChkDeleteWav, 3, 2);
    ChkOriginale = Make<TFlatCheckBox>(parent, "ChkOriginale");
    LblOriginale = labelled("LblOriginale", "Originale", ChkOriginale, 4, 0);
    ChkCopyright = Make<TFlatCheckBox>(parent, "ChkCopyright");
    LblCopyright = labelled("LblCopyright", "Copyright", ChkCopyright, 4, 2);
    ChkPrivato = Make<TFlatCheckBox>(parent, "ChkPrivato");
    LblPrivato = labelled("LblPrivato", "Privato", ChkPrivato, 5, 0);

    GrpNomi = Make<TFlatGroupBox>(parent, "GrpNomi");
    GrpNomi->SetCaption(QStringLiteral("Nomi standard automatici"));
    auto* names = new QGridLayout(GrpNomi);
    names->setVerticalSpacing(3);
    // Adds a row of label, edit and 28 px "..." button to the GrpNomi grid in columns 0–2, and
    // returns the label.
    auto nameRow = [&](const char* labelName, const char* caption, QWidget* edit, QWidget* button, int row) {
        auto* label = Make<TLabel>(GrpNomi, labelName);
        label->SetCaption(QString::fromUtf8(caption));
        names->addWidget(label, row, 0);
        names->addWidget(edit, row, 1);
        names->addWidget(button, row, 2);
        button->setFixedWidth(28);
        return label;
    };
    // Unlike the option combos these are not passed to SetDropDownList; the listed bracket
    // patterns are the items they start with.
    EditFormatoFile = Make<TFlatComboBox>(GrpNomi, "EditFormatoFile");
    EditFormatoFile->Items().AddStrings(
        QStringList{QStringLiteral("[TrackNumber]. [TrackTitle]"), QStringLiteral("[TrackNumber]. [CdArtist] - [TrackTitle]")});
    BtnTagsNomeFile = Make<TFlatButton>(GrpNomi, "BtnTagsNomeFile");
    BtnTagsNomeFile->SetCaption(QStringLiteral("..."));
    LblFormatoFile = nameRow("LblFormatoFile", "Nome file", EditFormatoFile, BtnTagsNomeFile, 0);
    EditFormatoFolder = Make<TFlatComboBox>(GrpNomi, "EditFormatoFolder");
    EditFormatoFolder->Items().Add(QStringLiteral("[CdArtist] - [CdTitle]"));
    BtnTagsNomeDirectory = Make<TFlatButton>(GrpNomi, "BtnTagsNomeDirectory");
    BtnTagsNomeDirectory->SetCaption(QStringLiteral("..."));
    LblFormatoDirectory = nameRow("LblFormatoDirectory", "Nome Directory", EditFormatoFolder, BtnTagsNomeDirectory, 1);
    EditDirectory = Make<TEdit>(GrpNomi, "EditDirectory");
    BtnSelezionaDirectory = Make<TFlatButton>(GrpNomi, "BtnSelezionaDirectory");
    BtnSelezionaDirectory->SetCaption(QStringLiteral("..."));
    LblDirectory = nameRow("LblDirectory", "Destinazione", EditDirectory, BtnSelezionaDirectory, 2);
    // The name group spans all four grid columns below the five option rows.
    grid->addWidget(GrpNomi, 6, 0, 1, 4);
    // Only the control columns stretch, so labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TFormVantrel::CreateTagPanel(QWidget* parent)
{
    // Disabling the border panel disables every tag edit inside it until something enables the
    // panel again.
    PnlBordoTags->setEnabled(false);
    PannelloTags = Make<TPanel>(parent, "PannelloTags");
    PannelloTags->setFrameStyle(QFrame::NoFrame);
    // The tag controls are placed by absolute coordinates, not a layout. This minimum keeps all
    // five rows visible, and LayoutTagPanel recomputes the widths.
    PannelloTags->setMinimumSize(220, 5 * kRowHeight + 8);
    auto* border = new QVBoxLayout(parent);
    border->setContentsMargins(2, 2, 2, 2);
    border->addWidget(PannelloTags);

    // Creates a label/edit pair at the left margin of the given row, with the edit at the given
    // width. Both pairs of rows 2 and 3 start at the same x until LayoutTagPanel moves the narrow
    // one.
    auto tagEdit = [&](const char* labelName, const char* caption, const char* editName, int row, int width) {
        auto* label = Make<TLabel>(PannelloTags, labelName);
        label->SetCaption(QString::fromUtf8(caption));
        label->move(kTagMargin, 4 + row * kRowHeight);
        auto* edit = Make<TEdit>(PannelloTags, editName);
        edit->setGeometry(kTagMargin, 20 + row * kRowHeight, width, kEditHeight);
        return std::pair{label, edit};
    };
    std::tie(LabelTagTitolo, TagTitolo) = tagEdit("LabelTagTitolo", "Titolo", "TagTitolo", 0, 200);
    std::tie(LabelTagArtista, TagArtista) = tagEdit("LabelTagArtista", "Artista", "TagArtista", 1, 200);
    std::tie(LabelTagAlbum, TagAlbum) = tagEdit("LabelTagAlbum", "Album", "TagAlbum", 2, 150);
    // Traccia shares row 2 with Album and, like Anno in row 3, overlaps its row partner at x = 9
    // until LayoutTagPanel moves it right.
    std::tie(LabelTagTraccia, TagTraccia) = tagEdit("LabelTagTraccia", "Traccia", "TagTraccia", 2, 44);
    std::tie(LabelTagGenere, TagGenere) = tagEdit("LabelTagGenere", "Genere", "TagGenere", 3, 150);
    std::tie(LabelTagAnno, TagAnno) = tagEdit("LabelTagAnno", "Anno", "TagAnno", 3, 56);
    std::tie(LabelTagCommento, TagCommento) = tagEdit("LabelTagCommento", "Commento", "TagCommento", 4, 200);
}

void TFormVantrel::CreateStatusArea(QBoxLayout* layout)
{
    PnlStatus = Make<TPanel>(this, "PnlStatus");
    PnlStatus->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* row = RowLayout(PnlStatus);
    LedGreen = Make<TImage>(PnlStatus, "LedGreen");
    LedYellow = Make<TImage>(PnlStatus, "LedYellow");
    LedRed = Make<TImage>(PnlStatus, "LedRed");
    for (TImage* led : {LedGreen, LedYellow, LedRed}) {
        // The picture is found by the control's name, so renaming LedGreen, LedYellow or LedRed
        // changes which image is loaded.
        led->SetPicture(GetPngImage(led->Name()));
        led->setFixedSize(18, 18);
        row->addWidget(led);
    }
    // Only the green LED shows at start; the three share one place in the row.
    LedYellow->hide();
    LedRed->hide();
    LblProgress = Make<TLabel>(PnlStatus, "LblProgress");
    LblProgress->SetCaption(QStringLiteral("In attesa"));
    LblProgress->SetEndEllipsis(true);
    // The progress text takes the spare width and is cut with an ellipsis rather than widening the
    // status row.
    row->addWidget(LblProgress, 1);
    ProgressBar = Make<TProgressBar>(PnlStatus, "ProgressBar");
    ProgressBar->setFixedWidth(200);
    row->addWidget(ProgressBar);
    BtnLog = Make<TFlatSpeedButton>(PnlStatus, "BtnLog");
    row->addWidget(BtnLog);
    // BtnCancel gets its own panel inside the status row.
    PnlCancel = Make<TPanel>(PnlStatus, "PnlCancel");
    PnlCancel->setFrameStyle(QFrame::NoFrame);
    BtnCancel = Make<TFlatSpeedButton>(PnlCancel, "BtnCancel");
    RowLayout(PnlCancel)->addWidget(BtnCancel);
    row->addWidget(PnlCancel);
    layout->addWidget(PnlStatus);
}

void TFormVantrel::CreatePlayerBar(QBoxLayout* layout)
{
    BarraPlayer = Make<TFlatPanel>(this, "BarraPlayer");
    auto* row = RowLayout(BarraPlayer);
    BtnPlay = Make<TFlatSpeedButton>(BarraPlayer, "BtnPlay");
    BtnStop = Make<TFlatSpeedButton>(BarraPlayer, "BtnStop");
    BtnPrev = Make<TFlatSpeedButton>(BarraPlayer, "BtnPrev");
    BtnNext = Make<TFlatSpeedButton>(BarraPlayer, "BtnNext");
    BtnEject = Make<TFlatSpeedButton>(BarraPlayer, "BtnEject");
    for (QWidget* button : {BtnPlay, BtnStop, BtnPrev, BtnNext, BtnEject})
        row->addWidget(button);
    // The plain and the scrolling status take turns in the same room.
    LblPlayerStatus = Make<TLabel>(BarraPlayer, "LblPlayerStatus");
    LblPlayerStatus->SetEndEllipsis(true);
    // An ignored width hint under a minimum width makes the layout give the label nothing.
    LblPlayerStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    LblPlayerStatus->setFixedWidth(kPlayerStatusWidth);
    row->addWidget(LblPlayerStatus);
    // Hidden at start; SetPlayerStatusText shows it and hides LblPlayerStatus for scrolling text,
    // and does the reverse for a plain message.
    ScrollPlayerStatus = Make<TSecretPanel>(BarraPlayer, "ScrollPlayerStatus");
    ScrollPlayerStatus->SetDirection(sdHorizontal);
    ScrollPlayerStatus->setFrameStyle(QFrame::NoFrame);
    ScrollPlayerStatus->setFixedWidth(kPlayerStatusWidth);
    ScrollPlayerStatus->hide();
    row->addWidget(ScrollPlayerStatus);
    Trackbar = Make<TScrollBar>(BarraPlayer, "Trackbar");
    // The range 0–100 is a percentage: PlayerTimerTimer sets the value from elapsed/length and
    // TrackbarScroll passes it to SeekPercent. The bar stays disabled until PlayTrack enables it.
    Trackbar->setRange(0, 100);
    Trackbar->setPageStep(10);
    Trackbar->setEnabled(false);
    row->addWidget(Trackbar, 1);
    LblPosition = Make<TLabel>(BarraPlayer, "LblPosition");
    LblPosition->SetCaption(QStringLiteral("00:00"));
    row->addWidget(LblPosition);
    // Ticks once a second to refresh the position, but only after PlayTrack enables it.
    PlayerTimer = MakeComponent<TTimer>("PlayerTimer");
    PlayerTimer->SetInterval(1000);
    PlayerTimer->SetEnabled(false);
    layout->addWidget(BarraPlayer);
}

void TFormVantrel::CreateNonVisualComponents()
{
    FormPlacement = MakeComponent<TFormPlacement>("FormPlacement");
    // Only the window position is stored and restored through this component.
    FormPlacement->Options = TFormPlacement::fpPosition;
    Mp3Tags = new Tmp3Tag(this);
    Mp3Tags->setObjectName(QStringLiteral("Mp3Tags"));
    LameCoder = new TLameCoder(this);
    LameCoder->setObjectName(QStringLiteral("LameCoder"));
    LameCoder->SetDefaultExt(QStringLiteral(".mp3"));
    // Both image lists are cut from one PNG strip each into 16 x 16 icons; MenuPicList supplies
    // the menu icons in ShowMenuImages.
    TrayList = new TImageList(this, 16, 16);
    TrayList->SetName(QStringLiteral("TrayList"));
    TrayList->AddStrip(GetPngImage(QStringLiteral("TrayList")));
    MenuPicList = new TImageList(this, 16, 16);
    MenuPicList->SetName(QStringLiteral("MenuPicList"));
    MenuPicList->AddStrip(GetPngImage(QStringLiteral("MenuPicList")));
    // Icon index 0 of TrayList is shown; the 500 ms interval is the cycle step the tray icon is
    // given.
    TrayIcon = MakeComponent<TCoolTrayIcon>("TrayIcon");
    TrayIcon->SetCycleInterval(500);
    TrayIcon->SetIcons(TrayList);
    TrayIcon->SetIconIndex(0);
    TrayIcon->SetIconVisible(true);
    Cddb = new TCddb(this);
    Cddb->setObjectName(QStringLiteral("Cddb"));
    CdEvents = new TCDEvents(this);
    CdEvents->setObjectName(QStringLiteral("CdEvents"));
}

void TFormVantrel::CreateMenus()
{
    // Items given no handler here get an empty TNotifyEvent; BindPlayerEvents assigns their clicks
    // later. Captions of "-" are the separators N1–N6.
    auto item = [this](TMenuItem* parent, const char* name, const char* caption, int tag, const TNotifyEvent& onClick = {}) {
        return CreateMenuItem(this, parent, QString::fromLatin1(name), QString::fromUtf8(caption), onClick, tag, -1);
    };
    MainMenu = MakeComponent<TMainMenu>("MainMenu");
    PopRipCd = item(MainMenu->Items(), "PopRipCd", "Cattura", 0);
    PopCatturaCD = item(PopRipCd, "PopCatturaCD", "Cattura intero CD", 10);
    item(PopRipCd, "N1", "-", 0);
    PopAnalizzaCD = item(PopRipCd, "PopAnalizzaCD", "Analizza CD", 7);
    PopScaricaInfo = item(PopRipCd, "PopScaricaInfo", "Scarica titoli tracce", 8);
    PopCatturaTracce = item(PopRipCd, "PopCatturaTracce", "Cattura tracce selezionate", 9);
    item(PopRipCd, "N2", "-", 0);
    // Closing from the main menu and from the tray menu goes through the same PopEsciClick.
    PopChiudi = item(PopRipCd, "PopChiudi", "Esci dal programma", 11, Handler(&TFormVantrel::PopEsciClick));
    PopPlayback = item(MainMenu->Items(), "PopPlayback", "Riproduci", 0);
    PopRiproduciTraccia = item(PopPlayback, "PopRiproduciTraccia", "Riproduci traccia selezionata", 1);
    PopPausaRiproduzione = item(PopPlayback, "PopPausaRiproduzione", "Pausa riproduzione", 2);
    PopPausaRiproduzione->setEnabled(false); // nothing plays yet
    PopArrestaRiproduzione = item(PopPlayback, "PopArrestaRiproduzione", "Arresta riproduzione", 3);
    item(PopPlayback, "N3", "-", 0);
    PopTracciaSuccessiva = item(PopPlayback, "PopTracciaSuccessiva", "Traccia successiva", 4);
    PopTracciaPrecedente = item(PopPlayback, "PopTracciaPrecedente", "Traccia precedente", 5);
    item(PopPlayback, "N4", "-", 0);
    PopEspelliCD = item(PopPlayback, "PopEspelliCD", "Espelli CD", 6);
    PopAiuto = item(MainMenu->Items(), "PopAiuto", "Aiuto", 0);
    PopGuidaInLinea = item(PopAiuto, "PopGuidaInLinea", "Guida in linea", 13);
    PopAutore = item(PopAiuto, "PopAutore", "Autore", 12, Handler(&TFormVantrel::PopAutoreClick));

    TrayMenu = MakeComponent<TPopupMenu>("TrayMenu");
    // Created without children; ShowPlayButtons skips this menu until it has play and pause items
    // at the same indices as PopPlayback.
    PopTrayPlayback = item(TrayMenu->Items(), "PopTrayPlayback", "Riproduci", 0);
    item(TrayMenu->Items(), "N5", "-", 0);
    PopRipristina = item(TrayMenu->Items(), "PopRipristina", "Ripristina", 0, Handler(&TFormVantrel::PopRipristinaClick));
    PopEsci = item(TrayMenu->Items(), "PopEsci", "Esci dal programma", 0, Handler(&TFormVantrel::PopEsciClick));
    // Requires TrayIcon to exist already, which CreateNonVisualComponents ensures.
    TrayIcon->SetPopupMenu(TrayMenu);

    MenuTracce = MakeComponent<TPopupMenu>("MenuTracce");
    PopSelezionaTutto = item(MenuTracce->Items(), "PopSelezionaTutto", "Seleziona tutto", 0);
    PopInvertiSelezione = item(MenuTracce->Items(), "PopInvertiSelezione", "Inverti selezione", 0);
    item(MenuTracce->Items(), "N6", "-", 0);
    PopStampaTracce = item(MenuTracce->Items(), "PopStampaTracce", "Stampa tracce", 0,
                           Handler(&TFormVantrel::PopStampaTracceClick));

    // These two popups start empty.
    PopupTagsNomeFile = MakeComponent<TPopupMenu>("PopupTagsNomeFile");
    PopupTagsNomeDirectory = MakeComponent<TPopupMenu>("PopupTagsNomeDirectory");
    // Only the main and tray menus get icons; MenuTracce and the two name popups are not walked.
    ShowMenuImages(MainMenu->Items());
    ShowMenuImages(TrayMenu->Items());
}

void TFormVantrel::BindEvents()
{
    OnShow = Handler(&TFormVantrel::FormShow);
    OnResize = Handler(&TFormVantrel::FormResize);
    // canClose is passed by reference so FormCloseQuery can refuse the close.
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    // The close action is not forwarded; FormClose receives only the sender.
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
    EditDrives->OnChange = Handler(&TFormVantrel::EditDrivesChange);
    BtnImpostazioni->OnClick = Handler(&TFormVantrel::BtnImpostazioniClick);
    BtnLog->OnClick = Handler(&TFormVantrel::BtnLogClick);
    TrayIcon->OnDblClick = Handler(&TFormVantrel::TrayIconDblClick);
    EditCombinazione->OnChange = Handler(&TFormVantrel::EditCombinazioneChange);
    BtnSalvaCombinazione->OnClick = Handler(&TFormVantrel::BtnSalvaCombinazioneClick);
    BtnCombinazioneDefault->OnClick = Handler(&TFormVantrel::BtnCombinazioneDefaultClick);
    EditFormato->OnChange = Handler(&TFormVantrel::EditFormatoChange);
    ChkVBR->OnClick = Handler(&TFormVantrel::ChkVBRClick);
    // Track, run, CDDB and player events are bound by their own methods, each after the controls
    // it touches exist.
    BindTrackEvents();
    BindRunEvents();
    BindCddbEvents();
    BindPlayerEvents();
}

void TFormVantrel::DisableUnbuiltCommands()
{
    // Help is enabled when its handler joins the window.
    for (TMenuItem* item : {PopGuidaInLinea})
        item->setEnabled(false);
}

// Walks the menu tree depth first. Each item starts with image index -1, MainMenuGetImageIndex may
// replace it, and the icon at that index in MenuPicList is set before the item's own children are
// visited.
void TFormVantrel::ShowMenuImages(TMenuItem* root)
{
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        int imageIndex = -1;
        MainMenuGetImageIndex(item, imageIndex);
        item->setIcon(MenuPicList->Icon(imageIndex));
        ShowMenuImages(item);
    }
}

void TFormVantrel::LayoutTagPanel()
{
    // With a width of 300: Titolo, Artista and Commento become 282 wide; Album becomes 300 - 18 -
    // 44 - 6 = 232; Traccia moves to 9 + 232 + 6 = 247 and ends at 291, the same right margin of
    // 9.
    const int width = PannelloTags->width();
    for (TEdit* edit : {TagTitolo, TagArtista, TagCommento})
        edit->resize(width - 2 * kTagMargin, kEditHeight);
    auto sideBySide = [&](TEdit* wide, TEdit* narrow, TLabel* narrowLabel) {
        wide->resize(width - 2 * kTagMargin - narrow->width() - kTagGap, kEditHeight);
        const int left = wide->x() + wide->width() + kTagGap;
        narrow->move(left, narrow->y());
        // The narrow edit's label moves with it, so it stays above its edit.
        narrowLabel->move(left, narrowLabel->y());
    };
    sideBySide(TagAlbum, TagTraccia, LabelTagTraccia);
    sideBySide(TagGenere, TagAnno, LabelTagAnno);
}
