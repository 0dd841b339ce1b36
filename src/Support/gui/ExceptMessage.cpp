/*
 * Turns a caught exception into an error report and, by the report's level, shows an error box,
 * nothing, or a modal window holding the full report. ErrorReportOf collects what the catch site
 * and the exception tell. ShowExceptionReport creates the global FormExceptMessage, whose Execute
 * deletes the previous report files, writes the text file and the log entry, captures the desktop
 * and then shows itself. From the window, Salva and Invia both pack the text and, unless the box
 * is checked, the picture into one archive; Salva copies it where the user chooses and Invia hands
 * it to the installed sender. The window is deleted right after its modal loop returns.
 */
#include "Support/gui/ExceptMessage.h"

#include "Support/core/Log.h"
#include "Support/core/LogicalAddress.h"
#include "Support/core/OSVersionInfo.h"
#include "Support/core/ProgramInfo.h"
#include "Support/core/Sharedmodule.h"
#include "Support/core/Supportfiles.h"
#include "Support/core/Supportfolders.h"
#include "Support/core/Supportmsg.h"
#include "Support/gui/HintBox.h"
#include "Support/gui/MinModal.h"
#include "Support/gui/Supportgraphics.h"
#include "vcl/core/ApplicationTitle.h"
#include "vcl/core/Clock.h"
#include "vcl/core/DateTimeText.h"
#include "vcl/core/Exception.h"
#include "vcl/core/FileReplacement.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/Paths.h"
#include "vcl/core/StringList.h"
#include "vcl/core/TextCodec.h"
#include "vcl/widgets/Buttons.h"
#include "vcl/widgets/Dialogs.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/ScreenCapture.h"
#include "vcl/widgets/StdCtrls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

// Guarded pointer: it reads null once the window is deleted, whoever deletes it.
QPointer<TFormExceptMessage> FormExceptMessage;

namespace {

// The system's name is read once, when the program starts.
[[maybe_unused]] const bool osVersionRead = [] {
    // Runs during the static initialisation of this file, before any report can need the system
    // description.
    InitOSVersionInfo();
    return true;
}();

const QString ReportTextName = QStringLiteral("ExcpText.txt");
const QString BitmapName = QStringLiteral("ExcpScreen.bmp");
const QString PngName = QStringLiteral("ExcpScreen.png");
const QString ArchiveName = QStringLiteral("Excp.exc");
const QString WindowCaption = QStringLiteral("Errore nell'applicazione");
// ExtendedExceptionMessage cuts its text to this many characters.
constexpr int MaxExtendedMessage = 2047;

const QStringList HelpLines = {
    QStringLiteral("Si è verificato un errore inatteso nell'applicazione. L'errore rappresenta una anomalia del "
                   "programma che può derivare da incongruenze ed omissioni nel codice, manomissioni volontarie o "
                   "involantarie dei file di supporto o da confilitti non previsti con il sistema ospitante."),
    QString(),
    QStringLiteral("<b>Assistenza:</b> Ai fini di garantire una più rapida comprensione ed analisi del problema "
                   "verificatosi è possibile salvare le informazioni dell'errore in un file di testo tramite il "
                   "pulsante <b>Salva</b> e inviarlo via mail all'assistenza Grelvant.  Se la connessione internet "
                   "è attiva, è possibile inviare direttamente il messaggio di errore premendo il pulsante "
                   "<b>Invia</b>."),
};

// Zero-padded upper-case hexadecimal of 16 digits, e.g. 0x1a2b gives "0000000000001A2B".
QString Hex16(quintptr value)
{
    return QStringLiteral("%1").arg(value, 16, 16, QChar(u'0')).toUpper();
}

QString FileNameOnly(const char* path)
{
    return ExtractFileName(QString::fromUtf8(path));
}

QString ReportFile(const QString& name)
{
    // Every report file lives in the report folder, so the folder's permissions are reapplied each
    // time a name is resolved.
    return PathJoin(ExceptionReportFolder(), name);
}

// The report's files may show anything that was on the screen: only their owner reads them.
void MakeOwnerOnly(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Copies the archive over target through a replacement: an earlier archive there survives a
// copy the disk cannot take whole.
QString CopyFile(const QString& source, const QString& target)
{
    // Returns an empty string on success, otherwise the reason the source could not be read or the
    // target replaced.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return input.errorString();
    QString error;
    ReplaceFileContent(target, input.readAll(), &error);
    return error;
}

template <class Control>
Control* Make(TComponent* owner, const char* name, QWidget* parent = nullptr)
{
    // The window owns each control, so they go with it; the name set here is the one its
    // components are known by.
    auto* control = new Control(owner, parent);
    control->SetName(QString::fromLatin1(name));
    return control;
}

template <class Component>
Component* MakeComponent(TComponent* owner, const char* name)
{
    auto* component = new Component(owner);
    component->SetName(QString::fromLatin1(name));
    return component;
}

void MakeBold(QWidget& control)
{
    QFont font = control.font();
    font.setBold(true);
    control.setFont(font);
}

} // namespace

TErrorReport ErrorReportOf(const QString& userMessage, const std::exception_ptr& error, qint8 level,
                           const std::source_location& where)
{
    // The catch-site fields are filled even without an exception, so a report with only a user
    // message still says where it came from.
    TErrorReport report;
    report.UserMessage = userMessage;
    report.CatchFunction = QString::fromUtf8(where.function_name());
    report.CatchLine = static_cast<int>(where.line());
    report.CatchFile = FileNameOnly(where.file_name());
    report.ExceptionObject = error;
    report.Level = level;
    if (!error)
        return report;
    report.ExceptionMessage = ExceptionMessage(error);
    report.ThrowExceptionName = ExceptionClassName(error);
    try {
        // Rethrowing is the way to test the stored exception's type; the catch clauses below take
        // it again, so nothing leaves this function.
        std::rethrow_exception(error);
    } catch (const Exception& own) {
        report.ExceptionAddress = own.Address();
        report.ThrowFile = own.SourceFile();
        report.ThrowLine = QString::number(own.SourceLine());
    } catch (...) {
        // Other exceptions do not say where they were raised.
    }
    return report;
}

void ReportError(const QString& userMessage, const std::exception_ptr& error, qint8 level,
                 const std::source_location& where)
{
    ShowExceptionReport(ErrorReportOf(userMessage, error, level, where), ExceptionReportSender);
}

void ShowExceptionReport(const TErrorReport& report, TExceptionReportSender* sender)
{
    // With the constants 0 and 1: level 1 shows just the error box, level 2 and above return
    // silently at the next test, and level 0 or any negative level goes on to the full report.
    if (ExceptionFullReportLevel < report.Level && report.Level <= ExceptionMessageLevel) {
        ShowPlainErrorMessage(report.UserMessage);
        return;
    }
    if (report.Level > ExceptionFullReportLevel)
        return;
    // Built before the window exists, so the message does not depend on the window's creation.
    const QString extended = ExtendedExceptionMessage(report);
    // A failed creation has already been shown by the exception display, so no box follows then.
    if (!CreateFormExceptMessage())
        return;
    FormExceptMessage->SetSender(sender);
    try {
        // The window is deleted on an exception here too, then the exception goes on to the
        // caller, so a failed write or capture leaves no half-built window behind.
        FormExceptMessage->Execute(report, extended);
    } catch (...) {
        delete FormExceptMessage;
        throw;
    }
    // Freed before the box: the window system may still call the closed window active, and a
    // box on it would go down with it.
    delete FormExceptMessage;
    // The box's caption names the catching file and line, e.g. "Errore nell'applicazione -
    // (Main.cpp,120)".
    if (!report.UserMessage.isEmpty())
        ShowMessageBox(report.UserMessage,
                       QStringLiteral("%1 - (%2,%3)").arg(WindowCaption, report.CatchFile).arg(report.CatchLine),
                       MessageBoxFlags::Ok | MessageBoxFlags::IconError);
}

void ShowPlainErrorMessage(const QString& userMessage)
{
    if (!userMessage.isEmpty())
        ShowErrorMessage(userMessage);
}

QString ExtendedExceptionMessage(const TErrorReport& report)
{
    // Without an exception there is no class, address or message to describe.
    if (!report.ExceptionObject)
        return QStringLiteral("No message");
    QString module = ExtractFileName(QCoreApplication::applicationFilePath());
    auto address = reinterpret_cast<quintptr>(report.ExceptionAddress);
    const void* base = nullptr;
    // When the address falls in a loaded module, that module's file name replaces the program's
    // and the address becomes an offset from the module's base; e.g. base 0x400000 and address
    // 0x401234 give 0000000000001234. Otherwise the program file and the raw address are shown.
    if (QString moduleFile; GetModuleOfAddress(report.ExceptionAddress, moduleFile, base)) {
        module = ExtractFileName(moduleFile);
        address -= reinterpret_cast<quintptr>(base);
    }
    const QString message = ExceptionMessage(report.ExceptionObject);
    // A full stop is added only when the message lacks one, so "Disk full." is not followed by a
    // second dot.
    const QString stop = message.endsWith(u'.') ? QString() : QStringLiteral(".");
    return QStringLiteral("Exception %1 in module %2 at %3.\n%4%5")
        .arg(ExceptionClassName(report.ExceptionObject), module, Hex16(address), message, stop)
        .left(MaxExtendedMessage);
}

QString ExceptionReportFolder()
{
    const QString folder = GetUserAppDataSubDir(QStringLiteral("Debug"));
    // Execute permission is kept on the folder, since a directory without it cannot be entered to
    // reach its files.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

bool CreateFormExceptMessage()
{
    // Cleared first, so a construction that throws leaves the pointer null and the result false
    // rather than pointing at an earlier window.
    FormExceptMessage = nullptr;
    Guarded([] { FormExceptMessage = new TFormExceptMessage; });
    return FormExceptMessage != nullptr;
}

TFormExceptMessage::TFormExceptMessage() : TForm(nullptr)
{
    SetName(QStringLiteral("FormExceptMessage"));
    SetCaption(WindowCaption);
    // The controls must exist before LayControls places them and before the handlers below are
    // attached to them.
    CreateControls();
    LayControls();
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    BtnChiudi->OnClick = [this](TObject* sender) { BtnChiudiClick(sender); };
    BtnSalva->OnClick = [this](TObject* sender) { BtnSalvaClick(sender); };
    BtnInvia->OnClick = [this](TObject* sender) { BtnInviaClick(sender); };
    PnlImmagine->OnResize = [this](TObject* sender) { PnlImmagineResize(sender); };
    EditS_FileImmagine->OnDblClick = [this](TObject* sender) { EditS_FileImmagineDblClick(sender); };
    BtnMostraImmagine->OnClick = [this](TObject* sender) { BtnMostraImmagineClick(sender); };
    // Starts without a sender, so Invia is disabled until ShowExceptionReport installs one.
    SetSender(nullptr);
}

void TFormExceptMessage::CreateControls()
{
    PnlInfo = Make<TPanel>(this, "PnlInfo");
    PnlInfo->setFrameStyle(QFrame::NoFrame);
    BrdInfo = Make<TPanel>(this, "BrdInfo", PnlInfo);
    BrdInfo->setFrameStyle(QFrame::NoFrame);
    Aiuto = Make<THintBox>(this, "Aiuto", BrdInfo);
    Aiuto->Lines().AddStrings(HelpLines);
    TitoloErrore = Make<TPanel>(this, "TitoloErrore");
    TitoloErrore->SetCaption(QStringLiteral(" Info errore"));
    TitoloErrore->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MakeBold(*TitoloErrore);
    MemoErrore = Make<TMemo>(this, "MemoErrore");
    MemoErrore->setReadOnly(true);
    MemoErrore->SetWordWrap(false);
    PnlImmagine = Make<TPanel>(this, "PnlImmagine");
    ChkAllegaImmagine = Make<TCheckBox>(this, "ChkAllegaImmagine", PnlImmagine);
    ChkAllegaImmagine->SetCaption(QStringLiteral("Non allegare immagine"));
    // The picture may show anything that was on the screen: it goes out only when asked for.
    ChkAllegaImmagine->setChecked(true);
    EditS_FileImmagine = Make<TEdit>(this, "EditS_FileImmagine", PnlImmagine);
    EditS_FileImmagine->setReadOnly(true);
    EditS_FileImmagine->setBackgroundRole(QPalette::Button);
    BtnMostraImmagine = Make<TSpeedButton>(this, "BtnMostraImmagine", PnlImmagine);
    BtnMostraImmagine->SetCaption(QStringLiteral("..."));
    PnlBottoni = Make<TPanel>(this, "PnlBottoni");
    PnlBottoni->setFrameStyle(QFrame::NoFrame);
    BtnChiudi = Make<TButton>(this, "BtnChiudi", PnlBottoni);
    BtnChiudi->SetCaption(QStringLiteral("Chiudi"));
    BtnInvia = Make<TButton>(this, "BtnInvia", PnlBottoni);
    BtnInvia->SetCaption(QStringLiteral("Invia"));
    BtnSalva = Make<TButton>(this, "BtnSalva", PnlBottoni);
    BtnSalva->SetCaption(QStringLiteral("Salva"));
    for (TButton* button : {BtnChiudi, BtnInvia, BtnSalva})
        MakeBold(*button);
    ScreenCapture = MakeComponent<TASGScreenCapture>(this, "ScreenCapture");
    SalvaFile = MakeComponent<TSaveDialog>(this, "SalvaFile");
    MinModal = MakeComponent<TMinModal>(this, "MinModal");
}

void TFormExceptMessage::LayControls()
{
    auto* border = new QVBoxLayout(PnlInfo);
    border->setContentsMargins(3, 3, 3, 3);
    border->addWidget(BrdInfo);
    auto* frame = new QVBoxLayout(BrdInfo);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(Aiuto);
    PnlInfo->setFixedHeight(160);

    // The title strip is one text line high plus 8 pixels, so it follows the bold font's size.
    TitoloErrore->setFixedHeight(TitoloErrore->fontMetrics().height() + 8);

    // The check box above the path and its button; PnlImmagineResize sizes the path.
    const int rowHeight = EditS_FileImmagine->sizeHint().height();
    ChkAllegaImmagine->move(5, 5);
    ChkAllegaImmagine->adjustSize();
    // The path row sits 8 pixels under the check box; its width of 200 is only a start, since
    // PnlImmagineResize gives it the panel's width.
    EditS_FileImmagine->setGeometry(5, ChkAllegaImmagine->height() + 8, 200, rowHeight);
    BtnMostraImmagine->resize(rowHeight, rowHeight);
    // The panel is just tall enough for the check box and the path row plus a 6-pixel margin.
    PnlImmagine->setFixedHeight(EditS_FileImmagine->geometry().bottom() + 6);

    auto* buttons = new QHBoxLayout(PnlBottoni);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addStretch();
    for (TButton* button : {BtnChiudi, BtnInvia, BtnSalva})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PnlInfo);
    layout->addWidget(TitoloErrore);
    // Stretch factor 1 makes the memo the only part that grows or shrinks with the window; the
    // other panels keep fixed heights.
    layout->addWidget(MemoErrore, 1);
    layout->addWidget(PnlImmagine);
    layout->addWidget(PnlBottoni);
    resize(620, 560);
}

void TFormExceptMessage::SetSender(TExceptionReportSender* sender)
{
    m_sender = sender;
    // Invia is enabled exactly when there is a sender to hand the report to.
    BtnInvia->setEnabled(sender != nullptr);
}

void TFormExceptMessage::Execute(const TErrorReport& report, const QString& extendedMessage)
{
    // Old files go first, so a capture that fails cannot leave an earlier picture beside the new
    // report; the text is written before the screen is captured, and the window is shown only
    // after both.
    DeleteOldFiles();
    WriteReport(report, extendedMessage);
    CaptureScreen();
    ShowModal();
}

std::unique_ptr<TStringList> TFormExceptMessage::BuildReport(const TErrorReport& report,
                                                             const QString& extendedMessage) const
{
    // One reading of the clock stamps the report, so its date and time match.
    const QDateTime now = Clock().Now();
    auto lines = std::make_unique<TStringList>();
    lines->AddStrings(QStringList{
        QStringLiteral("Errore livello %1 in %2(%3)")
            .arg(QString::number(report.Level), ApplicationTitle(), ProgramInfo().ProgramName),
        QStringLiteral("%1 - %2: '%3'.").arg(DateToStr(now.date()), TimeToStr(now.time()), report.ExceptionMessage),
        QStringLiteral("Messaggio visualizzato: '%1'.").arg(report.UserMessage),
        QStringLiteral("Eccezione: '%1'.").arg(report.ExceptionMessage),
        QStringLiteral("Indirizzo: '%1'.").arg(Hex16(reinterpret_cast<quintptr>(report.ExceptionAddress))),
        QStringLiteral("Eccezione estesa: '%1'.").arg(extendedMessage),
        QStringLiteral("Throw: %1, modulo %2, riga %3.")
            .arg(report.ThrowExceptionName, report.ThrowFile, report.ThrowLine),
        QStringLiteral("Catch: Modulo %1, riga %2, funzione %3.")
            .arg(report.CatchFile, QString::number(report.CatchLine), report.CatchFunction),
        QStringLiteral("AppUserDir: '%1'").arg(GetUserAppDataDir()),
        QStringLiteral("App: %1 Arc:%2 OS: %3")
            .arg(ProgramInfo().ProgramVersion, ProgramInfo().ArcVersion, GetOSDescription()),
    });
    QString module;
    int section = 0;
    quintptr offset = 0;
    // The map line is added only when the address resolves to a module section; otherwise the
    // report ends at the version line.
    if (GetLogicalAddress(report.ExceptionAddress, module, section, offset))
        lines->Add(QStringLiteral("Map: %1 %2 0x%3").arg(module, QString::number(section), Hex16(offset)));
    return lines;
}

bool TFormExceptMessage::WriteReport(const TErrorReport& report, const QString& extendedMessage)
{
    const std::unique_ptr<TStringList> lines = BuildReport(report, extendedMessage);
    // Entries are joined with CR LF between them.
    lines->LineBreak = QStringLiteral("\r\n");
    const QString path = ReportFile(ReportTextName);
    // An entry of several lines (the extended message) keeps CR LF inside too.
    if (!TextCodec::WriteTextFile(path, TextCodec::WithCrLf(lines->Text())))
        throw EFCreateError(path);
    // Permissions are narrowed only after a successful write; a failed write has already raised
    // EFCreateError.
    MakeOwnerOnly(path);
    // The memo gets the same lines, and Invia later sends the memo's lines, so the message matches
    // the file.
    MemoErrore->Lines().Assign(*lines);
    // A failing log is not reported; its false result is ignored here.
    AppendToLog(*lines);
    return true;
}

bool TFormExceptMessage::AppendToLog(const TStrings& lines)
{
    try {
        // The log is opened in the report folder; any exception from opening or writing becomes a
        // false result.
        TLog log(ExceptionReportFolder());
        log.AddLines(lines);
        // An 80-dash rule separates one report from the next in the log.
        log.Add(QString(80, u'-'));
    } catch (...) {
        return false;
    }
    return true;
}

bool TFormExceptMessage::DeleteOldFiles()
{
    // A missing file only makes QFile::remove return false, which is ignored, so the result is
    // always true.
    for (const QString& name : {BitmapName, PngName, ReportTextName})
        QFile::remove(ReportFile(name));
    return true;
}

QString TFormExceptMessage::CaptureScreen()
{
    m_imageFile.clear();
    // A null image means the desktop could not be captured; the picture's name then stays empty.
    const QImage bitmap = ScreenCapture->CaptureDesktop();
    if (!bitmap.isNull()) {
        const QString bmp = ReportFile(BitmapName);
        // The BMP is written first and is the source of the PNG conversion; failing to save it
        // raises EFCreateError, which leaves Execute before the window is shown.
        if (!bitmap.save(bmp, "BMP"))
            throw EFCreateError(bmp);
        MakeOwnerOnly(bmp);
        const QString png = ReportFile(PngName);
        const bool converted = ConvertBmpToPng(bmp, png);
        if (converted)
            MakeOwnerOnly(png);
        // The PNG is offered when the conversion succeeded, otherwise the BMP.
        m_imageFile = converted ? png : bmp;
    }
    ShowImage();
    return m_imageFile;
}

void TFormExceptMessage::ShowImage()
{
    EditS_FileImmagine->setText(m_imageFile);
    // With no picture, the check box and the show button are disabled, and BuildArchive adds no
    // picture.
    const bool image = !m_imageFile.isEmpty();
    ChkAllegaImmagine->setEnabled(image);
    BtnMostraImmagine->setEnabled(image);
}

QString TFormExceptMessage::BuildArchive()
{
    const QString archive = ReportFile(ArchiveName);
    const QString text = ReportFile(ReportTextName);
    Zip.ArcName = archive;
    // The file list is cleared, so pressing Salva or Invia again does not add the same files
    // twice.
    Zip.Files.clear();
    // The picture goes in only when it was captured, still exists and the check box ("Non allegare
    // immagine") is unchecked.
    if (!m_imageFile.isEmpty() && QFileInfo::exists(m_imageFile) && !ChkAllegaImmagine->isChecked())
        Zip.Files.append(m_imageFile);
    if (QFileInfo::exists(text))
        Zip.Files.append(text);
    // Overwrite replaces an archive left by an earlier click.
    Zip.Overwrite = true;
    if (!Zip.Compress())
        return {};
    MakeOwnerOnly(archive);
    return archive;
}

void TFormExceptMessage::FormShow(TObject*)
{
    CentreOnScreen(*this);
}

void TFormExceptMessage::FormClose(TObject*, TCloseAction& Action)
{
    // caFree is what makes the window free itself once closed, as Execute promises.
    Action = caFree;
}

void TFormExceptMessage::BtnChiudiClick(TObject*)
{
    close();
}

void TFormExceptMessage::BtnSalvaClick(TObject*)
{
    // Nothing is built when the user cancels the save dialog.
    if (!SalvaFile->Execute())
        return;
    const QString archive = BuildArchive();
    // The error shown comes from whichever step failed: Zip's reason when no archive was made,
    // otherwise the copy's reason; an empty error means the copy succeeded and nothing is shown.
    const QString error = archive.isEmpty() ? Zip.ErrorText() : CopyFile(archive, SalvaFile->FileName);
    if (!error.isEmpty())
        ShowErrorBox(QStringLiteral("Impossibile salvare il file \"%1\":\n%2").arg(SalvaFile->FileName, error),
                     WindowCaption);
}

void TFormExceptMessage::BtnInviaClick(TObject*)
{
    const QString archive = BuildArchive();
    if (m_sender == nullptr)
        return;
    // An archive that could not be written is reported with Zip's reason, and nothing is sent.
    if (archive.isEmpty()) {
        ShowErrorBox(Zip.ErrorText(), WindowCaption);
        return;
    }
    TStringList attachments;
    attachments.Add(archive);
    // The memo's lines form the message and the archive is its only attachment.
    m_sender->Send(MemoErrore->Lines(), attachments);
}

void TFormExceptMessage::PnlImmagineResize(TObject*)
{
    // E.g. a panel 620 wide gives an edit 587 wide; at x 5 its right edge is 591, and the button
    // goes to x 595, 3 pixels clear of it.
    EditS_FileImmagine->resize(PnlImmagine->width() - 33, EditS_FileImmagine->height());
    BtnMostraImmagine->move(EditS_FileImmagine->geometry().right() + 1 + 3, EditS_FileImmagine->y());
}

void TFormExceptMessage::EditS_FileImmagineDblClick(TObject*)
{
    const QString image = EditS_FileImmagine->text();
    // The text is empty when nothing was captured, so no command runs then.
    if (!image.isEmpty())
        RunCommand(QStringLiteral("xdg-open"), {image});
}

void TFormExceptMessage::BtnMostraImmagineClick(TObject* Sender)
{
    // The button does what a double click on the path does.
    EditS_FileImmagineDblClick(Sender);
}
