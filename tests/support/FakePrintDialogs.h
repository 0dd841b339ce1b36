#pragma once
// Answers the print and page set-up dialogs: printing goes to a PDF file the test names, or
// the dialog is cancelled. Install with ScopedFakePrintDialogs.

#include "support/ScopedFake.h"
#include "vcl/widgets/PrintDialogs.h"

#include <QString>

class FakePrintDialogs : public IPrintDialogs {
public:
    bool Print(QWidget* owner, QPrinter& printer) override;
    bool PageSetup(QWidget* owner, QPrinter& printer) override;

    // Where the print dialog sends the pages; empty: the dialog is cancelled.
    QString pdfFile;
    int printAsked = 0;
    int pageSetupAsked = 0;
};

using ScopedFakePrintDialogs = ScopedFake<FakePrintDialogs, IPrintDialogs, InstallPrintDialogs>;
