#pragma once
// The print preview of a report template: pages, zoom, search, printing, page set-up and the
// exports. Created by CreateFormAnteprimaStampa, shown once modally by Execute, freed when
// closed. GUI thread only.

#include "Support/gui/ReportExports.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/SpeedBar.h"

#include <QPointer>
#include <exception>
#include <memory>

class QMenuBar;
class QVBoxLayout;
class TEdit;
class TFlatPanel;
class TFlatSpeedButton;
class TMainMenu;
class TMenuItem;
class TMinModal;
class TPanel;
class TPopupMenu;
class TPrinterSetupDialog;
class TSaveDialog;
class TStringList;
class TfrPreview;
class TfrReport;

// A named list of Name=Value lines that reports read as "<name>.<Name>".
class TContesto {
public:
    explicit TContesto(QString name);
    ~TContesto();
    TContesto(const TContesto&) = delete;
    TContesto& operator=(const TContesto&) = delete;

    // The value of the line named name; empty when there is none.
    QString GetValue(const QString& name) const;
    TStringList* List() const { return m_list.get(); }
    const QString& Name() const { return m_name; }

private:
    std::unique_ptr<TStringList> m_list;
    QString m_name;
};

class TFormAnteprimaStampa : public TForm {
    Q_OBJECT
public:
    TFormAnteprimaStampa();

    // Shows the report of file modally; returns when the window closes. A report that cannot
    // be shown is reported and its window freed.
    void Execute(const QString& reportFile);
    // Loads, prepares and shows the report; false, after the error box, when it could not.
    bool ShowReport(const QString& reportFile);
    void AggiornaNumeroPagina();
    void ReportGetValue(const QString& name, QVariant& value) const;
    // Asks for the file and exports the report to it.
    void ExportWithFilter(TReportExportFormat format, const QString& filter, const QString& defaultExt);
    // The image exports, chosen by the default extension.
    void ExportAsImage(const QString& filter, const QString& defaultExt);

    void FormCreate();
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyUp(TObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void BtnStampaClick(TObject* Sender);
    void BtnImpostaStampaClick(TObject* Sender);
    void BtnEsportaClick(TObject* Sender);
    void BtnZoomInClick(TObject* Sender);
    void BtnNormalZoomClick(TObject* Sender);
    void BtnZoomOutClick(TObject* Sender);
    void BtnPageLeftClick(TObject* Sender);
    void BtnPageRightClick(TObject* Sender);
    void BtnRicercaClick(TObject* Sender);
    void BtnChiudiPaginaClick(TObject* Sender);
    void BarraPulsantiStampaApplyAlign(TObject* Sender, TAlign Align, bool& Apply);
    void PannelloAllineaDestraDblClick(TObject* Sender);

    TfrPreview* Anteprima;
    TfrReport* Report;
    TSpeedBar* BarraPulsantiStampa;
    TFlatSpeedButton* BtnStampa;
    TFlatSpeedButton* BtnImpostaStampa;
    TFlatSpeedButton* BtnEsporta;
    TFlatSpeedButton* BtnZoomIn;
    TFlatSpeedButton* BtnNormalZoom;
    TFlatSpeedButton* BtnZoomOut;
    TFlatSpeedButton* BtnPageLeft;
    TFlatPanel* EditPagina;
    TFlatSpeedButton* BtnPageRight;
    TEdit* EditRicerca;
    TFlatSpeedButton* BtnRicerca;
    TPanel* PannelloAllineaDestra;
    TFlatSpeedButton* BtnChiudiPagina;
    TPrinterSetupDialog* SetupStampante;
    TSaveDialog* DialogoEsporta;
    TMainMenu* MainMenu1;
    TPopupMenu* PopupEsportaStampa;
    TMinModal* MinModal;

    QString Language;
    // Lives until the window closes.
    std::unique_ptr<TContesto> PrintContext;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();
    void CreateMenus();
    void LayToolBar();
    bool AskExportFile(const QString& filter, const QString& defaultExt);
    // True when a key event delivered to receiver is one of this window's, at its first stop.
    bool IsFirstReceiverHere(const QObject* receiver) const;
    // True when no other file of the export exists, or the user agreed to replace them.
    bool ConfirmReplacingPageFiles(TReportExportFormat format) const;

    QVBoxLayout* m_layout;
    QMenuBar* m_menuBar;
};

extern QPointer<TFormAnteprimaStampa> FormAnteprimaStampa;

// Creates the window into FormAnteprimaStampa with its language; false, after the error box,
// when that fails.
bool CreateFormAnteprimaStampa(const QString& language);
// The error box of a report that could not be shown.
void ReportPreviewError(const std::exception_ptr& error);
