/*
 * Builds and runs the print preview window. The constructor makes the report and its preview
 * widget, the toolbar from the Buttons table, the main menu and the export popup from the
 * ExportChoices table, then loads the button images. Execute loads and prepares a report file and
 * shows it modally; buttons and menu items share the same handlers, and each page move or search
 * refreshes the page caption. Exports go through AskExportFile, a fresh PrepareReport and
 * ConfirmReplacingPageFiles before ExportTo. Report variables under ContextName are answered from
 * PrintContext until the window closes and frees itself.
 */
#include "Support/gui/AnteprimaStampa.h"

#include "Support/core/Supportfolders.h"
#include "Support/core/Supportlanguage.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/ComponentTexts.h"
#include "Support/gui/ExceptMessage.h"
#include "Support/gui/MinModal.h"
#include "Support/gui/ReportPreview.h"
#include "Support/gui/Supportaspetto.h"
#include "Support/gui/Supportlanguage.h"
#include "Support/gui/Supporto.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/PrintDialogs.h"
#include "vcl/widgets/StdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStandardPaths>
#include <QVBoxLayout>

// Set by CreateFormAnteprimaStampa; as a QPointer it turns null once the window is deleted, on
// close or by Execute's deleteLater.
QPointer<TFormAnteprimaStampa> FormAnteprimaStampa;

namespace {

// Prefix of the report variables ReportGetValue answers and the name given to PrintContext; it
// holds no dot, so the first dot of a variable name ends it.
const QString ContextName = QStringLiteral("ContestoStampa");
// Bounds and step for the zoom buttons and menu items; the step is applied only while the current
// zoom is inside the bound.
constexpr int MaxZoom = 800;
constexpr int MinZoom = 20;
constexpr int ZoomStep = 20;
// Background and border colours of a toolbar button under the mouse or pressed.
constexpr TColor ButtonDownColor = 16564924;
constexpr TColor ButtonEdgeColor = 9507846;
// A report has no selection and the preview no current page the print dialog could know of.
constexpr QAbstractPrintDialog::PrintDialogOptions PrintChoices(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                                                                | QAbstractPrintDialog::PrintCollateCopies
                                                                | QAbstractPrintDialog::PrintShowPageSize);

// An export choice of the menu: its item, caption, dialog filter, default extension, and the
// format of the report-filter road (none: the image road).
struct ExportChoice {
    const char* Item;
    const char* Caption;
    const char* Filter;
    const char* DefaultExt;
    // Set: the report's own export of that format; empty: ImageFormatOf picks the format from
    // DefaultExt.
    std::optional<TReportExportFormat> Format;
};

// Both HTML choices offer the same files.
constexpr const char* HtmlFilter = "File HTML (*.htm)|*.HTM|File HTML (Opzioni avanzate) (*.html)|*.HTML";

// A filter's second entry ("Opzioni avanzate") exports as its first does: the exports have no
// options to ask for.
const ExportChoice ExportChoices[] = {
    {"PopupPdfStandard", "Esporta come PDF (Standard, *.PDF)", "File PDF (*.pdf)|*.PDF", ".pdf", TReportExportFormat::Pdf},
    {"PopupPdfImmagine", "Esporta come PDF (Immagine, *.PDF)", "File PDF (*.pdf)|*.PDF", ".pdf", std::nullopt},
    {"PopupBMP", "Esporta come BMP (*.BMP)", "File BMP (*.bmp)|*.BMP", ".bmp", std::nullopt},
    {"PopupJPG", "Esporta come JPEG (*.JPG)", "File JPG (*.jpg)|*.JPG", ".jpg", std::nullopt},
    {"PopupTXT", "Esporta come TXT (*.TXT)", "File TXT (*.txt)|*.TXT|File TXT (Opzioni avanzate) (*.txt)|*.TXT", ".txt",
     TReportExportFormat::Txt},
    {"PopupCSV", "Esporta come CSV (*.CSV)", "File CSV (*.csv)|*.CSV|File CSV (Opzioni avanzate) (*.csv)|*.CSV", ".csv",
     TReportExportFormat::Csv},
    {"PopupXLS", "Esporta come XLS (*.XLS)", "File XLS (*.xls)|*.XLS|File XLS (Opzioni avanzate) (*.xls)|*.XLS", ".xls",
     TReportExportFormat::Xls},
    {"PopupRTFTesto", "Esporta come RTF (Solo Testo) (*.RTF)", "File RTF (*.rtf)|*.RTF", ".rtf", TReportExportFormat::RtfText},
    {"PopupRTF", "Esporta come RTF (*.RTF)", "File RTF (*.rtf)|*.RTF", ".rtf", TReportExportFormat::Rtf},
    {"PopupHTMLTesto", "Esporta come HTML (Solo Testo) (*.HTM)", HtmlFilter, ".html", TReportExportFormat::HtmlText},
    {"EsportacomeHTMLSoloHTMLHTML1", "Esporta come HTML (*.HTML)", HtmlFilter, ".html", TReportExportFormat::Html},
    {"PopupEMF", "Esporta come EMF (*.EMF)", "File EMF (*.emf)|*.EMF", ".emf", std::nullopt},
    {"PopupWMF", "Esporta come WMF (*.WMF)", "File WMF (*.wmf)|*.WMF", ".wmf", std::nullopt},
};

// One toolbar button: the member it is stored in, its object name, the image FormCreate loads for
// it, its hint and its click handler.
struct ButtonSpec {
    TFlatSpeedButton* TFormAnteprimaStampa::*Field;
    const char* Name;
    const char* Image;
    const char* Hint;
    void (TFormAnteprimaStampa::*Handler)(TObject*);
};

// Toolbar order, left to right; CreateToolBar places the last entry, the close button, at the
// right end of the bar, so it must stay last.
const ButtonSpec Buttons[] = {
    {&TFormAnteprimaStampa::BtnStampa, "BtnStampa", "BtnStampa", "Stampa il documento correntemente visualizzato.",
     &TFormAnteprimaStampa::BtnStampaClick},
    {&TFormAnteprimaStampa::BtnImpostaStampa, "BtnImpostaStampa", "BtnImpostaStampa",
     "Visualizza il pannello di impostazione delle stampanti.", &TFormAnteprimaStampa::BtnImpostaStampaClick},
    {&TFormAnteprimaStampa::BtnEsporta, "BtnEsporta", "BtnEsportaStampa", "Esporta il documento in formato PDF.",
     &TFormAnteprimaStampa::BtnEsportaClick},
    {&TFormAnteprimaStampa::BtnZoomIn, "BtnZoomIn", "BtnZoomIn", "Ingandisce l'anteprima di stampa.",
     &TFormAnteprimaStampa::BtnZoomInClick},
    {&TFormAnteprimaStampa::BtnNormalZoom, "BtnNormalZoom", "BtnNormalZoom", "Riporta l'anteprima alle dimensioni standard.",
     &TFormAnteprimaStampa::BtnNormalZoomClick},
    {&TFormAnteprimaStampa::BtnZoomOut, "BtnZoomOut", "BtnZoomOut", "Riduce l'anteprima di stampa.",
     &TFormAnteprimaStampa::BtnZoomOutClick},
    {&TFormAnteprimaStampa::BtnPageLeft, "BtnPageLeft", "BtnPaginaPrecedente", "Passa alla pagina precedente.",
     &TFormAnteprimaStampa::BtnPageLeftClick},
    {&TFormAnteprimaStampa::BtnPageRight, "BtnPageRight", "BtnPaginaSuccessiva", "Passa alla pagina successiva.",
     &TFormAnteprimaStampa::BtnPageRightClick},
    {&TFormAnteprimaStampa::BtnRicerca, "BtnRicerca", "BtnCercaTesto", "Cerca il testo indicato a fianco nel documento.",
     &TFormAnteprimaStampa::BtnRicercaClick},
    {&TFormAnteprimaStampa::BtnChiudiPagina, "BtnChiudiPagina", "BtnChiudiPagina", "", &TFormAnteprimaStampa::BtnChiudiPaginaClick},
};

// Where the export dialog of this run was left.
QString& LastExportFolder()
{
    // Empty until the first accepted export dialog, then a folder with a trailing delimiter; a
    // function-local static, so it is shared by every preview window of the run.
    static QString folder;
    return folder;
}

// The first export of a run starts in the user's documents (or home) folder, later ones where
// the dialog was left, while that folder is there.
QString ExportStartFolder()
{
    const QString last = LastExportFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // The documents location may be empty or missing; the home folder is the fallback. The
    // trailing delimiter makes AskExportFile propose a folder, not a file.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return IncludeTrailingPathDelimiter(!documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

// Maps an image choice's extension, in any case, to its format: ".pdf" or ".PDF" gives ImagePdf;
// any extension not listed, ".emf" among them, gives Emf.
TReportExportFormat ImageFormatOf(const QString& defaultExt)
{
    const QString ext = defaultExt.toUpper();
    if (ext == u".PDF")
        return TReportExportFormat::ImagePdf;
    if (ext == u".BMP")
        return TReportExportFormat::Bmp;
    if (ext == u".JPG")
        return TReportExportFormat::Jpeg;
    if (ext == u".WMF")
        return TReportExportFormat::Wmf;
    return TReportExportFormat::Emf;
}

} // namespace

// The list starts empty, so every GetValue is empty until lines are added through List().
TContesto::TContesto(QString name) : m_list(std::make_unique<TStringList>()), m_name(std::move(name)) {}

TContesto::~TContesto() = default;

// Finds the Name=Value line through the list's Values lookup.
QString TContesto::GetValue(const QString& name) const
{
    return m_list->Values(name);
}

// Order matters: CreateToolBar makes the bar and EditPagina before LayToolBar and FormShow use
// them, and FormCreate comes last because it loads an image into each button member that
// CreateToolBar filled.
TFormAnteprimaStampa::TFormAnteprimaStampa()
    : TForm(nullptr), PrintContext(std::make_unique<TContesto>(ContextName)), m_layout(new QVBoxLayout(this)), m_menuBar(new QMenuBar(this))
{
    SetName(QStringLiteral("FormAnteprimaStampa"));
    SetCaption(QStringLiteral("Anteprima di stampa"));
    SetKeyPreview(true);
    resize(900, 700);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setMenuBar(m_menuBar);
    Anteprima = new TfrPreview(this, this);
    Anteprima->SetName(QStringLiteral("Anteprima"));
    Report = new TfrReport(this);
    Report->SetName(QStringLiteral("Report"));
    // The report draws its prepared pages into Anteprima, which the page, zoom, search and print
    // handlers drive.
    Report->Preview = Anteprima;
    // The report asks ReportGetValue for variable values; names outside the context leave value as
    // it was.
    Report->OnGetValue = [this](const QString& name, QVariant& value) { ReportGetValue(name, value); };
    CreateToolBar();
    SetupStampante = new TPrinterSetupDialog(this);
    SetupStampante->SetName(QStringLiteral("SetupStampante"));
    DialogoEsporta = new TSaveDialog(this);
    DialogoEsporta->SetName(QStringLiteral("DialogoEsporta"));
    CreateMenus();
    MinModal = new TMinModal(this);
    MinModal->SetName(QStringLiteral("MinModal"));
    LayToolBar();

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    FormCreate();
}

void TFormAnteprimaStampa::CreateToolBar()
{
    BarraPulsantiStampa = new TSpeedBar(this, this);
    BarraPulsantiStampa->SetName(QStringLiteral("BarraPulsantiStampa"));
    // The bar may dock only at top or bottom; after each alignment LayToolBar moves it above or
    // below the preview.
    BarraPulsantiStampa->OnApplyAlign = [this](TObject* sender, TAlign align, bool& apply) {
        BarraPulsantiStampaApplyAlign(sender, align, apply);
    };
    BarraPulsantiStampa->OnAligned = [this](TObject*) { LayToolBar(); };
    // Makes the button of one ButtonSpec, styles it, wires its handler and stores it into the
    // member named by the spec, so FormCreate can later reach it through the same table.
    const auto makeButton = [this](const ButtonSpec& spec, QWidget* parent) {
        auto* button = new TFlatSpeedButton(this, parent);
        button->SetName(QString::fromLatin1(spec.Name));
        button->SetHint(QString::fromUtf8(spec.Hint));
        button->setAutoRaise(true);
        button->setStyleSheet(QStringLiteral("QToolButton{background:white;border:1px solid transparent}"
                                             "QToolButton:hover,QToolButton:pressed{background:%1;border-color:%2}")
                                  .arg(ToQColor(ButtonDownColor).name(), ToQColor(ButtonEdgeColor).name()));
        // Calls the spec's member function on this window, with the clicked button as sender.
        button->OnClick = [this, handler = spec.Handler](TObject* sender) { (this->*handler)(sender); };
        this->*spec.Field = button;
        return button;
    };
    for (const ButtonSpec& spec : Buttons) {
        // The close button is made after the loop, inside PannelloAllineaDestra.
        if (spec.Field == &TFormAnteprimaStampa::BtnChiudiPagina)
            continue;
        BarraPulsantiStampa->AddControl(makeButton(spec, BarraPulsantiStampa));
        // The page caption goes between the previous and next page buttons, the search text
        // between next page and search: BtnPageLeft, EditPagina, BtnPageRight, EditRicerca,
        // BtnRicerca.
        if (spec.Field == &TFormAnteprimaStampa::BtnPageLeft) {
            EditPagina = new TFlatPanel(this, BarraPulsantiStampa);
            EditPagina->SetName(QStringLiteral("EditPagina"));
            EditPagina->SetHint(QStringLiteral("Pagina corrente."));
            EditPagina->setMinimumWidth(70);
            BarraPulsantiStampa->AddControl(EditPagina);
        }
        if (spec.Field == &TFormAnteprimaStampa::BtnPageRight) {
            EditRicerca = new TEdit(this, BarraPulsantiStampa);
            EditRicerca->SetName(QStringLiteral("EditRicerca"));
            EditRicerca->SetHint(QStringLiteral("Testo ricerca."));
            EditRicerca->setMinimumWidth(160);
            // Enter in the search text searches, as the button does.
            connect(EditRicerca, &QLineEdit::returnPressed, this, [this] { Guarded([this] { BtnRicercaClick(EditRicerca); }); });
            BarraPulsantiStampa->AddControl(EditRicerca);
        }
    }
    PannelloAllineaDestra = new TPanel(this, BarraPulsantiStampa);
    PannelloAllineaDestra->SetName(QStringLiteral("PannelloAllineaDestra"));
    PannelloAllineaDestra->setFrameShape(QFrame::NoFrame);
    // The rest of the bar, its close button at the right end: a double click on its free part
    // dumps the window's texts.
    PannelloAllineaDestra->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* right = new QHBoxLayout(PannelloAllineaDestra);
    right->setContentsMargins(0, 0, 0, 0);
    right->addStretch();
    // The last entry of Buttons is BtnChiudiPagina; the stretch before it pushes it to the right
    // edge.
    right->addWidget(makeButton(Buttons[std::size(Buttons) - 1], PannelloAllineaDestra));
    // The filter sends the panel's double clicks to eventFilter.
    PannelloAllineaDestra->installEventFilter(this);
    BarraPulsantiStampa->AddControl(PannelloAllineaDestra);
}

void TFormAnteprimaStampa::CreateMenus()
{
    // Adds an item under parent; the items given no handler, the menu head and the "-" separators,
    // get no OnClick.
    const auto item = [this](TMenuItem* parent, const QString& name, const QString& caption, void (TFormAnteprimaStampa::*handler)(TObject*)) {
        auto* menuItem = new TMenuItem(this);
        menuItem->SetName(name);
        menuItem->SetCaption(caption);
        if (handler)
            menuItem->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
        parent->Add(menuItem);
        return menuItem;
    };
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    TMenuItem* menu = item(MainMenu1->Items(), QStringLiteral("Anteprima1"), QStringLiteral("&Anteprima"), nullptr);
    item(menu, QStringLiteral("Paginasuccessiva1"), QStringLiteral("Pagina successiva"), &TFormAnteprimaStampa::BtnPageRightClick);
    item(menu, QStringLiteral("Paginaprecedente1"), QStringLiteral("Pagina precedente"), &TFormAnteprimaStampa::BtnPageLeftClick);
    item(menu, QStringLiteral("N1"), QStringLiteral("-"), nullptr);
    item(menu, QStringLiteral("Zoomavanti1"), QStringLiteral("Zoom avanti"), &TFormAnteprimaStampa::BtnZoomInClick);
    item(menu, QStringLiteral("Zoomindietro1"), QStringLiteral("Zoom indietro"), &TFormAnteprimaStampa::BtnZoomOutClick);
    item(menu, QStringLiteral("Larghezzamargini1"), QStringLiteral("Larghezza margini"), &TFormAnteprimaStampa::BtnNormalZoomClick);
    item(menu, QStringLiteral("N2"), QStringLiteral("-"), nullptr);
    item(menu, QStringLiteral("Stampa1"), QStringLiteral("Stampa"), &TFormAnteprimaStampa::BtnStampaClick);
    item(menu, QStringLiteral("Impostastampante1"), QStringLiteral("Imposta stampante"), &TFormAnteprimaStampa::BtnImpostaStampaClick);
    item(menu, QStringLiteral("N3"), QStringLiteral("-"), nullptr);
    item(menu, QStringLiteral("Esci1"), QStringLiteral("Esci"), &TFormAnteprimaStampa::BtnChiudiPaginaClick);
    // The menu is shown in the QMenuBar the layout holds as its menu bar, above the toolbar.
    MainMenu1->ShowIn(m_menuBar);

    PopupEsportaStampa = new TPopupMenu(this);
    PopupEsportaStampa->SetName(QStringLiteral("PopupEsportaStampa"));
    for (const ExportChoice& choice : ExportChoices) {
        TMenuItem* menuItem = item(PopupEsportaStampa->Items(), QString::fromLatin1(choice.Item), QString::fromLatin1(choice.Caption), nullptr);
        // choice refers into the static ExportChoices array, so the reference stays valid at every
        // click; choices with a Format take the report's filter export, the others the image road.
        menuItem->OnClick = [this, &choice](TObject*) {
            const QString filter = QString::fromLatin1(choice.Filter);
            const QString ext = QString::fromLatin1(choice.DefaultExt);
            if (choice.Format)
                ExportWithFilter(*choice.Format, filter, ext);
            else
                ExportAsImage(filter, ext);
        };
    }
}

// Rebuilds the layout on each alignment change: the preview takes all the stretch and the bar goes
// above it, or below it only for alBottom.
void TFormAnteprimaStampa::LayToolBar()
{
    m_layout->removeWidget(BarraPulsantiStampa);
    m_layout->removeWidget(Anteprima);
    // Any alignment but alBottom, alNone included, counts as the top.
    const bool atTop = BarraPulsantiStampa->Align() != alBottom;
    if (atTop)
        m_layout->addWidget(BarraPulsantiStampa);
    m_layout->addWidget(Anteprima, 1);
    if (!atTop)
        m_layout->addWidget(BarraPulsantiStampa);
}

// Loads each button's image, the close button included, through the members CreateToolBar filled.
void TFormAnteprimaStampa::FormCreate()
{
    for (const ButtonSpec& spec : Buttons)
        LoadButtonImage(this->*spec.Field, QString::fromLatin1(spec.Image), 2);
}

// Runs each time the window shows: the caption is refreshed and the stored language applied to the
// window's texts; an empty Language leaves them as built.
void TFormAnteprimaStampa::FormShow(TObject*)
{
    AggiornaNumeroPagina();
    if (!Language.isEmpty())
        ApplyLanguage(this, Language);
}

// A report that fails never reaches ShowModal, so FormClose and its caFree never run; deleteLater
// frees the window instead, and FormAnteprimaStampa then turns null.
void TFormAnteprimaStampa::Execute(const QString& reportFile)
{
    if (!ShowReport(reportFile))
        deleteLater();
}

// Any exception from loading, preparing or showing, whatever its type, becomes the preview error
// box and false. ShowModal is outside the try, so errors while the window is open are not caught
// here.
bool TFormAnteprimaStampa::ShowReport(const QString& reportFile)
{
    try {
        Report->LoadFromFile(reportFile);
        Report->PrepareReport();
        Report->ShowPreparedReport();
        setWindowState(windowState() | Qt::WindowMaximized);
        Anteprima->PageWidth();
        AggiornaNumeroPagina();
    } catch (...) {
        ReportPreviewError(std::current_exception());
        return false;
    }
    ShowModal();
    return true;
}

// Shows "page/pages" in the panel between the page buttons, e.g. "3/12" when GetPage gives 3 and
// GetAllPages 12.
void TFormAnteprimaStampa::AggiornaNumeroPagina()
{
    EditPagina->SetCaption(QStringLiteral("%1/%2").arg(Anteprima->GetPage()).arg(Anteprima->GetAllPages()));
}

// Answers only names of the form "ContestoStampa.<Name>": "ContestoStampa.Titolo" looks up
// "Titolo" in PrintContext. Any other name, or a call after FormClose dropped the context, leaves
// value untouched; a Name with no line gives an empty value.
void TFormAnteprimaStampa::ReportGetValue(const QString& name, QVariant& value) const
{
    if (!name.startsWith(ContextName + u'.') || !PrintContext)
        return;
    value = PrintContext->GetValue(name.mid(name.indexOf(u'.') + 1));
}

// The caption is read back from the preview after the move, so it matches whatever page the
// preview ends on.
void TFormAnteprimaStampa::BtnPageRightClick(TObject*)
{
    Anteprima->Next();
    AggiornaNumeroPagina();
}

void TFormAnteprimaStampa::BtnPageLeftClick(TObject*)
{
    Anteprima->Prev();
    AggiornaNumeroPagina();
}

// From 780 one click gives 800; at 800 or above clicks do nothing.
void TFormAnteprimaStampa::BtnZoomInClick(TObject*)
{
    if (Anteprima->GetZoom() < MaxZoom)
        Anteprima->SetZoom(Anteprima->GetZoom() + ZoomStep);
}

// From 40 one click gives 20; at 20 or below clicks do nothing.
void TFormAnteprimaStampa::BtnZoomOutClick(TObject*)
{
    if (Anteprima->GetZoom() > MinZoom)
        Anteprima->SetZoom(Anteprima->GetZoom() - ZoomStep);
}

// Sets the zoom by fitting the page to the preview's width rather than to a fixed percentage.
void TFormAnteprimaStampa::BtnNormalZoomClick(TObject*)
{
    Anteprima->PageWidth();
}

// Reached from the button and from Enter in EditRicerca; the caption is refreshed because the
// search may change the current page.
void TFormAnteprimaStampa::BtnRicercaClick(TObject*)
{
    Anteprima->FindString(EditRicerca->text());
    AggiornaNumeroPagina();
}

// The print dialog gets the page count for its range and the PrintChoices options; the preview
// prints only when the dialog is accepted. Any exception, from the dialog or the printing, is
// shown with its message under a fixed first line.
void TFormAnteprimaStampa::BtnStampaClick(TObject*)
{
    try {
        if (PrintDialogs().Print(this, Printer(), Anteprima->GetAllPages(), PrintChoices))
            Anteprima->Print(Printer());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        ReportError(QStringLiteral("Impossibile stampare il report\n") + ExceptionMessage(error), error, ExceptionMessageLevel);
    }
}

void TFormAnteprimaStampa::BtnImpostaStampaClick(TObject*)
{
    SetupStampante->Execute();
}

// close() leads to FormClose, which has the window freed.
void TFormAnteprimaStampa::BtnChiudiPaginaClick(TObject*)
{
    close();
}

// The context is dropped before the window goes, so later report variable requests find none;
// caFree has the window freed after closing.
void TFormAnteprimaStampa::FormClose(TObject*, TCloseAction& Action)
{
    PrintContext.reset();
    Action = caFree;
}

// Refuses docking at the left or right; every other alignment is applied.
void TFormAnteprimaStampa::BarraPulsantiStampaApplyAlign(TObject*, TAlign Align, bool& Apply)
{
    Apply = Align != alLeft && Align != alRight;
}

// Opens the export menu just under the button's lower left corner.
void TFormAnteprimaStampa::BtnEsportaClick(TObject*)
{
    PopupEsportaStampa->Popup(BtnEsporta->mapToGlobal(QPoint(0, BtnEsporta->height())));
}

// Prepares DialogoEsporta for one export and runs it. The extension is stored without its dot
// (".pdf" gives "pdf"). A name left from an export with another extension is dropped and an empty
// name becomes the start folder, so a CSV export after a PDF one starts in the last folder with no
// file name. On cancel the name from before the folder was put in is restored; on accept the
// chosen file's folder is remembered.
bool TFormAnteprimaStampa::AskExportFile(const QString& filter, const QString& defaultExt)
{
    DialogoEsporta->Filter = filter;
    const QString extension = defaultExt.mid(1);
    if (DialogoEsporta->DefaultExt != extension)
        DialogoEsporta->FileName.clear();
    DialogoEsporta->DefaultExt = extension;
    const QString proposed = DialogoEsporta->FileName;
    if (proposed.isEmpty())
        DialogoEsporta->FileName = ExportStartFolder();
    if (!DialogoEsporta->Execute()) {
        DialogoEsporta->FileName = proposed;
        return false;
    }
    LastExportFolder() = IncludeTrailingPathDelimiter(QFileInfo(DialogoEsporta->FileName).absolutePath());
    return true;
}

bool TFormAnteprimaStampa::ConfirmReplacingPageFiles(TReportExportFormat format) const
{
    // The dialog asked about the chosen name; a report of pages goes to files of other names.
    const QString chosen = DialogoEsporta->FileName;
    // Collects the names, without folders, of the files the prepared report's export would write,
    // other than the chosen one, that already exist; they are asked about together, joined by
    // commas, in one yes/no box.
    QStringList existing;
    for (const QString& file : ReportExportFiles(Report->Prepared(), format, chosen))
        if (file != chosen && QFileInfo::exists(file))
            existing << QFileInfo(file).fileName();
    if (existing.isEmpty())
        return true;
    const QString question = TranslateFormat(QStringLiteral("Messages.SostituireFilePagine"),
                                             QStringLiteral("I file seguenti esistono già e saranno sostituiti: {0}. Continuare?"),
                                             {existing.join(QStringLiteral(", "))});
    return AskYesNo(question, Translate(QStringLiteral("TTL_CONFERMA"), QStringLiteral("Conferma")))
        == MessageBoxResult::Yes;
}

// The report is prepared again after the file dialog and before the file check, since
// ReportExportFiles reads the prepared pages; a cancel at either step writes nothing.
void TFormAnteprimaStampa::ExportWithFilter(TReportExportFormat format, const QString& filter, const QString& defaultExt)
{
    if (!AskExportFile(filter, defaultExt))
        return;
    Report->PrepareReport();
    if (!ConfirmReplacingPageFiles(format))
        return;
    Report->ExportTo(format, DialogoEsporta->FileName);
}

// The image choices go through the same road, their format taken from the extension.
void TFormAnteprimaStampa::ExportAsImage(const QString& filter, const QString& defaultExt)
{
    ExportWithFilter(ImageFormatOf(defaultExt), filter, defaultExt);
}

// F1 opens the help; setting Key to 0 tells eventFilter to consume the release.
void TFormAnteprimaStampa::FormKeyUp(TObject*, int& Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F1) {
        ShowHelp(*this);
        Key = 0;
    }
}

// Writes every text of the window as key=value lines to ante.txt in the user data Temp folder;
// SaveComponentTexts creates the folder when it is missing.
void TFormAnteprimaStampa::PannelloAllineaDestraDblClick(TObject*)
{
    SaveComponentTexts(this, GetUserAppDataSubDir(QStringLiteral("Temp")) + QStringLiteral("ante.txt"));
}

bool TFormAnteprimaStampa::eventFilter(QObject* watched, QEvent* event)
{
    // Double clicks on the right panel are handled here and consumed.
    if (watched == PannelloAllineaDestra && event->type() == QEvent::MouseButtonDblClick) {
        Guarded([&] { PannelloAllineaDestraDblClick(PannelloAllineaDestra); });
        return true;
    }
    // With key preview the window sees every key of the application: a release counts once,
    // where it is delivered first, and only in this window.
    if (event->type() == QEvent::KeyRelease && IsFirstReceiverHere(watched)) {
        auto* release = static_cast<QKeyEvent*>(event);
        int key = release->key();
        // Auto-repeated releases skip FormKeyUp but still pass on; a key the handler zeroed is
        // consumed.
        if (!release->isAutoRepeat())
            Guarded([&] { FormKeyUp(this, key, release->modifiers()); });
        if (key == 0)
            return true;
    }
    return TForm::eventFilter(watched, event);
}

// With a focused widget only that widget counts, and only if it lies in this window; with none,
// only the window itself. A release in another window's focused edit is therefore ignored here.
bool TFormAnteprimaStampa::IsFirstReceiverHere(const QObject* receiver) const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? receiver == focus && focus->window() == this : receiver == this;
}

// The language is only stored; FormShow applies it. If construction throws, the error is shown,
// false returned, and FormAnteprimaStampa is left as it was.
bool CreateFormAnteprimaStampa(const QString& language)
{
    try {
        FormAnteprimaStampa = new TFormAnteprimaStampa;
        FormAnteprimaStampa->Language = language;
        return true;
    } catch (...) {
        ReportError(QStringLiteral("Errore nella creazione della finestra."), std::current_exception(), ExceptionMessageLevel);
        return false;
    }
}

// Used by ShowReport and by callers outside the window: a fixed first line, then the exception's
// message.
void ReportPreviewError(const std::exception_ptr& error)
{
    ReportError(QStringLiteral("Errore nella generazione dell'anteprima.\n") + ExceptionMessage(error), error,
                ExceptionMessageLevel);
}
