#include "support/FakePrintDialogs.h"

#include <QPrinter>

bool FakePrintDialogs::Print(QWidget*, QPrinter& printer)
{
    ++printAsked;
    if (pdfFile.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    return true;
}

bool FakePrintDialogs::PageSetup(QWidget*, QPrinter&)
{
    ++pageSetupAsked;
    return true;
}
