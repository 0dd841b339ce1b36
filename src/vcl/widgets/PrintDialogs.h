#pragma once
// The print and page set-up dialogs, through a seam so that tests answer them; the real
// implementation uses Qt's dialogs on the program's one printer. GUI thread only.

#include "vcl/widgets/Component.h"

#include <QAbstractPrintDialog>
#include <QObject>
#include <memory>

class QPrinter;
class QWidget;

class IPrintDialogs {
public:
    virtual ~IPrintDialogs() = default;
    // True when the user confirmed printing to printer (as the dialog left it, with the range,
    // copies, collation and page order chosen); the range is chosen among pageCount pages, and
    // the dialog offers only the choices of options.
    virtual bool Print(QWidget* owner, QPrinter& printer, int pageCount,
                       QAbstractPrintDialog::PrintDialogOptions options) = 0;
    // True when the user confirmed the page set-up of printer.
    virtual bool PageSetup(QWidget* owner, QPrinter& printer) = 0;
};

IPrintDialogs& PrintDialogs();
// Returns the implementation installed before, so it can be put back.
std::unique_ptr<IPrintDialogs> InstallPrintDialogs(std::unique_ptr<IPrintDialogs> dialogs);

// The program's printer, which every print and set-up dialog works on.
QPrinter& Printer();

// The printer set-up dialog component.
class TPrinterSetupDialog : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TPrinterSetupDialog(TComponent* owner);
    // True when the user confirmed.
    bool Execute();
};
