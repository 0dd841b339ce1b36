// Every export of a three-page track list, each read back by a reader of its own.

#include "ReportTestKit.h"
#include "../core/ConfigTestFixture.h"

#include "Support/gui/ReportExports.h"
#include "support/ExternalTools.h"
#include "support/FileSizeLimit.h"
#include "support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture: its own folder, 80 tracks and a report prepared from the shipped
// English template when the fixture is built, which the tests expect to fill three pages. Members
// are built in declaration order, so tracks exists before report is prepared. A test that edits
// tracks must call PreparedTracks again before exporting, because report keeps what it was
// prepared with.
class ReportExports : public ::testing::Test {
protected:
    // Several tests list this folder's files, so nothing but the export under test may be written
    // here.
    TempFolder temp;
    // Track 2 carries the markup title and the length 1:15:00. Track 80 has the length 3:20,
    // because lengths run 3:(i % 60).
    TestTracksDataSet tracks{80};
    TPreparedReport report = PreparedTracks(tracks);

    // For a format that writes one file per page, path is only the base name: a report of several
    // pages writes list_1.ext, list_2.ext and so on, and never creates path itself. The returned
    // path is therefore not always an existing file.
    QString Export(TReportExportFormat format, const QString& name)
    {
        const QString path = temp.File(name);
        ExportReport(report, format, path);
        return path;
    }

    // Every title of the list, in order.
    QStringList Titles() const
    {
        QStringList titles;
        for (const TestTrack& track : tracks.Tracks)
            titles << track.Title;
        return titles;
    }

    // Each title appears in text, in the list's order.
    void ExpectTitlesInOrder(const QString& text) const
    {
        // Each search starts just past the end of the previous match, so every title must come
        // after the one before it. For example, if "Song 1" is found at 100, the search for "Song
        // 2" starts at 106. This also keeps "Song 1" from matching inside a later "Song 10".
        qsizetype at = 0;
        for (const QString& title : Titles()) {
            const qsizetype found = text.indexOf(title, at);
            // ASSERT in a void helper only leaves the helper. The calling test goes on, with the
            // failure recorded.
            ASSERT_GE(found, 0) << title.toStdString() << " after " << at;
            at = found + title.size();
        }
    }
};

// pdftotext with -layout keeps columns in place and writes to standard output ("-"), ending each
// page with a form feed. A non-zero exit is reported, but whatever output there is still gets
// returned.
QString PdfText(const QString& pdf)
{
    const ToolRun run = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return run.output;
}

TEST_F(ReportExports, PdfHoldsTheTextInPageOrderWithEmbeddedFonts)
{
    const QString pdf = Export(TReportExportFormat::Pdf, QStringLiteral("list.pdf"));
    const QString text = PdfText(pdf);
    ExpectTitlesInOrder(text);
    EXPECT_TRUE(text.contains(QStringLiteral("1:15:00")));
    // The empty piece after the last form feed is dropped, so three pages give exactly three
    // parts.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1)));
    // pdffonts prints two heading lines and then one line per font. A font counts as embedded when
    // its "emb" column reads yes.
    const ToolRun fonts = RunTool(QStringLiteral("pdffonts"), {pdf});
    ASSERT_EQ(fonts.exitCode, 0);
    const QStringList lines = fonts.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    // Without this check, a PDF with no fonts at all would pass the loop without checking
    // anything.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << "not embedded: " << line.toStdString();
}

TEST_F(ReportExports, ImagePdfHoldsOneImagePerPageAndNoText)
{
    const QString pdf = Export(TReportExportFormat::ImagePdf, QStringLiteral("images.pdf"));
    // pdfimages -list prints two heading lines and then one line per image, with the page number
    // in its first column. Three lines numbered 1, 2 and 3 therefore mean exactly one image on
    // each page.
    const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_EQ(images.exitCode, 0);
    const QStringList lines = images.output.split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].split(u' ', Qt::SkipEmptyParts).at(0), QString::number(i + 1));
    // With no text layer, pdftotext gives nothing but whitespace and form feeds, and trimming
    // removes all of it.
    EXPECT_TRUE(PdfText(pdf).trimmed().isEmpty());
}

TEST_F(ReportExports, PicturesArePagesOfTheirOwnFiles)
{
    // The script prints, for each file, the format, the mode and the pixel size that Pillow reads
    // from it.
    const char* const script = R"(
import sys
from PIL import Image
for path in sys.argv[1:]:
    with Image.open(path) as image:
        print(image.format, image.mode, image.size[0], image.size[1])
)";
    // Each case pairs a format and extension with the line expected for every page; BMP pages come
    // back in palette mode "P".
    for (const auto& [format, ext, expected] : {std::tuple{TReportExportFormat::Bmp, "bmp", "BMP P 794 1123"},
                                                std::tuple{TReportExportFormat::Jpeg, "jpg", "JPEG RGB 794 1123"}}) {
        SCOPED_TRACE(ext);
        Export(format, QStringLiteral("list.%1").arg(QString::fromLatin1(ext)));
        QStringList files;
        // Pages are named from 1 upward, with an underscore after the base name.
        for (int page = 1; page <= 3; ++page)
            files << temp.File(QStringLiteral("list_%1.%2").arg(page).arg(QString::fromLatin1(ext)));
        // When there are several pages, no file is written under the chosen name itself.
        EXPECT_FALSE(QFile::exists(temp.File(QStringLiteral("list.%1").arg(QString::fromLatin1(ext)))));
        const ToolRun run = RunPython(QString::fromLatin1(script), files);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // All three pages must give the same line.
        EXPECT_EQ(run.output.split(u'\n', Qt::SkipEmptyParts), QStringList(3, QString::fromLatin1(expected)));
    }
}

TEST_F(ReportExports, AOnePageReportKeepsTheChosenName)
{
    // With only three tracks the report fits on one page, so the export keeps the chosen name and
    // adds no page number.
    tracks.Tracks.resize(3);
    report = PreparedTracks(tracks);
    Export(TReportExportFormat::Jpeg, QStringLiteral("one.jpg"));
    EXPECT_TRUE(QFile::exists(temp.File("one.jpg")));
    // The list must not include a list_1.jpg beside one.jpg.
    EXPECT_EQ(QDir(temp.Path()).entryList(QDir::Files), QStringList{QStringLiteral("one.jpg")});
}

TEST_F(ReportExports, TextIsAGridWithFormFeedsBetweenPages)
{
    // The file is read as bytes and decoded as UTF-8.
    const QString text = QString::fromUtf8(ReadFile(Export(TReportExportFormat::Txt, QStringLiteral("list.txt"))));
    ExpectTitlesInOrder(text);
    // There are two form feeds for three pages: one between each pair of pages and none after the
    // last, unlike the PDF text.
    EXPECT_EQ(text.count(u'\f'), 2);
    // Texts of one band at different heights keep lines of their own.
    EXPECT_TRUE(text.contains(QStringLiteral("Track list")));
    EXPECT_TRUE(text.contains(QStringLiteral("The Band - The Album")));
    // Columns line up: each song's length ends where the header's "Length" ends.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const QString header = lines.filter(QStringLiteral("Length")).value(0);
    const QString longTrack = lines.filter(QStringLiteral("1:15:00")).value(0);
    ASSERT_FALSE(header.isEmpty());
    // An index plus the text's length gives the column where the text ends. "Length" has 6
    // characters and "1:15:00" has 7, so if the header's "Length" starts at 50 and ends at 56,
    // "1:15:00" must start at 49. This checks that the column is right-aligned.
    EXPECT_EQ(header.indexOf(QStringLiteral("Length")) + 6, longTrack.indexOf(QStringLiteral("1:15:00")) + 7);
}

TEST_F(ReportExports, CsvGivesTheExactCells)
{
    const QString csv = Export(TReportExportFormat::Csv, QStringLiteral("list.csv"));
    // The file starts with the UTF-8 byte order mark, which the reader's utf-8-sig encoding strips
    // again.
    EXPECT_TRUE(ReadFile(csv).startsWith("\xEF\xBB\xBF"));
    // Each row is printed with its cells joined by '|', so the assertions read whole rows.
    const ToolRun run = RunPython(QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f):
        print('|'.join(row))
)"),
                                  {csv});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList rows = run.output.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(rows.contains(QStringLiteral("#|Title|Length")));
    // The markup title holds a comma and double quotes. It must come back whole, which means it
    // was quoted correctly.
    EXPECT_TRUE(rows.contains(QStringLiteral("2|%1|1:15:00").arg(MarkupTitle())));
    EXPECT_TRUE(rows.contains(QStringLiteral("80|Song 80|3:20")));
    // The pattern counts only rows that start with a number, which leaves out the "#" header, and
    // requires exactly one row per track.
    EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^\\d+\\|"))).size(), 80);
}

TEST_F(ReportExports, XlsGivesTheSameCellsWithNumbersAsNumbers)
{
    const QString xls = Export(TReportExportFormat::Xls, QStringLiteral("list.xls"));
    // Number cells are printed as 'n' followed by their value. "n2" then shows that the track
    // number was stored as a number, while "1:15:00" stayed text.
    const ToolRun run = RunPython(QStringLiteral(R"(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
for r in range(sheet.nrows):
    print('|'.join(('n%g' % c.value) if c.ctype == xlrd.XL_CELL_NUMBER else c.value for c in sheet.row(r)))
)"),
                                  {xls});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList rows = run.output.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(rows.contains(QStringLiteral("#|Title|Length")));
    EXPECT_TRUE(rows.contains(QStringLiteral("n2|%1|1:15:00").arg(MarkupTitle())));
    EXPECT_TRUE(rows.contains(QStringLiteral("n80|Song 80|3:20")));
}

// Titles from a CDDB server that a spreadsheet would run as formulas are read as text; a
// negative number stays a number.
TEST_F(ReportExports, CsvKeepsFormulaLikeTextsAsText)
{
    // These titles replace those of tracks 1 to 6, including the markup title of track 2.
    const QStringList titles = {QStringLiteral("=HYPERLINK(\"http://example.org/x\",\"Click\")"), QStringLiteral("+1+2"),
                                QStringLiteral("-5"), QStringLiteral("@SUM(A1:A9)"), QStringLiteral("-x, y"),
                                QStringLiteral("a=b")};
    for (int i = 0; i < titles.size(); ++i)
        tracks.Tracks[size_t(i)].Title = titles[i];
    report = PreparedTracks(tracks);
    const QString csv = Export(TReportExportFormat::Csv, QStringLiteral("list.csv"));
    const ToolRun run = RunPython(QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f):
        if len(row) > 1 and row[0].isdigit():
            print(row[1])
)"),
                                  {csv});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // An apostrophe is put in front of a text that starts with =, + or @, and of one that starts
    // with '-' without being a number. "-5" is a number and stays as it is, and "a=b" does not
    // start with any of these signs. The first six data rows are the six edited tracks.
    EXPECT_EQ(run.output.split(u'\n').mid(0, titles.size()),
              (QStringList{QStringLiteral("'=HYPERLINK(\"http://example.org/x\",\"Click\")"), QStringLiteral("'+1+2"),
                           QStringLiteral("-5"), QStringLiteral("'@SUM(A1:A9)"), QStringLiteral("'-x, y"),
                           QStringLiteral("a=b")}));
}

// Only a decimal as the report prints it is a number; nan, inf, blanks and exponents are text.
TEST(ReportNumber, TakesOnlyPrintedDecimals)
{
    // Under US English the decimal sign is a point.
    const ScopedLocale english(QLocale::English, QLocale::UnitedStates);
    // Accepted numbers: "-0" compares equal to 0.0, and leading zeros are allowed, so "007" reads
    // as 7.
    for (const auto& [text, value] : {std::pair{"12", 12.0}, std::pair{"-5", -5.0}, std::pair{"0.25", 0.25},
                                      std::pair{"-0", 0.0}, std::pair{"007", 7.0}}) {
        EXPECT_EQ(ReportNumber(QString::fromLatin1(text)), value) << text;
    }
    // Rejected texts: spaces at either end, signs other than a single leading '-', exponents,
    // special values, a missing digit on either side of the point, hexadecimal, grouping and
    // digits that are not ASCII.
    for (const char* text : {"NaN", "nan", "inf", "-inf", "Infinity", " 12", "12 ", "1e5", "+5", "5-", "--5", "1.2.3",
                             "1.", ".5", "-", "", "0x10", "12,5", "1 000", "12\n", "\u0661\u0662"}) {
        EXPECT_FALSE(ReportNumber(QString::fromUtf8(text))) << text;
    }
    // An Italian report prints the decimal comma.
    const ScopedLocale italian(QLocale::Italian, QLocale::Italy);
    // Under Italian the comma is the decimal sign.
    EXPECT_EQ(ReportNumber(QStringLiteral("-12,5")), -12.5);
    // A point is still read as a decimal point and not as grouping, so "12.5" gives 12.5 and not
    // 125.
    EXPECT_EQ(ReportNumber(QStringLiteral("12.5")), 12.5);
    // A number may hold only one decimal sign, whichever of the two it is.
    EXPECT_FALSE(ReportNumber(QStringLiteral("1,2,3")));
    EXPECT_FALSE(ReportNumber(QStringLiteral("1.2,3")));
}

// Titles that a lax number parse would take for numbers: both exports keep them as texts.
class ReportNumberCells : public ReportExports {
protected:
    // These titles replace those of tracks 1 to 6. Only "12" and "-5" are decimals as the report
    // prints them.
    const QStringList titles = {QStringLiteral("NaN"), QStringLiteral("-inf"), QStringLiteral(" 12"),
                                QStringLiteral("1e5"), QStringLiteral("12"), QStringLiteral("-5")};

    // The base fixture has already prepared report with the old titles, so it is prepared again
    // after they are replaced.
    ReportNumberCells()
    {
        for (int i = 0; i < titles.size(); ++i)
            tracks.Tracks[size_t(i)].Title = titles[i];
        report = PreparedTracks(tracks);
    }
};

TEST_F(ReportNumberCells, XlsStoresOnlyDecimalsAsNumbers)
{
    const QString xls = Export(TReportExportFormat::Xls, QStringLiteral("list.xls"));
    // Only rows whose first cell is a number are data rows. For each, the script prints whether
    // the title cell was stored as a number or as text.
    const ToolRun run = RunPython(QStringLiteral(R"(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
for r in range(sheet.nrows):
    if sheet.cell_type(r, 0) == xlrd.XL_CELL_NUMBER:
        cell = sheet.cell(r, 1)
        print(('number %r' % cell.value) if cell.ctype == xlrd.XL_CELL_NUMBER else ('text [%s]' % cell.value))
)"),
                                  {xls});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.output.split(u'\n').mid(0, titles.size()),
              (QStringList{"text [NaN]", "text [-inf]", "text [ 12]", "text [1e5]", "number 12.0", "number -5.0"}));
}

TEST_F(ReportNumberCells, CsvKeepsTheApostropheOfEveryTextThatLooksLikeAFormula)
{
    const QString csv = Export(TReportExportFormat::Csv, QStringLiteral("list.csv"));
    // Titles are printed in brackets so that a leading space stays visible.
    const ToolRun run = RunPython(QStringLiteral(R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f):
        if len(row) > 1 and row[0].isdigit():
            print('[%s]' % row[1])
)"),
                                  {csv});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Only "-inf" gets an apostrophe, because it starts with '-' and is not a number. "NaN", " 12"
    // and "1e5" start with no formula sign and stay as they are.
    EXPECT_EQ(run.output.split(u'\n').mid(0, titles.size()),
              (QStringList{"[NaN]", "['-inf]", "[ 12]", "[1e5]", "[12]", "[-5]"}));
}

// A cell longer than one record goes on in the records that follow; one longer than a cell may
// be is cut at the limit.
TEST_F(ReportExports, XlsKeepsLongCellsUpToTheFormatsLimit)
{
    QString longest;
    // The text mixes ASCII, an accented letter and an emoji stored as a surrogate pair, until it
    // reaches at least 70000 UTF-16 units.
    for (int i = 0; longest.size() < 70000; ++i)
        longest += QStringLiteral("%1 caf\u00e9 \U0001F3B5 ").arg(i);
    // 10001 units go into tracks 2 and 3.
    const QString twoRecords = longest.left(10001);
    tracks.Tracks[0].Title = longest;
    tracks.Tracks[1].Title = twoRecords;
    tracks.Tracks[2].Title = twoRecords;
    report = PreparedTracks(tracks);
    const QString xls = Export(TReportExportFormat::Xls, QStringLiteral("list.xls"));
    // The first four data titles are written to a UTF-8 file instead of being printed, so the
    // emoji comes back exactly.
    const ToolRun run = RunPython(QStringLiteral(R"(
import sys, xlrd
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
titles = [sheet.cell_value(r, 1) for r in range(sheet.nrows) if sheet.cell_type(r, 0) == xlrd.XL_CELL_NUMBER]
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    out.write('\n'.join(titles[:4]))
)"),
                                  {xls, temp.File(QStringLiteral("titles.txt"))});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList titles = QString::fromUtf8(ReadFile(temp.File(QStringLiteral("titles.txt")))).split(u'\n');
    ASSERT_EQ(titles.size(), 4);
    // The cut is 32767 UTF-16 units, or 32766 when unit 32766 begins a surrogate pair. Cutting
    // there at 32767 would leave half an emoji at the end.
    const QString cut = longest.left(longest.at(32766).isHighSurrogate() ? 32766 : 32767);
    EXPECT_EQ(titles[0].size(), cut.size());
    EXPECT_TRUE(titles[0] == cut);
    EXPECT_TRUE(titles[1] == twoRecords);
    EXPECT_TRUE(titles[2] == twoRecords);
    // Track 4 must keep its own title, which shows that the continued records did not shift the
    // rows after them.
    EXPECT_EQ(titles[3], QStringLiteral("Song 4"));
}

// A page that cannot be written replaces no earlier file and leaves none of its export.
TEST_F(ReportExports, AFailedPageReplacesNoFileAndLeavesNoPage)
{
    // These are the formats that write one file per page.
    for (const auto& [format, ext] : {std::pair{TReportExportFormat::Bmp, "bmp"}, std::pair{TReportExportFormat::Jpeg, "jpg"},
                                      std::pair{TReportExportFormat::Emf, "emf"}, std::pair{TReportExportFormat::Wmf, "wmf"}}) {
        SCOPED_TRACE(ext);
        // Each format gets a folder of its own, so files left by one case cannot hide another.
        const TempFolder folder;
        // A page 1 from an earlier export already sits under the name the new export will use.
        const QString first = folder.Write(QStringLiteral("list_1.%1").arg(QLatin1String(ext)), "the user's page 1");
        // A folder where page 2 should go.
        ASSERT_TRUE(QDir().mkpath(folder.File(QStringLiteral("list_2.%1").arg(QLatin1String(ext)))));
        // The export must throw, and its message must name page 2.
        try {
            ExportReport(report, format, folder.File(QStringLiteral("list.%1").arg(QLatin1String(ext))));
            ADD_FAILURE() << "exported";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains(QStringLiteral("list_2."))) << error.Message().toStdString();
        }
        // Page 1 comes before the failing page 2, yet its old content must stay.
        EXPECT_EQ(ReadFile(first), "the user's page 1");
        // Hidden files are listed too, so a leftover temporary whose name starts with a dot would
        // also show. The blocking folder for list_2 is not a file, so it is left out of the list.
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("list_1.%1").arg(QLatin1String(ext))});
    }
}

// A disk that fills near the end of the file: the size limit falls in the last bytes written,
// which a buffered save would still hold when it renames its temporary into place.
class FullDiskExports : public ReportExports {
protected:
    // This is how many bytes short of the largest file the size limit is set.
    static constexpr qint64 kRoomMissing = 1500;

    // Exports to path under a disk that fills kRoomMissing bytes before the largest file of
    // the export would end; the message of the failure.
    QString ExportToAFullDisk(TReportExportFormat format, const QString& path)
    {
        // A trial export in a separate folder measures the files the real export will write.
        const TempFolder trial;
        const QString trialPath = trial.File(QFileInfo(path).fileName());
        ExportReport(report, format, trialPath);
        qint64 largest = 0;
        // For a format that writes one page per file, ReportExportFiles lists every page, and the
        // limit follows the largest of them.
        for (const QString& file : ReportExportFiles(report, format, trialPath))
            largest = std::max(largest, QFileInfo(file).size());
        // The limit below must stay positive.
        EXPECT_GT(largest, kRoomMissing);
        try {
            // The limit holds only inside the try block, so the catch and any reads that follow
            // run without it. For example, a largest file of 40000 bytes sets the limit at 38500.
            const FileSizeLimit fullDisk(rlim_t(largest - kRoomMissing));
            ExportReport(report, format, path);
        } catch (const Exception& error) {
            return error.Message();
        }
        // If nothing was thrown, this reports a failure and returns an empty message.
        ADD_FAILURE() << "exported";
        return QString();
    }
};

TEST_F(FullDiskExports, AnExportLeavesTheEarlierFileAsItWas)
{
    for (const auto& [format, name] : {std::pair{TReportExportFormat::Csv, "list.csv"},
                                       std::pair{TReportExportFormat::Pdf, "list.pdf"},
                                       std::pair{TReportExportFormat::Xls, "list.xls"}}) {
        SCOPED_TRACE(name);
        const TempFolder folder;
        // An earlier file from the user sits at the export's own path.
        const QString path = folder.Write(QString::fromLatin1(name), "the user's own list");
        const QString message = ExportToAFullDisk(format, path);
        // The message must name the file and say that it was too large.
        EXPECT_TRUE(message.contains(path) && message.contains(QStringLiteral("too large"))) << message.toStdString();
        EXPECT_EQ(ReadFile(path), "the user's own list");
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(name)});
    }
}

TEST_F(FullDiskExports, APageSetLeavesEveryEarlierPageAsItWas)
{
    for (const auto& [format, ext] : {std::pair{TReportExportFormat::Emf, "emf"}, std::pair{TReportExportFormat::Wmf, "wmf"},
                                      std::pair{TReportExportFormat::Jpeg, "jpg"}}) {
        SCOPED_TRACE(ext);
        const TempFolder folder;
        QStringList pages;
        // Three earlier pages from the user take the names the export will write.
        for (int page = 1; page <= 3; ++page)
            pages << folder.Write(QStringLiteral("list_%1.%2").arg(page).arg(QLatin1String(ext)),
                                  QStringLiteral("the user's page %1").arg(page).toUtf8());
        const QString message = ExportToAFullDisk(format, folder.File(QStringLiteral("list.%1").arg(QLatin1String(ext))));
        EXPECT_TRUE(message.contains(QStringLiteral("too large"))) << message.toStdString();
        for (int page = 1; page <= 3; ++page)
            EXPECT_EQ(ReadFile(pages[page - 1]), QStringLiteral("the user's page %1").arg(page).toUtf8());
        // Only the three pages are left, with no temporary beside them.
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary left";
    }
}

TEST_F(ReportExports, RtfReadsBackAsTheText)
{
    for (const auto format : {TReportExportFormat::RtfText, TReportExportFormat::Rtf}) {
        // Both formats are written to the same name, so the second export replaces the first.
        const QString rtf = Export(format, QStringLiteral("list.rtf"));
        // unrtf writes the text in Latin-1: the titles are compared up to their accent.
        EXPECT_TRUE(ReadFile(rtf).contains("caf\\'e9"));
        const ToolRun run = RunTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), rtf});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // Once unrtf's Latin-1 output has been decoded, é comes back as U+FFFD. It is put back
        // before the titles are matched.
        ExpectTitlesInOrder(QString(run.output).replace(QStringLiteral("caf\uFFFD"), QStringLiteral("caf\u00E9")));
        EXPECT_TRUE(run.output.contains(QStringLiteral("1:15:00")));
    }
}

TEST_F(ReportExports, HtmlIsValidAndHoldsTheTitles)
{
    for (const auto format : {TReportExportFormat::HtmlText, TReportExportFormat::Html}) {
        const QString html = Export(format, QStringLiteral("list.html"));
        // With -e tidy reports only errors and with -q it drops its summary. Any warning or error
        // makes its exit code non-zero.
        const ToolRun tidy = RunTool(QStringLiteral("tidy"), {QStringLiteral("-e"), QStringLiteral("-q"), html});
        EXPECT_EQ(tidy.exitCode, 0) << tidy.errors.toStdString();
        // The script prints each text node that is not blank, trimmed and with its character
        // references decoded.
        const ToolRun run = RunPython(QStringLiteral(R"(
import sys
from html.parser import HTMLParser
class Texts(HTMLParser):
    def handle_data(self, data):
        if data.strip():
            print(data.strip())
with open(sys.argv[1], encoding='utf-8') as f:
    Texts().feed(f.read())
)"),
                                      {html});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ExpectTitlesInOrder(run.output);
        if (format == TReportExportFormat::Html) {
            // In the Html format the markup title must come back as one whole, decoded text node.
            EXPECT_TRUE(run.output.split(u'\n').contains(MarkupTitle()));
        }
    }
}

TEST_F(ReportExports, MetafilesConvertToSvgHoldingTheTitles)
{
    for (const auto& [format, ext, converter] : {std::tuple{TReportExportFormat::Wmf, "wmf", "wmf2svg"},
                                                   std::tuple{TReportExportFormat::Emf, "emf", "emf2svg-conv"}}) {
        SCOPED_TRACE(ext);
        Export(format, QStringLiteral("list.%1").arg(QString::fromLatin1(ext)));
        QString svgs;
        for (int page = 1; page <= 3; ++page) {
            const QString file = temp.File(QStringLiteral("list_%1.%2").arg(page).arg(QString::fromLatin1(ext)));
            const QString svg = file + QStringLiteral(".svg");
            // The two converters take their input and output paths in different argument orders.
            const QStringList arguments = QString::fromLatin1(converter) == u"wmf2svg"
                                            ? QStringList{QStringLiteral("-o"), svg, file}
                                            : QStringList{QStringLiteral("-i"), file, QStringLiteral("-o"), svg};
            const ToolRun run = RunTool(QString::fromLatin1(converter), arguments);
            ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
            // The text of all three pages is joined, so a title is found whichever page it is on.
            svgs += QString::fromUtf8(ReadFile(svg));
        }
        for (const QString& title : Titles())
            if (title != MarkupTitle()) {
                EXPECT_TRUE(svgs.contains(title)) << title.toStdString();
            }
        // wmf2svg copies a text as it stands, without escaping or decoding it.
        EXPECT_TRUE(svgs.contains(QStringLiteral("Tom & Jerry <live> \"x\", caf")));
        EXPECT_TRUE(svgs.contains(QStringLiteral("1:15:00")));
    }
}

TEST_F(ReportExports, AFailedWriteRaisesAndLeavesNoFile)
{
    // A file where the folder should be: nothing can be written below it.
    const QString blocker = temp.Write(QStringLiteral("blocker"), "x");
    // The three formats cover a text export, a table export and one that writes one file per page.
    for (const auto format : {TReportExportFormat::Pdf, TReportExportFormat::Csv, TReportExportFormat::Bmp}) {
        try {
            ExportReport(report, format, blocker + QStringLiteral("/list.out"));
            ADD_FAILURE() << "exported";
        } catch (const Exception& error) {
            // Only the prefix up to "list" is checked, because the page file of the BMP export is
            // named list_1.bmp and not list.out.
            EXPECT_TRUE(error.Message().contains(blocker + QStringLiteral("/list"))) << error.Message().toStdString();
        }
    }
    // No file was created beside the blocker.
    EXPECT_EQ(QDir(temp.Path()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")});
}

} // namespace
