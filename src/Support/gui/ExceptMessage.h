#pragma once
// The error report of a catch block. By its level a report shows an error box (level 1),
// nothing (above 1), or the full report (0 and below): the window "Errore nell'applicazione"
// with the report text and a picture of the screen as it was, both saved with an archive
// of them in the Debug folder of the user's application data (owner-only), and the report
// appended to the day's log there. Nothing is sent anywhere unless a sender is installed,
// and the programs install none. GUI thread only.

#include "platform/zip/Zip.h"
#include "vcl/widgets/Forms.h"

#include <QPointer>
#include <QString>
#include <exception>
#include <memory>
#include <source_location>

class TASGScreenCapture;
class TButton;
class TCheckBox;
class TEdit;
class TExceptionReportSender;
class THintBox;
class TMemo;
class TMinModal;
class TPanel;
class TSaveDialog;
class TSpeedButton;
class TStringList;
class TStrings;

// Levels up to this one give the full report.
inline constexpr qint8 ExceptionFullReportLevel = 0;
// Levels above the full report's up to this one give the error box.
inline constexpr qint8 ExceptionMessageLevel = 1;

// What a catch block knows about a failure.
struct TErrorReport {
    QString UserMessage;      // for the user; may be empty
    QString ExceptionMessage; // the exception's own text
    QString CatchFunction;
    int CatchLine = 0;
    QString CatchFile;
    std::exception_ptr ExceptionObject; // null when there is none
    const void* ExceptionAddress = nullptr; // the code that raised it, when known
    QString ThrowExceptionName;
    QString ThrowFile;
    QString ThrowLine; // as text, empty when unknown
    qint8 Level = 0;
};

// The report of error, caught at where: the project's own exceptions tell where they were
// raised, others only their type.
TErrorReport ErrorReportOf(const QString& userMessage, const std::exception_ptr& error, qint8 level,
                           const std::source_location& where);

// In a catch block: ReportError(text, std::current_exception(), level). Shows the report
// with the installed ExceptionReportSender. Raises what saving the report text or the screen
// picture raises.
void ReportError(const QString& userMessage, const std::exception_ptr& error, qint8 level,
                 const std::source_location& where = std::source_location::current());
void ShowExceptionReport(const TErrorReport& report, TExceptionReportSender* sender);
// The error box captioned with the application title and " - Errore"; nothing for an empty text.
void ShowPlainErrorMessage(const QString& userMessage);
// "No message" without an exception, else its class, module, address in the module and
// message, as the standard exception display describes an exception.
QString ExtendedExceptionMessage(const TErrorReport& report);
// The Debug folder of the user's application data, readable by its owner only.
QString ExceptionReportFolder();

class TFormExceptMessage : public TForm {
    Q_OBJECT
public:
    TFormExceptMessage();

    // The sender that "Invia" hands the report to; without one "Invia" is disabled.
    void SetSender(TExceptionReportSender* sender);

    // Writes the report and captures the screen, then shows the window modally; it frees
    // itself when closed.
    void Execute(const TErrorReport& report, const QString& extendedMessage);
    std::unique_ptr<TStringList> BuildReport(const TErrorReport& report, const QString& extendedMessage) const;
    // Saves the report to ExcpText.txt (raising EFCreateError when it cannot), shows it and
    // appends it to the day's log.
    bool WriteReport(const TErrorReport& report, const QString& extendedMessage);
    // False when writing the log raised.
    bool AppendToLog(const TStrings& lines);
    bool DeleteOldFiles();
    // Saves the desktop as ExcpScreen.bmp and ExcpScreen.png and returns the picture to offer
    // (the PNG unless its conversion failed); empty when the screen cannot be captured.
    QString CaptureScreen();
    // Writes Excp.exc with the report text and, when the user wants it, the picture; the
    // archive's path, or empty (with the reason in Zip) when it could not be written.
    QString BuildArchive();

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void BtnChiudiClick(TObject* Sender);
    void BtnSalvaClick(TObject* Sender);
    void BtnInviaClick(TObject* Sender);
    void PnlImmagineResize(TObject* Sender);
    void EditS_FileImmagineDblClick(TObject* Sender);
    void BtnMostraImmagineClick(TObject* Sender);

    TPanel* PnlInfo;
    TPanel* BrdInfo;
    THintBox* Aiuto;
    TPanel* TitoloErrore;
    TMemo* MemoErrore;
    TPanel* PnlImmagine;
    TCheckBox* ChkAllegaImmagine;
    TEdit* EditS_FileImmagine;
    TSpeedButton* BtnMostraImmagine;
    TPanel* PnlBottoni;
    TButton* BtnChiudi;
    TButton* BtnInvia;
    TButton* BtnSalva;
    TASGScreenCapture* ScreenCapture;
    TZip Zip;
    TSaveDialog* SalvaFile;
    TMinModal* MinModal;

private:
    void CreateControls();
    void LayControls();
    void ShowImage();

    QString m_imageFile;
    TExceptionReportSender* m_sender = nullptr;
};

extern QPointer<TFormExceptMessage> FormExceptMessage;

// Creates the window into FormExceptMessage; false, after the exception display, when that
// fails.
bool CreateFormExceptMessage();
