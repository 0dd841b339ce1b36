/*
 * Holds a report component that loads a template, prepares it into pages and exports them, and a
 * scrolling preview that shows those pages. The preview keeps a pointer to the prepared pages
 * rather than a copy, together with the current page, zoom, fit-width mode and last search hit.
 * ShowPage resizes the page widget from the zoom, and PageView paints from that shared state.
 * Printing chooses the page sequence with PagesToDraw and sends it either to the printer or
 * through a file replacement into a PDF.
 */
#include "Support/gui/ReportPreview.h"

#include "Support/core/Supportlanguage.h"
#include "vcl/core/FileReplacement.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr double ScreenDpi = 96;
// Room around the page in the view.
constexpr int PageMargin = 10;

} // namespace

// Parents the QObject to the owner's object when there is one, so the report goes away with its
// owner.
TfrReport::TfrReport(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner) {}

void TfrReport::LoadFromFile(const QString& path)
{
    m_template = ReadReportTemplate(path);
}

void TfrReport::PrepareReport()
{
    // Rebuilds m_prepared in place. A preview already handed its address by ShowPreparedReport
    // then sees the new pages.
    m_prepared = ::PrepareReport(m_template, OnGetValue);
}

void TfrReport::ShowPreparedReport()
{
    // Does nothing when no preview is attached.
    if (Preview)
        Preview->SetReport(&m_prepared);
}

void TfrReport::ExportTo(TReportExportFormat format, const QString& path) const
{
    ExportReport(m_prepared, format, path);
}

// The page shown, drawn by the report's painter.
class TfrPreview::PageView : public QWidget {
public:
    explicit PageView(TfrPreview& preview) : m_preview(preview) {}

protected:
    // Paints in the preview's pixels: the page sits PageMargin pixels in from the corner and is
    // scaled by the zoom. A search hit on the page shown is overlaid in translucent orange.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().dark());
        const TPreparedReport* report = m_preview.m_report;
        if (!report || report->Pages.empty())
            return;
        const double scale = m_preview.PixelsPerMm();
        painter.translate(PageMargin, PageMargin);
        PaintReportPage(painter, report->Pages[m_preview.m_page], scale);
        if (const TReportRecord* found = m_preview.Found(); found && m_preview.m_foundPage == m_preview.m_page) {
            const QRectF box(found->Box.topLeft() * scale, found->Box.size() * scale);
            painter.fillRect(box, QColor(255, 200, 0, 90));
        }
    }

private:
    TfrPreview& m_preview;
};

TfrPreview::TfrPreview(TComponent* owner, QWidget* parent) : TControlOf<QScrollArea>(owner, parent), m_view(new PageView(*this))
{
    setWidget(m_view);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Both scroll bars are kept visible so the viewport's width does not change with the page's
    // size, which FitWidth relies on.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBackgroundRole(QPalette::Dark);
}

void TfrPreview::SetReport(const TPreparedReport* report)
{
    m_report = report;
    m_foundPage = m_foundRecord = -1;
    ShowPage(0);
}

double TfrPreview::PixelsPerMm() const
{
    // At 100% the page is drawn at its real size on a 96 dpi screen.
    return m_zoom / 100.0 * ScreenDpi / MmPerInch;
}

void TfrPreview::SetZoom(int percent)
{
    // An explicit zoom ends fit-width mode, so resizing the view no longer changes the zoom.
    m_fitWidth = false;
    m_zoom = qMax(1, percent);
    ShowPage(m_page);
}

void TfrPreview::PageWidth()
{
    m_fitWidth = true;
    FitWidth();
}

void TfrPreview::FitWidth()
{
    if (!GetAllPages())
        return;
    const double width = m_report->Pages[m_page].Size.width();
    // The vertical scroll bar is always there, so the viewport's width is the room.
    const int room = viewport()->width() - 2 * PageMargin;
    // The zoom is the room divided by the page's width at 100%, truncated. Example: a page 780 px
    // wide at 100% in a 780 px room gives 100; in a 390 px room it gives 50.
    m_zoom = qMax(1, int(room / (width * ScreenDpi / MmPerInch) * 100));
    ShowPage(m_page);
}

void TfrPreview::resizeEvent(QResizeEvent* event)
{
    TControlOf<QScrollArea>::resizeEvent(event);
    // Refits the page after the base class has resized the viewport, so FitWidth reads the new
    // width.
    if (m_fitWidth)
        FitWidth();
}

void TfrPreview::Next()
{
    if (m_page + 1 < GetAllPages())
        ShowPage(m_page + 1);
}

void TfrPreview::Prev()
{
    if (m_page > 0)
        ShowPage(m_page - 1);
}

void TfrPreview::ShowPage(int page)
{
    // The page number is not checked here; Next, Prev, SetReport and FindString keep it within the
    // report. Without pages the view shrinks to just its margins.
    m_page = page;
    QSize size(2 * PageMargin, 2 * PageMargin);
    if (GetAllPages()) {
        const QSizeF mm = m_report->Pages[page].Size;
        size += QSize(qCeil(mm.width() * PixelsPerMm()), qCeil(mm.height() * PixelsPerMm()));
    }
    m_view->setFixedSize(size);
    m_view->update();
}

const TReportRecord* TfrPreview::Found() const
{
    // Checks the stored hit against the current report, so a hit that no longer exists gives null
    // rather than an index out of range.
    if (m_foundPage < 0 || !m_report || m_foundPage >= GetAllPages())
        return nullptr;
    const auto& records = m_report->Pages[m_foundPage].Records;
    return m_foundRecord < int(records.size()) ? &records[m_foundRecord] : nullptr;
}

bool TfrPreview::FindString(const QString& text)
{
    if (text.isEmpty() || !GetAllPages())
        return false;
    const int pages = GetAllPages();
    // A new search starts at page 0, record 0. A repeated search starts at the record after the
    // last hit.
    int page = m_foundPage < 0 ? 0 : m_foundPage;
    int record = m_foundPage < 0 ? 0 : m_foundRecord + 1;
    // Every page once, and the start page's records before the last match at the end.
    for (int visited = 0; visited <= pages; ++visited) {
        const auto& records = m_report->Pages[page].Records;
        for (; record < int(records.size()); ++record)
            if (records[record].Kind == TReportObjectKind::Text && records[record].Text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundRecord = record;
                ShowPage(page);
                const QRectF box = records[record].Box;
                // Scrolls to the hit's centre, converted to view pixels in the same way PageView
                // draws it.
                ensureVisible(PageMargin + int(box.center().x() * PixelsPerMm()), PageMargin + int(box.center().y() * PixelsPerMm()));
                return true;
            }
        page = (page + 1) % pages;
        record = 0;
    }
    return false;
}

void TfrPreview::Print(QPrinter& printer) const
{
    const bool toFile = !printer.outputFileName().isEmpty();
    // The PDF writer knows no copies; a printer that makes them itself gets each page once.
    const std::vector<int> pages = PagesToDraw(printer, GetAllPages(), toFile || !printer.supportsMultipleCopies());
    // An empty range, or a report without pages, prints nothing and raises nothing.
    if (pages.empty())
        return;
    if (toFile) {
        PrintToFile(printer, pages);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw Exception(QStringLiteral("The printer \"%1\" cannot print").arg(printer.printerName()));
    PaintPages(painter, printer, printer.resolution(), pages);
    if (!painter.end())
        throw Exception(QStringLiteral("The printer \"%1\" did not take the pages").arg(printer.printerName()));
}

// QPrinter writes a file only in place, by its name: the pages go through a replacement, so that
// a file the disk cannot take whole leaves the earlier one as it was.
void TfrPreview::PrintToFile(const QPrinter& printer, const std::vector<int>& pages) const
{
    // Everything after the replacement is opened goes through fail. It reports the file's own
    // error when the file is bad, otherwise a refusal by the PDF writer.
    const QString path = printer.outputFileName();
    TFileReplacement file(path);
    const auto fail = [&] {
        throw Exception(TranslateFormat(QStringLiteral("MSG_PRINT_TO_FILE_FAILED"),
                                        QStringLiteral("Impossibile stampare in \"{0}\": {1}"),
                                        {path, file.IsGood() ? QStringLiteral("the PDF writer refused the pages") : file.ErrorString()}));
    };
    if (!file.IsGood())
        fail();
    // The PDF takes its layout, resolution, title and creator from the printer, so it matches what
    // the printer would have produced.
    QPdfWriter writer(&file.Device());
    writer.setPageLayout(printer.pageLayout());
    writer.setResolution(printer.resolution());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    QPainter painter;
    if (!painter.begin(&writer))
        fail();
    PaintPages(painter, writer, writer.resolution(), pages);
    // Commit runs only after the painter has ended cleanly, so a failed drawing leaves the earlier
    // file as it was.
    if (!painter.end() || !file.Commit())
        fail();
}

// The device's first page already exists, so newPage is called only before the second and later
// pages.
void TfrPreview::PaintPages(QPainter& painter, QPagedPaintDevice& device, int resolution, const std::vector<int>& pages) const
{
    const double pixelsPerMm = resolution / MmPerInch;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            throw Exception(QStringLiteral("The printer refused a new page"));
        // The page is drawn from the paper's corner, not from the printer's margins.
        const QPointF paperCorner = -device.pageLayout().paintRectPixels(resolution).topLeft();
        painter.save();
        // save and restore keep each page's shift from adding onto the next one.
        painter.translate(paperCorner);
        PaintReportPage(painter, m_report->Pages[pages[i]], pixelsPerMm);
        painter.restore();
    }
}

std::vector<int> PagesToDraw(const QPrinter& printer, int pageCount, bool drawCopies)
{
    // Page numbers are 0-based here, while the printer's are 1-based. A fromPage of 0 means no
    // range was set, so every page is drawn.
    int first = 0;
    int last = pageCount - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage() - 1);
        // The range is clamped to the report. Example: 5 pages with pages 2 to 9 chosen gives
        // indices 1 to 4. A range past the end gives an empty list.
        last = std::min(last, printer.toPage() - 1);
    }
    std::vector<int> range;
    for (int page = first; page <= last; ++page)
        range.push_back(page);
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(range.begin(), range.end());
    const int copies = drawCopies ? std::max(1, printer.copyCount()) : 1;
    std::vector<int> pages;
    // Collated copies repeat the whole run (0,1,2,0,1,2). Otherwise each page is repeated in place
    // (0,0,1,1,2,2).
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            pages.insert(pages.end(), range.begin(), range.end());
    } else {
        for (const int page : range)
            pages.insert(pages.end(), std::size_t(copies), page);
    }
    return pages;
}
