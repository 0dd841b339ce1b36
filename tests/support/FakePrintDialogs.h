#pragma once
// Answers the print and page set-up dialogs: printing goes to a PDF file the test names, with
// the pages, copies, collation and order the test chose, or the dialog is cancelled. Install
// with ScopedFakePrintDialogs.

#include "support/ScopedFake.h"
#include "vcl/widgets/PrintDialogs.h"

#include <QPrinter>
#include <QString>

class FakePrintDialogs : public IPrintDialogs {
public:
    bool Print(QWidget* owner, QPrinter& printer, int pageCount, QAbstractPrintDialog::PrintDialogOptions options) override;
    bool PageSetup(QWidget* owner, QPrinter& printer) override;

    // Where the print dialog sends the pages; empty: the dialog is cancelled.
    QString pdfFile;
    // The pages chosen, from 1; 0 and 0: all of them.
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
    bool collate = true;
    QPrinter::PageOrder pageOrder = QPrinter::FirstPageFirst;

    int printAsked = 0;
    int pageSetupAsked = 0;
    // What the last print dialog was given to choose from.
    int pageCountOffered = 0;
    QAbstractPrintDialog::PrintDialogOptions optionsOffered;
};

using ScopedFakePrintDialogs = ScopedFake<FakePrintDialogs, IPrintDialogs, InstallPrintDialogs>;
