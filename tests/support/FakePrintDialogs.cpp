/*
 * Print records what it was offered and, when the test names a PDF file, sets the printer to the
 * test's pages, copies, collation and order. PageSetup only counts its calls and accepts.
 */
#include "support/FakePrintDialogs.h"

bool FakePrintDialogs::Print(QWidget*, QPrinter& printer, int pageCount, QAbstractPrintDialog::PrintDialogOptions options)
{
    ++printAsked;
    pageCountOffered = pageCount;
    optionsOffered = options;
    if (pdfFile.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    // A positive fromPage selects a range, for example 2 to 4.
    printer.setPrintRange(fromPage > 0 ? QPrinter::PageRange : QPrinter::AllPages);
    printer.setFromTo(fromPage, toPage);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setPageOrder(pageOrder);
    return true;
}

bool FakePrintDialogs::PageSetup(QWidget*, QPrinter&)
{
    ++pageSetupAsked;
    return true;
}
