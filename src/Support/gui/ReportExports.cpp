/*
 * Writes a prepared report in each export format. PDF and image exports paint the pages with
 * PaintReportPage, and EMF and WMF pages come from PageToEmf and PageToWmf. The text formats read
 * the text records instead. The plain text export places them on a character grid; CSV, RTF and
 * HTML group them into rows through ReportRows. Every file is written through TFileReplacement or
 * ReplaceFileContent, and every write failure reported back ends in Fail's Exception.
 */
#include "Support/gui/ReportExports.h"

#include "Support/core/Supportlanguage.h"
#include "Support/gui/ReportMetafiles.h"
#include "Support/gui/ReportXls.h"
#include "vcl/core/Exception.h"
#include "vcl/core/FileReplacement.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <memory>

namespace {

// At 96 dpi a 210 mm wide page becomes qRound(210 × 96 / 25.4) = 794 pixels.
constexpr double ImageDpi = 96;
// 1200 dpi is 47.24 painter pixels per millimetre on each PDF page.
constexpr double PdfDpi = 1200;
// The character grid of the text export.
constexpr double GridColumnMm = 1.8;
constexpr double GridLineMm = 4.2;

// The message is looked up by its key with the literal as fallback, {0} taking the path and {1}
// the reason.
[[noreturn]] void Fail(const QString& path, const QString& reason)
{
    throw Exception(TranslateFormat(QStringLiteral("MSG_REPORT_EXPORT_FAILED"),
                                    QStringLiteral("Impossibile esportare il report in \"{0}\": {1}"), {path, reason}));
}

// Rounding both sides to whole pixels can make the image up to half a pixel larger or smaller than
// the page.
QImage PageImage(const TReportPage& page, double dpi)
{
    const double pixelsPerMm = dpi / MmPerInch;
    QImage image(qRound(page.Size.width() * pixelsPerMm), qRound(page.Size.height() * pixelsPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintReportPage(painter, page, pixelsPerMm);
    return image;
}

// Draws each page on its own page of a PDF; draw gets the painter and the page's pixels per mm.
void WritePdf(const TPreparedReport& report, const QString& path,
              const std::function<void(QPainter&, const TReportPage&, double)>& draw)
{
    // The writer writes into the replacement's device. A Fail thrown inside the lambda leaves
    // SaveReportFile before it reaches Commit.
    SaveReportFile(path, [&](QIODevice& device) {
        QPdfWriter writer(&device);
        writer.setResolution(int(PdfDpi));
        writer.setCreator(QStringLiteral("Kestrun"));
        QPainter painter;
        for (size_t i = 0; i < report.Pages.size(); ++i) {
            const TReportPage& page = report.Pages[i];
            // Size and zero margins are set before each begin or newPage, so every page gets its
            // own size and drawing starts at the page corner.
            writer.setPageSize(QPageSize(page.Size, QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
            // The first page starts the painter; each later page is opened with newPage.
            if (i == 0 ? !painter.begin(&writer) : !writer.newPage())
                Fail(path, QStringLiteral("the PDF writer refused the page"));
            draw(painter, page, PdfDpi / MmPerInch);
        }
        // With no pages the painter never began, so there is nothing to end.
        if (painter.isActive())
            painter.end();
    });
}

// The formats written as one file per page.
bool IsPageFileFormat(TReportExportFormat format)
{
    return format == TReportExportFormat::Bmp || format == TReportExportFormat::Jpeg || format == TReportExportFormat::Emf
        || format == TReportExportFormat::Wmf;
}

// Every page is written to a temporary file first and the pages are renamed into place only
// when all are written, so a failure replaces no earlier file; a rename that fails takes the
// pages already renamed away again.
void WritePageFiles(const TPreparedReport& report, const QString& path,
                    const std::function<QByteArray(const TReportPage&)>& pageBytes)
{
    const int pages = int(report.Pages.size());
    std::vector<std::unique_ptr<TFileReplacement>> files;
    for (int i = 0; i < pages; ++i) {
        // For three pages and "out.bmp" these are out_1.bmp to out_3.bmp.
        auto& file = files.emplace_back(std::make_unique<TFileReplacement>(ReportPageFileName(path, i, pages)));
        // pageBytes may itself throw, for example ImageBytes on an encoding error. That also
        // leaves the loop before any file is committed.
        if (!file->Write(pageBytes(report.Pages[i])))
            Fail(file->FileName(), file->ErrorString());
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i]->Commit()) {
            // Only files before i were already renamed into place; file i and later ones were not
            // committed.
            for (size_t written = 0; written < i; ++written)
                QFile::remove(files[written]->FileName());
            Fail(files[i]->FileName(), files[i]->ErrorString());
        }
}

// Encodes into an in-memory buffer, so a failing encoder has touched no file.
QByteArray ImageBytes(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw Exception(QStringLiteral("Cannot encode the page: %1").arg(writer.errorString()));
    return bytes;
}

// Cuts text to width, then pads. Width 5 and "ab" centred gives one space, "ab" and two spaces,
// with the odd space going right.
QString Padded(const QString& text, int width, Qt::Alignment alignment)
{
    const QString cut = text.left(width);
    const int room = width - int(cut.size());
    if (alignment & Qt::AlignRight)
        return QString(room, u' ') + cut;
    if (alignment & Qt::AlignHCenter)
        return QString(room / 2, u' ') + cut + QString(room - room / 2, u' ');
    return cut + QString(room, u' ');
}

// "\r\n" is replaced first, so it becomes one space rather than two.
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return line;
}

// The texts of a page sorted top to bottom, then left to right.
std::vector<const TReportRecord*> TextsInReadingOrder(const TReportPage& page)
{
    // Blank texts are dropped. stable_sort keeps record order for texts at the same position.
    std::vector<const TReportRecord*> texts;
    for (const TReportRecord& record : page.Records)
        if (record.Kind == TReportObjectKind::Text && !record.Text.trimmed().isEmpty())
            texts.push_back(&record);
    std::stable_sort(texts.begin(), texts.end(), [](const TReportRecord* a, const TReportRecord* b) {
        return std::pair(a->Box.top(), a->Box.left()) < std::pair(b->Box.top(), b->Box.left());
    });
    return texts;
}

QString PageText(const TReportPage& page)
{
    std::map<int, QString> lines;
    int line = -1;
    double lineTop = -1;
    for (const TReportRecord* record : TextsInReadingOrder(page)) {
        // Texts at one height share a line; each lower one gets a line of its own.
        if (line < 0 || record->Box.top() > lineTop + 0.05) {
            line = std::max(line + 1, qRound(record->Box.top() / GridLineMm));
            lineTop = record->Box.top();
        }
        QString& text = lines[line];
        // Left 18 mm and width 9 mm give column 10 and width 5.
        const int column = qRound(record->Box.left() / GridColumnMm);
        const int width = std::max(1, qRound(record->Box.width() / GridColumnMm));
        if (text.size() < column)
            text += QString(column - text.size(), u' ');
        // A text that overlaps the end of the line cuts off whatever was there from its column on.
        text = text.left(column) + Padded(OneLine(record->Text), width, record->Alignment);
    }
    QString result;
    int next = 0;
    for (const auto& [at, text] : lines) {
        // Lines skipped on the grid become empty CRLF lines.
        result += QString(at - next, u'\n').replace(u'\n', QStringLiteral("\r\n"));
        // Trailing blanks left by padding are stripped from each line.
        result += QString(text).remove(QRegularExpression(QStringLiteral("\\s+$"))) + QStringLiteral("\r\n");
        next = at + 1;
    }
    return result;
}

// A spreadsheet takes a text that begins so for a formula; a number is safe as it stands.
bool ReadAsFormula(const QString& text)
{
    // "=SUM(A1)" and "-abc" count as formulas; "-5" and "+3.5" are numbers and stay as they are.
    static const QString formulaStarts = QStringLiteral("=+-@");
    return !text.isEmpty() && formulaStarts.contains(text.front()) && !ReportNumber(text);
}

QString CsvCell(const QString& text)
{
    // An apostrophe in front makes spreadsheets read the cell as the text it is.
    const QString cell = ReadAsFormula(text) ? u'\'' + text : text;
    // Only cells with a comma, quote or line break are quoted, and inner quotes are doubled: a"b
    // becomes "a""b".
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\n') && !cell.contains(u'\r'))
        return cell;
    return u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString RtfText(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            result += u'\\' + QString(c);
        else if (c == u'\n')
            result += QStringLiteral("\\line ");
        else if (c == u'\r')
            continue;
        else if (c.unicode() < 0x80)
            result += c;
        else if (c.unicode() >= 0xA0 && c.unicode() <= 0xFF) // the same in Latin-1 and the ANSI code page
            result += QStringLiteral("\\'%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return result;
}

QString RtfAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("\\qr");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("\\qc");
    return QStringLiteral("\\ql");
}

// 1440 twips per inch, so 25.4 mm gives 1440 and 10 mm gives 567.
int Twips(double mm)
{
    return qRound(mm / MmPerInch * 1440);
}

QString HtmlAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

QString HtmlCellStyle(const TReportRecord& record)
{
    // Apostrophes are removed from the family because it is quoted with them. The font size goes
    // in points unchanged.
    return QStringLiteral("width:%1mm;font-family:'%2';font-size:%3pt;font-weight:%4;font-style:%5;text-align:%6")
        .arg(record.Box.width(), 0, 'f', 1)
        .arg(record.Font.Family.toHtmlEscaped().remove(u'\''))
        .arg(record.Font.Size)
        .arg(record.Font.Bold ? QStringLiteral("bold") : QStringLiteral("normal"))
        .arg(record.Font.Italic ? QStringLiteral("italic") : QStringLiteral("normal"))
        .arg(HtmlAlignment(record.Alignment));
}

QString HtmlRow(const std::vector<const TReportRecord*>& row, bool textOnly)
{
    if (textOnly) {
        QStringList cells;
        for (const TReportRecord* record : row)
            cells << record->Text.toHtmlEscaped();
        return QStringLiteral("<p>%1</p>\n").arg(cells.join(u' '));
    }
    QString cells;
    double right = 0;
    for (const TReportRecord* record : row) {
        if (record->Box.left() > right + 0.05)
            cells += QStringLiteral("<td style=\"width:%1mm\"></td>").arg(record->Box.left() - right, 0, 'f', 1);
        cells += QStringLiteral("<td style=\"%1\">%2</td>").arg(HtmlCellStyle(*record), record->Text.toHtmlEscaped());
        right = std::max(right, record->Box.right());
    }
    return QStringLiteral("<table><tr>%1</tr></table>\n").arg(cells);
}

} // namespace

// Formats of one file write only path.
QStringList ReportExportFiles(const TPreparedReport& report, TReportExportFormat format, const QString& path)
{
    if (!IsPageFileFormat(format))
        return {path};
    const int pages = int(report.Pages.size());
    QStringList files;
    for (int i = 0; i < pages; ++i)
        files << ReportPageFileName(path, i, pages);
    return files;
}

// "out.bmp" as page 0 of 3 gives "out_1.bmp", and "out" gives "out_1". Only the last suffix
// counts, so "a.tar.gz" gives "a.tar_1.gz".
QString ReportPageFileName(const QString& path, int page, int pages)
{
    if (pages <= 1)
        return path;
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return QStringLiteral("%1_%2%3").arg(base).arg(page + 1).arg(suffix.isEmpty() ? QString() : u'.' + suffix);
}

// write runs only when the replacement opened; Commit's result then decides whether Fail is
// raised.
void SaveReportFile(const QString& path, const std::function<void(QIODevice&)>& write)
{
    TFileReplacement file(path);
    if (file.IsGood())
        write(file.Device());
    if (!file.Commit())
        Fail(path, file.ErrorString());
}

void SaveReportFile(const QString& path, const QByteArray& content)
{
    QString reason;
    if (!ReplaceFileContent(path, content, &reason))
        Fail(path, reason);
}

std::optional<double> ReportNumber(const QString& text)
{
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    // The default locale's separator is turned into ".". Where it is ",", "3,5" reads as 3.5 and
    // "3.5" still does.
    const QString plain = QString(text).replace(QLocale().decimalPoint(), QStringLiteral("."));
    if (!decimal.match(plain).hasMatch())
        return std::nullopt;
    return plain.toDouble();
}

// Text records are grouped by BandRow, and groups whose texts are all blank are dropped. The map
// keeps the groups in BandRow order.
std::vector<std::vector<const TReportRecord*>> ReportRows(const TReportPage& page)
{
    std::map<int, std::vector<const TReportRecord*>> rows;
    for (const TReportRecord& record : page.Records)
        if (record.Kind == TReportObjectKind::Text)
            rows[record.BandRow].push_back(&record);
    std::erase_if(rows, [](const auto& row) {
        return std::all_of(row.second.begin(), row.second.end(), [](const TReportRecord* record) { return record->Text.trimmed().isEmpty(); });
    });
    std::vector<std::vector<const TReportRecord*>> result;
    for (auto& [bandRow, row] : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](const TReportRecord* a, const TReportRecord* b) { return a->Box.left() < b->Box.left(); });
        result.push_back(std::move(row));
    }
    return result;
}

// Pages are separated by form feeds and written as UTF-8.
QByteArray ReportToText(const TPreparedReport& report)
{
    QStringList pages;
    for (const TReportPage& page : report.Pages)
        pages << PageText(page);
    return pages.join(u'\f').toUtf8();
}

QByteArray ReportToCsv(const TPreparedReport& report)
{
    // The text starts with a byte order mark ahead of the UTF-8 content.
    QString csv = QStringLiteral("\uFEFF");
    for (const TReportPage& page : report.Pages)
        for (const auto& row : ReportRows(page)) {
            QStringList cells;
            for (const TReportRecord* record : row)
                cells << CsvCell(record->Text);
            csv += cells.join(u',') + QStringLiteral("\r\n");
        }
    return csv.toUtf8();
}

QByteArray ReportToRtf(const TPreparedReport& report, bool textOnly)
{
    // The first entry is font 0, the document default set by \deff0. Text only collects no other
    // fonts and prints everything in it.
    QStringList fonts{QStringLiteral("DejaVu Sans")};
    for (const TReportPage& page : report.Pages)
        for (const TReportRecord& record : page.Records)
            if (!textOnly && record.Kind == TReportObjectKind::Text && !fonts.contains(record.Font.Family))
                fonts << record.Font.Family;
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(RtfText(fonts[i]));
    rtf += QStringLiteral("}\n");
    for (size_t p = 0; p < report.Pages.size(); ++p) {
        if (p > 0)
            rtf += QStringLiteral("\\page\n");
        for (const auto& row : ReportRows(report.Pages[p])) {
            if (textOnly) {
                QStringList cells;
                for (const TReportRecord* record : row)
                    cells << RtfText(record->Text);
                rtf += QStringLiteral("\\pard ") + cells.join(QStringLiteral("\\tab ")) + QStringLiteral("\\par\n");
                continue;
            }
            // Each \cellx is a text's right edge in twips from the page's left edge, margin
            // included. \trgaph is half the space between cells in twips.
            rtf += QStringLiteral("\\trowd\\trgaph60");
            for (const TReportRecord* record : row)
                rtf += QStringLiteral("\\cellx%1").arg(Twips(record->Box.right()));
            rtf += u'\n';
            for (const TReportRecord* record : row)
                rtf += QStringLiteral("\\pard\\intbl%1{\\f%2\\fs%3%4%5 %6}\\cell\n")
                           .arg(RtfAlignment(record->Alignment))
                           .arg(fonts.indexOf(record->Font.Family))
                           .arg(qRound(record->Font.Size * 2))
                           .arg(record->Font.Bold ? QStringLiteral("\\b") : QString())
                           .arg(record->Font.Italic ? QStringLiteral("\\i") : QString())
                           .arg(RtfText(record->Text));
            rtf += QStringLiteral("\\row\n");
        }
    }
    rtf += QStringLiteral("}\n");
    // RtfText has escaped every character outside ASCII, font names included, so Latin-1 loses
    // nothing.
    return rtf.toLatin1();
}

QByteArray ReportToHtml(const TPreparedReport& report, bool textOnly)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Report</title>\n");
    // The full format sets fixed table layout and a page break after each page's div.
    if (!textOnly)
        html += QStringLiteral("<style>table{border-collapse:collapse;table-layout:fixed}td{padding:0 1mm;vertical-align:top}"
                               "div.page{page-break-after:always;margin-bottom:10mm}</style>\n");
    html += QStringLiteral("</head>\n<body>\n");
    for (const TReportPage& page : report.Pages) {
        html += QStringLiteral("<div class=\"page\">\n");
        for (const auto& row : ReportRows(page))
            html += HtmlRow(row, textOnly);
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

// ImagePdf draws each page as a 150 dpi image stretched over the PDF page. BMP pages are converted
// to 8-bit indexed colour before encoding.
void ExportReport(const TPreparedReport& report, TReportExportFormat format, const QString& path)
{
    switch (format) {
    case TReportExportFormat::Pdf:
        WritePdf(report, path, [](QPainter& painter, const TReportPage& page, double pixelsPerMm) {
            PaintReportPage(painter, page, pixelsPerMm);
        });
        return;
    case TReportExportFormat::ImagePdf:
        WritePdf(report, path, [](QPainter& painter, const TReportPage& page, double pixelsPerMm) {
            painter.drawImage(QRectF(QPointF(0, 0), page.Size * pixelsPerMm), PageImage(page, 150));
        });
        return;
    case TReportExportFormat::Bmp:
        WritePageFiles(report, path, [](const TReportPage& page) {
            return ImageBytes(PageImage(page, ImageDpi).convertToFormat(QImage::Format_Indexed8), "BMP");
        });
        return;
    case TReportExportFormat::Jpeg:
        WritePageFiles(report, path, [](const TReportPage& page) { return ImageBytes(PageImage(page, ImageDpi), "JPG"); });
        return;
    case TReportExportFormat::Emf:
        WritePageFiles(report, path, [](const TReportPage& page) { return PageToEmf(page); });
        return;
    case TReportExportFormat::Wmf:
        WritePageFiles(report, path, [](const TReportPage& page) { return PageToWmf(page); });
        return;
    case TReportExportFormat::Txt:
        SaveReportFile(path, ReportToText(report));
        return;
    case TReportExportFormat::Csv:
        SaveReportFile(path, ReportToCsv(report));
        return;
    case TReportExportFormat::Xls:
        SaveReportFile(path, ReportToXls(report));
        return;
    case TReportExportFormat::RtfText:
    case TReportExportFormat::Rtf:
        SaveReportFile(path, ReportToRtf(report, format == TReportExportFormat::RtfText));
        return;
    case TReportExportFormat::HtmlText:
    case TReportExportFormat::Html:
        SaveReportFile(path, ReportToHtml(report, format == TReportExportFormat::HtmlText));
        return;
    }
}
