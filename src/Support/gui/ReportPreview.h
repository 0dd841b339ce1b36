#pragma once
// The report component and its preview: a report loads a template, prepares it into pages
// and exports them; the preview shows one page at a time at a zoom, pages, searches and
// prints. GUI thread only.

#include "Support/gui/ReportEngine.h"
#include "Support/gui/ReportExports.h"
#include "vcl/widgets/Component.h"

#include <QObject>
#include <QScrollArea>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class TfrPreview;

class TfrReport : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TfrReport(TComponent* owner);

    // Raises EReportTemplateError or EFOpenError.
    void LoadFromFile(const QString& path);
    // Lays the loaded template out again with the data as it is now.
    void PrepareReport();
    // Hands the prepared pages to Preview.
    void ShowPreparedReport();
    void ExportTo(TReportExportFormat format, const QString& path) const;
    const TPreparedReport& Prepared() const { return m_prepared; }

    TfrPreview* Preview = nullptr;
    TReportValueEvent OnGetValue;

private:
    TReportTemplate m_template;
    TPreparedReport m_prepared;
};

class TfrPreview : public TControlOf<QScrollArea> {
    Q_OBJECT
public:
    explicit TfrPreview(TComponent* owner, QWidget* parent = nullptr);

    // Shows the first page of report (which must outlive the preview's use of it).
    void SetReport(const TPreparedReport* report);
    // Percent of the page's real size on a screen of 96 dots per inch.
    int GetZoom() const { return m_zoom; }
    void SetZoom(int percent);
    // Zooms so that the page's width fills the view, and keeps it so as the view is resized
    // until the zoom is set.
    void PageWidth();
    void Next();
    void Prev();
    // The page shown, from 1; 0 without pages.
    int GetPage() const { return m_report && !m_report->Pages.empty() ? m_page + 1 : 0; }
    int GetAllPages() const { return m_report ? int(m_report->Pages.size()) : 0; }
    // Finds text, without regard to case, after the last match, going on from the first page
    // after the last; shows and marks its page. False when the report does not hold it.
    bool FindString(const QString& text);
    // The text found last, or null.
    const TReportRecord* Found() const;
    // Prints the pages, copies and order that printer was set to on it, or into the PDF file it
    // names; raises Exception when the printer cannot print or the file cannot be written whole
    // (then it is left as it was).
    void Print(QPrinter& printer) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PageView;
    void PrintToFile(const QPrinter& printer, const std::vector<int>& pages) const;
    void PaintPages(QPainter& painter, QPagedPaintDevice& device, int resolution, const std::vector<int>& pages) const;
    void FitWidth();
    void ShowPage(int page);
    double PixelsPerMm() const;

    PageView* m_view;
    const TPreparedReport* m_report = nullptr;
    int m_page = 0;
    int m_zoom = 100;
    bool m_fitWidth = false;
    int m_foundPage = -1;
    int m_foundRecord = -1;
};

// The pages (from 0) of a report of pageCount pages that go to printer, in the order they are
// drawn: its page range, in its page order, with its copies collated or not when drawCopies;
// without, each page once, for a device that makes the copies itself.
std::vector<int> PagesToDraw(const QPrinter& printer, int pageCount, bool drawCopies);
