/*
 * Backs the print-dialog seam with Qt's own print and page set-up dialogs, both working on one
 * high-resolution printer that lasts for the whole program. PrintDialogs returns whatever the seam
 * holds, and TPrinterSetupDialog::Execute goes through it with the modal parent and that shared
 * printer.
 */
#include "vcl/widgets/PrintDialogs.h"

#include "vcl/core/Seam.h"
#include "vcl/widgets/Forms.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace {

class QtPrintDialogs : public IPrintDialogs {
public:
    bool Print(QWidget* owner, QPrinter& printer, int pageCount, QAbstractPrintDialog::PrintDialogOptions options) override
    {
        QPrintDialog dialog(&printer, owner);
        dialog.setOptions(options);
        // A pageCount of zero or less still offers the range 1 to 1, never a range whose end lies
        // before its start.
        dialog.setMinMax(1, std::max(1, pageCount));
        return dialog.exec() == QDialog::Accepted;
    }

    bool PageSetup(QWidget* owner, QPrinter& printer) override
    {
        QPageSetupDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

IPrintDialogs& PrintDialogs()
{
    return SeamOf<IPrintDialogs, QtPrintDialogs>().Get();
}

std::unique_ptr<IPrintDialogs> InstallPrintDialogs(std::unique_ptr<IPrintDialogs> dialogs)
{
    return SeamOf<IPrintDialogs, QtPrintDialogs>().Install(std::move(dialogs));
}

QPrinter& Printer()
{
    // Built on the first call and kept to program exit, so every dialog sees the settings the last
    // one left.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

TPrinterSetupDialog::TPrinterSetupDialog(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

bool TPrinterSetupDialog::Execute()
{
    return PrintDialogs().PageSetup(ModalParent(), Printer());
}
