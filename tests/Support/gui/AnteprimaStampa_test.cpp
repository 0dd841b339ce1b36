// The print preview window: paging, zoom, search, printing and the export dialog, as a user
// drives them.

#include "ReportTestKit.h"

#include "Support/core/Supportfolders.h"
#include "Support/gui/AnteprimaStampa.h"
#include "Support/gui/ReportPreview.h"
#include "support/ExternalTools.h"
#include "support/FakeDialogs.h"
#include "support/FakeMessageBoxes.h"
#include "support/FakePrintDialogs.h"
#include "support/FileSizeLimit.h"
#include "support/KeyboardFocus.h"
#include "support/ModalProbe.h"
#include "support/TestSandbox.h"
#include "support/WaitFor.h"
#include "vcl/core/MessageBoxes.h"
#include "vcl/core/StringList.h"
#include "vcl/widgets/ExtCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Menus.h"
#include "vcl/widgets/StdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace {

class AnteprimaStampaTest : public ::testing::Test {
protected:
    TempFolder temp;
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun"), .programName = QStringLiteral("Kestrun")}};
    ScopedFakeMessageBoxes boxes;
    ScopedFakeDialogs dialogs;
    ScopedFakePrintDialogs printing;
    TestTracksDataSet tracks{80};

    AnteprimaStampaTest()
    {
        // The language files of the program, for the window's English texts.
        QDir().mkpath(temp.File("Kestrun/Langs"));
        for (const QString& name : QDir(QStringLiteral(KESTRUN_RESOURCES "/Langs")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(KESTRUN_RESOURCES "/Langs/") + name, temp.File("Kestrun/Langs/" + name));
    }

    // Opens the preview of the English template in language and runs use on it while it shows.
    void Preview(const std::function<void(TFormAnteprimaStampa&)>& use,
                 const QString& file = ShippedTemplate(QStringLiteral("English")),
                 const QString& language = QStringLiteral("English"))
    {
        ASSERT_TRUE(CreateFormAnteprimaStampa(language));
        QPointer<TFormAnteprimaStampa> form = FormAnteprimaStampa;
        ModalLook look;
        LookAtNextModal(look, [&](QWidget&) {
            use(*form);
            if (form)
                QTest::mouseClick(form->BtnChiudiPagina, Qt::LeftButton);
        });
        form->Execute(file);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "the window frees itself";
    }

    static void Click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    static QString PdfText(const QString& pdf)
    {
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).output;
    }

    // The text of each page of a PDF file.
    static QStringList PdfPages(const QString& pdf)
    {
        QStringList pages = PdfText(pdf).split(u'\f');
        pages.removeLast(); // each page ends with its form feed
        return pages;
    }

    // Prints through the print button with the dialog's answers as they stand to file, and
    // returns the text of each page printed.
    QStringList PrintedPages(TFormAnteprimaStampa& form, const QString& file)
    {
        printing->pdfFile = temp.File(file);
        Click(form.BtnStampa);
        return PdfPages(printing->pdfFile);
    }

    static TMenuItem* ExportItem(TFormAnteprimaStampa& form, const char* name)
    {
        return form.findChild<TMenuItem*>(QString::fromLatin1(name));
    }
};

TEST_F(AnteprimaStampaTest, TheWindowOpensMaximisedWithThePageAcrossIt)
{
    Preview([&](TFormAnteprimaStampa& form) {
        EXPECT_TRUE(form.isVisible() && form.Anteprima->isVisible() && form.EditPagina->isVisible());
        EXPECT_TRUE(WaitFor([&] { return form.isMaximized(); }));
        EXPECT_TRUE(WaitFor([&] { return form.Anteprima->viewport()->width() > 700; }))
            << form.Anteprima->viewport()->width();
        // The page fills the width of the maximised window.
        EXPECT_TRUE(WaitFor([&] { return std::abs(form.Anteprima->widget()->width() - form.Anteprima->viewport()->width()) <= 10; }))
            << form.Anteprima->widget()->width() << " in " << form.Anteprima->viewport()->width();
    });
}

TEST_F(AnteprimaStampaTest, PagesShowTheirNumberAndStayAtTheEnds)
{
    Preview([&](TFormAnteprimaStampa& form) {
        EXPECT_TRUE(form.isVisible() && form.Anteprima->isVisible() && form.EditPagina->isVisible());
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
        Click(form.BtnPageLeft);
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
        Click(form.BtnPageRight);
        EXPECT_EQ(form.EditPagina->Caption(), "2/3");
        Click(form.BtnPageRight);
        Click(form.BtnPageRight);
        EXPECT_EQ(form.EditPagina->Caption(), "3/3");
        EXPECT_EQ(form.Anteprima->GetPage(), 3);
    });
}

TEST_F(AnteprimaStampaTest, ZoomStepsByTwentyWithinItsLimits)
{
    struct ZoomCase {
        int from;
        bool in;
        int to;
    };
    const ZoomCase cases[] = {{790, true, 810}, {800, true, 800}, {30, false, 10}, {20, false, 20}, {100, true, 120}};
    Preview([&](TFormAnteprimaStampa& form) {
        for (const ZoomCase& zoom : cases) {
            form.Anteprima->SetZoom(zoom.from);
            Click(zoom.in ? form.BtnZoomIn : form.BtnZoomOut);
            EXPECT_EQ(form.Anteprima->GetZoom(), zoom.to) << zoom.from;
        }
        // Fitting the width makes the page as wide as the view.
        Click(form.BtnNormalZoom);
        const int pageWidth = form.Anteprima->widget()->width();
        EXPECT_NEAR(pageWidth, form.Anteprima->viewport()->width(), 10); // the zoom is a whole percent
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
    });
}

TEST_F(AnteprimaStampaTest, SearchGoesOnFromTheLastMatchAndWraps)
{
    tracks.Tracks[60].Title = QStringLiteral("Another TOM & jerry");
    Preview([&](TFormAnteprimaStampa& form) {
        form.EditRicerca->setText(QStringLiteral("tom & JERRY"));
        Click(form.BtnRicerca);
        ASSERT_NE(form.Anteprima->Found(), nullptr);
        EXPECT_EQ(form.Anteprima->Found()->Text, MarkupTitle());
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
        Click(form.BtnRicerca);
        EXPECT_EQ(form.Anteprima->Found()->Text, "Another TOM & jerry");
        EXPECT_EQ(form.EditPagina->Caption(), "2/3");
        QTest::keyClick(form.EditRicerca, Qt::Key_Return);
        EXPECT_EQ(form.Anteprima->Found()->Text, MarkupTitle());
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
        form.EditRicerca->setText(QStringLiteral("nowhere"));
        Click(form.BtnRicerca);
        EXPECT_EQ(form.EditPagina->Caption(), "1/3");
    });
}

TEST_F(AnteprimaStampaTest, PrintingGoesToTheChosenPrinterAsTheExportReads)
{
    printing->pdfFile = temp.File("printed.pdf");
    Preview([&](TFormAnteprimaStampa& form) {
        Click(form.BtnStampa);
        Click(form.BtnImpostaStampa);
        dialogs->answers.push_back(temp.File("exported.pdf"));
        ExportItem(form, "PopupPdfStandard")->trigger();
    });
    EXPECT_EQ(printing->printAsked, 1);
    EXPECT_EQ(printing->pageSetupAsked, 1);
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
    const QString printed = PdfText(temp.File("printed.pdf"));
    EXPECT_TRUE(printed.contains(MarkupTitle()));
    EXPECT_EQ(printed, PdfText(temp.File("exported.pdf")));
}

TEST_F(AnteprimaStampaTest, AFailingPrinterShowsOneBoxAndTheWindowStays)
{
    // A file where the folder should be: the printer cannot open its output.
    printing->pdfFile = temp.Write(QStringLiteral("blocker"), "x") + QStringLiteral("/out.pdf");
    Preview([&](TFormAnteprimaStampa& form) {
        Click(form.BtnStampa);
        ASSERT_EQ(boxes->boxes.size(), 1) << boxes->boxes.value(1).text.toStdString();
        EXPECT_EQ(boxes->boxes[0].text,
                  QStringLiteral("Impossibile stampare il report\nCannot print to \"%1\": Not a directory").arg(printing->pdfFile));
        EXPECT_TRUE(form.isVisible());
    });
}

// The print dialog offers the report's pages, with neither a selection nor a current page; the
// range and copies chosen in it are what the file holds.
TEST_F(AnteprimaStampaTest, PrintRangeAndCopiesChosenAreWhatTheFileHolds)
{
    tracks.Tracks.resize(70);
    Preview([&](TFormAnteprimaStampa& form) {
        const QStringList all = PrintedPages(form, QStringLiteral("all.pdf"));
        ASSERT_EQ(all.size(), 2);
        EXPECT_NE(all[0], all[1]);
        EXPECT_EQ(printing->pageCountOffered, 2);
        const auto offered = printing->optionsOffered;
        EXPECT_TRUE(offered.testFlags(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                                      | QAbstractPrintDialog::PrintToFile));
        EXPECT_FALSE(offered.testAnyFlags(QAbstractPrintDialog::PrintSelection | QAbstractPrintDialog::PrintCurrentPage));
        printing->fromPage = printing->toPage = 2;
        printing->copies = 2;
        EXPECT_EQ(PrintedPages(form, QStringLiteral("second.pdf")), (QStringList{all[1], all[1]}));
    });
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

// Copies of a range are collated or not, and Reverse prints the range from its last page.
TEST_F(AnteprimaStampaTest, PrintRangeAndCopiesFollowCollationAndReverse)
{
    const struct {
        bool collate;
        QPrinter::PageOrder order;
        std::vector<int> pages; // from 1
    } cases[] = {
        {true, QPrinter::FirstPageFirst, {2, 3, 2, 3}},
        {false, QPrinter::FirstPageFirst, {2, 2, 3, 3}},
        {true, QPrinter::LastPageFirst, {3, 2, 3, 2}},
        {false, QPrinter::LastPageFirst, {3, 3, 2, 2}},
    };
    Preview([&](TFormAnteprimaStampa& form) {
        const QStringList all = PrintedPages(form, QStringLiteral("all.pdf"));
        ASSERT_EQ(all.size(), 3);
        printing->fromPage = 2;
        printing->toPage = 3;
        printing->copies = 2;
        for (const auto& c : cases) {
            printing->collate = c.collate;
            printing->pageOrder = c.order;
            QStringList expected;
            for (const int page : c.pages)
                expected << all[page - 1];
            EXPECT_EQ(PrintedPages(form, QStringLiteral("range.pdf")), expected) << c.collate << " " << c.order;
        }
    });
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

// A printer that makes the copies itself gets each page of the range once; a range past the
// report's end ends with its last page.
TEST(PagesToDraw, OnePerPageForAPrinterThatMakesCopiesAndNoneBeyondTheReport)
{
    QPrinter printer;
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 9);
    printer.setCopyCount(3);
    printer.setCollateCopies(false);
    printer.setPageOrder(QPrinter::LastPageFirst);
    EXPECT_EQ(PagesToDraw(printer, 4, false), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(PagesToDraw(printer, 4, true), (std::vector<int>{3, 3, 3, 2, 2, 2, 1, 1, 1}));
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    EXPECT_EQ(PagesToDraw(printer, 2, false), (std::vector<int>{1, 0}));
    EXPECT_TRUE(PagesToDraw(printer, 0, true).empty());
}

// A print to a file the disk cannot take whole says why and leaves the earlier file as it was;
// once the disk has room the print replaces it.
TEST_F(AnteprimaStampaTest, PrintToFileOnAFullDiskShowsTheReasonAndKeepsTheEarlierFile)
{
    const QByteArray earlier = QByteArray(2403, 'e');
    const QString pdf = temp.Write(QStringLiteral("printed.pdf"), earlier);
    Preview([&](TFormAnteprimaStampa& form) {
        printing->pdfFile = temp.File("trial.pdf");
        Click(form.BtnStampa);
        const qint64 size = QFileInfo(printing->pdfFile).size();
        ASSERT_GT(size, 4000);
        printing->pdfFile = pdf;
        {
            const FileSizeLimit fullDisk(rlim_t(size / 2));
            Click(form.BtnStampa);
        }
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->boxes[0].text,
                  QStringLiteral("Impossibile stampare il report\nCannot print to \"%1\": File too large").arg(pdf));
        EXPECT_EQ(ReadFile(pdf), earlier);
        EXPECT_TRUE(form.isVisible());
        Click(form.BtnStampa);
    });
    EXPECT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(ReadFile(pdf).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(PdfText(pdf), PdfText(temp.File("trial.pdf")));
    EXPECT_EQ(QDir(temp.Path()).entryList({QStringLiteral(".*.replacing")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(AnteprimaStampaTest, ChangingTheExportKindClearsTheProposedName)
{
    Preview([&](TFormAnteprimaStampa& form) {
        dialogs->answers = {temp.File("a.pdf"), temp.File("b.csv"), temp.File("c.csv")};
        ExportItem(form, "PopupPdfStandard")->trigger();
        ExportItem(form, "PopupCSV")->trigger();
        ExportItem(form, "PopupCSV")->trigger();
    });
    ASSERT_EQ(dialogs->fileNames.size(), 3);
    EXPECT_EQ(dialogs->fileNames[1], temp.Path() + u'/');
    EXPECT_EQ(dialogs->fileNames[2], temp.File("b.csv"));
    for (const char* file : {"a.pdf", "b.csv", "c.csv"})
        EXPECT_TRUE(QFile::exists(temp.File(file))) << file;
}

// The program's folder is neither the user's nor writable once installed: the first export of
// a run starts in the documents folder (home without one), the later ones, in this window or
// the next, where the dialog was last left.
TEST_F(AnteprimaStampaTest, TheFirstExportOfARunStartsInTheDocumentsFolderTheLaterOnesWhereTheLastWasLeft)
{
    const QString home = QDir::homePath() + u'/';
    const QString documents = home + QStringLiteral("Documents/");
    QDir().mkpath(temp.File("reports"));
    Preview([&](TFormAnteprimaStampa& form) {
        ExportItem(form, "PopupPdfStandard")->trigger(); // cancelled: nothing to remember
        QDir().mkpath(documents);
        dialogs->answers = {temp.File("reports/list.csv")};
        ExportItem(form, "PopupCSV")->trigger();
    });
    Preview([&](TFormAnteprimaStampa& form) {
        ExportItem(form, "PopupTXT")->trigger();
        // A folder that went away meanwhile is no place to start.
        QDir(temp.File("reports")).removeRecursively();
        ExportItem(form, "PopupXLS")->trigger();
    });
    EXPECT_EQ(dialogs->fileNames, QStringList({home, documents, temp.File("reports/"), documents}));
    EXPECT_TRUE(QDir(GetAppDir()).entryList(QDir::Files).isEmpty());
}

// Each export kind offers its filter; an "advanced" entry, where there is one, exports the
// same report, as there are no options to ask for.
TEST_F(AnteprimaStampaTest, TheExportFiltersOfferTheAdvancedEntriesWhichExportTheSame)
{
    const struct {
        const char* item;
        const char* filter;
        const char* ext;
    } kinds[] = {
        {"PopupTXT", "File TXT (*.TXT);;File TXT (Opzioni avanzate) (*.TXT)", "txt"},
        {"PopupCSV", "File CSV (*.CSV);;File CSV (Opzioni avanzate) (*.CSV)", "csv"},
        {"PopupXLS", "File XLS (*.XLS);;File XLS (Opzioni avanzate) (*.XLS)", "xls"},
        {"PopupHTMLTesto", "File HTML (*.HTM);;File HTML (Opzioni avanzate) (*.HTML)", "html"},
        {"EsportacomeHTMLSoloHTMLHTML1", "File HTML (*.HTM);;File HTML (Opzioni avanzate) (*.HTML)", "html"},
        {"PopupPdfStandard", "File PDF (*.PDF)", "pdf"},
        {"PopupRTFTesto", "File RTF (*.RTF)", "rtf"},
    };
    Preview([&](TFormAnteprimaStampa& form) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.item);
            const int asked = int(dialogs->filters.size());
            const QString plain = temp.File(QStringLiteral("plain_%1").arg(QString::fromLatin1(kind.item)));
            const QString advanced = temp.File(QStringLiteral("advanced_%1").arg(QString::fromLatin1(kind.item)));
            dialogs->answers = {plain, advanced};
            dialogs->filterIndexes = {1, 2};
            ExportItem(form, kind.item)->trigger();
            ExportItem(form, kind.item)->trigger();
            ASSERT_EQ(dialogs->filters.size(), asked + 2);
            EXPECT_EQ(dialogs->filters[asked].toStdString(), kind.filter);
            const QString ext = u'.' + QString::fromLatin1(kind.ext);
            const QByteArray plainBytes = ReadFile(plain + ext);
            EXPECT_GT(plainBytes.size(), 100);
            if (QString::fromLatin1(kind.ext) != u"pdf") // a PDF carries the time it was made
                EXPECT_TRUE(ReadFile(advanced + ext) == plainBytes);
            else
                EXPECT_TRUE(QFile::exists(advanced + ext));
        }
    });
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->boxes.value(0).text.toStdString();
}

// An export that fails is told in the language set, with the file and the system's reason.
TEST_F(AnteprimaStampaTest, AFailedExportIsToldInTheLanguageSet)
{
    // A file where the folder should be: the export cannot be written.
    const QString blocked = temp.Write(QStringLiteral("blocker"), "x") + QStringLiteral("/list.csv");
    const struct {
        const char* language;
        const char* text;
    } languages[] = {
        {"Italiano", "Impossibile esportare il report in \"%1\": "},
        {"English", "Cannot export the report to \"%1\": "},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.language);
        boxes->boxes.clear();
        Preview(
            [&](TFormAnteprimaStampa& form) {
                dialogs->answers = {blocked};
                ExportItem(form, "PopupCSV")->trigger();
                EXPECT_TRUE(form.isVisible());
            },
            ShippedTemplate(QStringLiteral("English")), QString::fromLatin1(language.language));
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_TRUE(boxes->boxes[0].text.startsWith(QString::fromUtf8(language.text).arg(blocked)))
            << boxes->boxes[0].text.toStdString();
        EXPECT_GT(boxes->boxes[0].text.size(), QString::fromUtf8(language.text).arg(blocked).size() + 3) << "a reason";
    }
}

// An export that the disk cannot take whole says why and leaves the user's file as it was.
TEST_F(AnteprimaStampaTest, AnExportToAFullDiskShowsTheErrorAndKeepsTheEarlierFile)
{
    const QString list = temp.Write(QStringLiteral("list.csv"), "the user's own list");
    Preview([&](TFormAnteprimaStampa& form) {
        dialogs->answers = {temp.File("trial.csv"), list};
        ExportItem(form, "PopupCSV")->trigger();
        const qint64 size = QFileInfo(temp.File("trial.csv")).size();
        ASSERT_GT(size, 200);
        const FileSizeLimit fullDisk(rlim_t(size - 100));
        ExportItem(form, "PopupCSV")->trigger();
    });
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.contains(list) && boxes->boxes[0].text.contains(QStringLiteral("too large")))
        << boxes->boxes[0].text.toStdString();
    EXPECT_EQ(ReadFile(list), "the user's own list");
}

// The dialog asks about the chosen name only; the page files a report of three pages goes to
// are asked about before any is replaced, and kept when the user says no.
TEST_F(AnteprimaStampaTest, ExistingPageFilesAreReplacedOnlyOnceTheUserAgreed)
{
    for (const char* item : {"PopupBMP", "PopupJPG", "PopupEMF", "PopupWMF"}) {
        SCOPED_TRACE(item);
        const QString ext = QString::fromLatin1(item).mid(5).toLower();
        const QString first = temp.Write(QStringLiteral("list_1.%1").arg(ext), "old page 1");
        const QString third = temp.Write(QStringLiteral("list_3.%1").arg(ext), "old page 3");
        boxes->boxes.clear();
        boxes->answers = {MessageBoxResult::No, MessageBoxResult::Yes};
        Preview([&](TFormAnteprimaStampa& form) {
            dialogs->answers = {temp.File(QStringLiteral("list.%1").arg(ext)), temp.File(QStringLiteral("list.%1").arg(ext))};
            ExportItem(form, item)->trigger();
            EXPECT_EQ(ReadFile(first), "old page 1");
            EXPECT_FALSE(QFile::exists(temp.File(QStringLiteral("list_2.%1").arg(ext))));
            ExportItem(form, item)->trigger();
        });
        ASSERT_EQ(boxes->boxes.size(), 2);
        for (const RecordedBox& box : boxes->boxes) {
            EXPECT_EQ(box.text, QStringLiteral("The following files already exist and will be replaced: list_1.%1, "
                                               "list_3.%1. Go on?").arg(ext));
            EXPECT_EQ(box.caption, QStringLiteral("Confirm"));
        }
        for (const QString& page : {first, temp.File(QStringLiteral("list_2.%1").arg(ext)), third}) {
            EXPECT_TRUE(QFile::exists(page)) << page.toStdString();
            EXPECT_FALSE(ReadFile(page).startsWith("old page")) << page.toStdString();
        }
    }
}

TEST_F(AnteprimaStampaTest, TheExportMenuHasEveryChoiceAndPopsUpUnderItsButton)
{
    Preview([&](TFormAnteprimaStampa& form) {
        QMenu* menu = form.PopupEsportaStampa->Menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().size(), 13);
        ModalLook popup;
        QTimer::singleShot(0, menu, [menu] {
            EXPECT_TRUE(menu->isVisible());
            menu->close();
        });
        Click(form.BtnEsporta);
    });
}

TEST_F(AnteprimaStampaTest, ContextVariablesPrintEmptyAndAnEmptyListHasNoRows)
{
    tracks.Tracks.clear();
    Preview([&](TFormAnteprimaStampa& form) {
        EXPECT_EQ(form.EditPagina->Caption(), "1/1");
        QVariant value;
        form.ReportGetValue(QStringLiteral("ContestoStampa.Anything"), value);
        EXPECT_EQ(value, QVariant(QString()));
        QVariant other;
        form.ReportGetValue(QStringLiteral("Other.Name"), other);
        EXPECT_FALSE(other.isValid());
        for (const TReportRecord& record : form.Report->Prepared().Pages.at(0).Records)
            EXPECT_FALSE(record.Text.contains(QStringLiteral("ContestoStampa")));
    });
}

TEST_F(AnteprimaStampaTest, ATemplateOfAnotherFormatGivesTheErrorBoxAndNoWindow)
{
    const QString file = temp.Write(QStringLiteral("Tracks.English.frf"), "\x17\x00FRF binary template");
    ASSERT_TRUE(CreateFormAnteprimaStampa(QStringLiteral("English")));
    QPointer<TFormAnteprimaStampa> form = FormAnteprimaStampa;
    form->Execute(file);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    ASSERT_EQ(boxes->boxes.size(), 1);
    EXPECT_TRUE(boxes->boxes[0].text.startsWith(QStringLiteral("Errore nella generazione dell'anteprima.\n")));
    EXPECT_TRUE(boxes->boxes[0].text.contains(QStringLiteral("(line 1, column ")));
}

TEST_F(AnteprimaStampaTest, TheToolBarGoesToTopOrBottomOnly)
{
    Preview([&](TFormAnteprimaStampa& form) {
        EXPECT_FALSE(form.BarraPulsantiStampa->SetAlign(alLeft));
        EXPECT_FALSE(form.BarraPulsantiStampa->SetAlign(alRight));
        EXPECT_TRUE(form.BarraPulsantiStampa->SetAlign(alBottom));
        QApplication::processEvents();
        EXPECT_GT(form.BarraPulsantiStampa->y(), form.Anteprima->y());
        EXPECT_TRUE(form.BarraPulsantiStampa->SetAlign(alTop));
        QApplication::processEvents();
        EXPECT_LT(form.BarraPulsantiStampa->y(), form.Anteprima->y());
    });
}

// The panel at the bar's right end holds the close button and the bar's free room: a double
// click there, where the user sees nothing but the bar, writes the dump.
TEST_F(AnteprimaStampaTest, ADoubleClickOnTheBarsFreeRoomDumpsTheTextsToTheUserTempFolder)
{
    const QString dumpFile = GetUserAppDataSubDir(QStringLiteral("Temp")) + QStringLiteral("ante.txt");
    Preview([&](TFormAnteprimaStampa& form) {
        ASSERT_TRUE(WaitFor([&] { return form.isMaximized() && form.BtnChiudiPagina->isVisible(); }));
        // Half-way between the search button and the close button, at the bar's height.
        const QRect search(form.BtnRicerca->mapTo(&form, QPoint(0, 0)), form.BtnRicerca->size());
        const QPoint close = form.BtnChiudiPagina->mapTo(&form, QPoint(0, 0));
        ASSERT_GT(close.x() - search.right(), 100) << "no free room on the bar";
        const QPoint free((search.right() + close.x()) / 2, search.center().y());
        QWidget* hit = form.childAt(free);
        ASSERT_EQ(hit, form.PannelloAllineaDestra) << (hit ? hit->metaObject()->className() : "nothing");
        QTest::mouseDClick(hit, Qt::LeftButton, {}, hit->mapFrom(&form, free));
        EXPECT_TRUE(form.isVisible());
    });
    const QString dump = QString::fromUtf8(ReadFile(dumpFile));
    EXPECT_TRUE(dump.contains(QStringLiteral("FormAnteprimaStampa.BtnStampa.Hint="))) << dump.toStdString();
}

// Help opens when F1 is let go, as the window's key-up handler has it, from wherever the focus is.
TEST_F(AnteprimaStampaTest, F1OpensTheWindowsHelpPageWhenReleased)
{
    const QString page = temp.File("Kestrun/Help/FormAnteprimaStampa.htm");
    Preview([&](TFormAnteprimaStampa& form) {
        // Keys reach the active window's focus: the test waits for both before it presses.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, GenerousWaitMs));
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus ? focus : &form;
        QTest::keyPress(target, Qt::Key_F1);
        EXPECT_FALSE(QFile::exists(page)) << "the press alone opened help";
        QTest::keyRelease(target, Qt::Key_F1);
        // Without a page of its own, the window gets a placeholder page and no viewer starts.
        EXPECT_TRUE(QFile::exists(page));
        QFile::remove(page);
        ASSERT_TRUE(FocusForKeys(*form.EditRicerca));
        QTest::keyClick(form.EditRicerca, Qt::Key_F1);
        EXPECT_TRUE(QFile::exists(page)) << "F1 in the search text";
    });
}

TEST(Contesto, GetValueReadsTheNamedLine)
{
    TContesto context(QStringLiteral("ContestoStampa"));
    context.List()->Add(QStringLiteral("Title=A=B"));
    EXPECT_EQ(context.GetValue(QStringLiteral("title")), "A=B");
    EXPECT_EQ(context.GetValue(QStringLiteral("None")), "");
    EXPECT_EQ(context.Name(), "ContestoStampa");
}

} // namespace
