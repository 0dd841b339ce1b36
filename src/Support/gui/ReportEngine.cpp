/*
 * Turns a report template into pages of drawing records and paints those pages. Layout walks the
 * template's bands in order: title, page and column headers, one master-data band per row, then
 * summary. It records the page and height where each band goes. PrepareReport then turns each
 * placed band's objects into records through RecordOf, which fills texts and check boxes through
 * Evaluator. Evaluator needs the page count, so the layout runs to the end before any value is
 * evaluated. Living data sets sit in one static list that FindReportDataSet searches.
 * PaintReportPage draws a page's records in hundredths of a millimetre, scaled to the device.
 */
#include "Support/gui/ReportEngine.h"

#include "vcl/core/Clock.h"
#include "vcl/core/DateTimeText.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace {

// A function-local static, so the list exists before the first data set's constructor uses it. It
// holds raw pointers, and each destructor removes its own.
std::vector<TReportDataSet*>& LivingDataSets()
{
    static std::vector<TReportDataSet*> dataSets;
    return dataSets;
}

// The painter's unit, so that fonts keep their size.
constexpr double Units = ReportUnitsPerMm;

// A band where it goes: on which page, how far down, for which row of its data set.
struct Placement {
    const TReportBand* Band;
    int Page;
    double Top;
    // -1 for every band but master data, so Evaluator reads no master field for it.
    int Row;
};

// Places the bands top to bottom, a new page whenever the next band would reach the footer.
class Layout {
public:
    // The room for bands ends above the page footer. For example, height 297, bottom margin 10 and
    // a 15 mm footer give m_bottom 272.
    explicit Layout(const TReportTemplate& report) : m_report(report)
    {
        const TReportBand* footer = report.Band(TBandRole::PageFooter);
        m_bottom = report.PageHeight - report.MarginBottom - (footer ? footer->Height : 0);
    }

    // Place adds the footers of the pages it closes; the last page's footer is added here. The
    // placements are moved out, which leaves the member empty.
    std::vector<Placement> Run(int rows)
    {
        StartPage();
        Place(m_report.Band(TBandRole::ReportTitle), -1);
        PageHeaders();
        if (const TReportBand* data = m_report.Band(TBandRole::MasterData))
            for (int row = 0; row < rows; ++row)
                Place(data, row);
        Place(m_report.Band(TBandRole::Summary), -1);
        EndPage();
        return std::move(m_placements);
    }

    // Meaningful after Run; m_page counts from 0.
    int Pages() const { return m_page + 1; }

private:
    void StartPage() { m_top = m_report.MarginTop; }

    void PageHeaders()
    {
        Place(m_report.Band(TBandRole::PageHeader), -1);
        Place(m_report.Band(TBandRole::ColumnHeader), -1);
    }

    void EndPage()
    {
        if (const TReportBand* footer = m_report.Band(TBandRole::PageFooter))
            m_placements.push_back({footer, m_page, m_bottom, -1});
    }

    void Place(const TReportBand* band, int row)
    {
        if (!band)
            return;
        // A band taller than the page's room goes on a page of its own rather than nowhere.
        if (m_top + band->Height > m_bottom + 1e-6 && m_top > FirstTop()) {
            // The full page's footer is added before the page number moves on. It sits at m_bottom
            // however far the bands reached.
            EndPage();
            ++m_page;
            StartPage();
            PageHeaders();
        }
        m_placements.push_back({band, m_page, m_top, row});
        m_top += band->Height;
    }

    // Where data starts on a page after its headers.
    double FirstTop() const
    {
        // The report title is not counted. A page holding only its headers therefore has m_top
        // equal to this value, and Place keeps an overflowing band there instead of breaking
        // again.
        double top = m_report.MarginTop;
        for (TBandRole role : {TBandRole::PageHeader, TBandRole::ColumnHeader})
            if (const TReportBand* band = m_report.Band(role))
                top += band->Height;
        return top;
    }

    const TReportTemplate& m_report;
    std::vector<Placement> m_placements;
    double m_top = 0;
    double m_bottom = 0;
    int m_page = 0;
};

// The values of bracketed names while one band is printed.
class Evaluator {
public:
    // onValue is held by reference and must outlive the Evaluator. The date is read once, so every
    // band of one preparation prints the same date.
    Evaluator(const TReportValueEvent& onValue, const TReportDataSet* master, int pages)
        : m_onValue(onValue), m_master(master), m_pages(pages), m_date(DateToStr(Clock().Now().date()))
    {
    }

    QString Evaluate(const QString& expression, int page, int row) const
    {
        // Matches a bracketed run with no brackets inside. On the second of three pages, "[Page]
        // of [Pages]" gives "2 of 3". Text outside the matches is copied unchanged, and a lone "["
        // stays literal.
        static const QRegularExpression names(QStringLiteral("\\[([^\\[\\]]+)\\]"));
        QString result;
        qsizetype done = 0;
        for (const QRegularExpressionMatch& match : names.globalMatch(expression)) {
            result += expression.mid(done, match.capturedStart() - done);
            result += Value(match.captured(1).trimmed(), page, row);
            done = match.capturedEnd();
        }
        return result + expression.mid(done);
    }

private:
    // The three built-in names are matched without regard to case. onValue is asked about every
    // other name, and only a valid QVariant it sets is used.
    QString Value(const QString& name, int page, int row) const
    {
        if (name.compare(u"Page", Qt::CaseInsensitive) == 0)
            return QString::number(page + 1);
        if (name.compare(u"Pages", Qt::CaseInsensitive) == 0)
            return QString::number(m_pages);
        if (name.compare(u"Date", Qt::CaseInsensitive) == 0)
            return m_date;
        QVariant value;
        if (m_onValue)
            m_onValue(name, value);
        if (value.isValid())
            return value.toString();
        // A master field is read only for a master-data band, whose row is 0 or more.
        if (m_master && row >= 0)
            if (const auto field = FieldIndex(*m_master, name))
                return m_master->Value(row, *field).toString();
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0)
            if (const TReportDataSet* dataSet = FindReportDataSet(name.left(dot)))
                if (const auto field = FieldIndex(*dataSet, name.mid(dot + 1))) {
                    // A DataSet.Field naming the master data set follows the band's row. Any other
                    // data set, or a band without a row, reads row 0. An empty data set gives an
                    // empty text.
                    const int at = dataSet == m_master && row >= 0 ? row : 0;
                    return at < dataSet->RowCount() ? dataSet->Value(at, *field).toString() : QString();
                }
        // An unknown name aborts the whole preparation instead of printing blank.
        throw Exception(QStringLiteral("Unknown variable \"%1\" in the report").arg(name));
    }

    // The first field whose name matches without regard to case, so fields "ID" and "id" resolve
    // to the earlier one.
    static std::optional<int> FieldIndex(const TReportDataSet& dataSet, const QString& name)
    {
        const QStringList fields = dataSet.Fields();
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return std::nullopt;
    }

    const TReportValueEvent& m_onValue;
    const TReportDataSet* m_master;
    int m_pages;
    QString m_date;
};

// Blank, "0" and "false" in any case are false. Anything else, such as "no" or "2", is true.
bool IsTrue(const QString& value)
{
    const QString text = value.trimmed();
    return !text.isEmpty() && text != u"0" && text.compare(u"false", Qt::CaseInsensitive) != 0;
}

// The box moves down by the band's top. That gives page coordinates except for the left margin,
// which PrepareReport adds. A line runs from the box's top left to its bottom right corner, so a
// horizontal line is a box of zero height.
TReportRecord RecordOf(const TReportObject& object, double top, const Evaluator& values, int page, int row)
{
    TReportRecord record;
    record.Kind = object.Kind;
    record.Box = object.Box.translated(0, top);
    record.Font = object.Font;
    record.Alignment = object.Alignment;
    record.Frame = object.Frame;
    record.Wrap = object.Wrap;
    record.Thickness = object.Thickness;
    switch (object.Kind) {
    case TReportObjectKind::Line:
        record.Line = QLineF(record.Box.topLeft(), record.Box.bottomRight());
        break;
    case TReportObjectKind::Text:
        record.Text = values.Evaluate(object.Expression, page, row);
        break;
    case TReportObjectKind::CheckBox:
        record.Checked = IsTrue(values.Evaluate(object.Expression, page, row));
        break;
    case TReportObjectKind::Rectangle:
        break;
    }
    return record;
}

} // namespace

// Registers the data set under its name for as long as it lives.
TReportDataSet::TReportDataSet(QString name) : m_name(std::move(name))
{
    LivingDataSets().push_back(this);
}

TReportDataSet::~TReportDataSet()
{
    std::erase(LivingDataSets(), this);
}

// With two data sets of the same name, the one constructed first is found.
TReportDataSet* FindReportDataSet(const QString& name)
{
    for (TReportDataSet* dataSet : LivingDataSets())
        if (dataSet->Name().compare(name, Qt::CaseInsensitive) == 0)
            return dataSet;
    return nullptr;
}

// A missing master data set raises an exception before any layout is done.
TPreparedReport PrepareReport(const TReportTemplate& report, const TReportValueEvent& onValue)
{
    const TReportDataSet* master = nullptr;
    if (const TReportBand* data = report.Band(TBandRole::MasterData)) {
        master = FindReportDataSet(data->DataSet);
        if (!master)
            throw Exception(QStringLiteral("The report's data set \"%1\" is not there").arg(data->DataSet));
    }
    Layout layout(report);
    const std::vector<Placement> placements = layout.Run(master ? master->RowCount() : 0);
    const Evaluator values(onValue, master, layout.Pages());
    TPreparedReport prepared;
    // Every page gets the template's page size.
    prepared.Pages.resize(layout.Pages(), TReportPage{QSizeF(report.PageWidth, report.PageHeight), {}});
    // Counts every placement, headers and footers included, across all pages. All records of one
    // printed band share the number that ReportRows groups on.
    int bandRow = 0;
    for (const Placement& placement : placements) {
        auto& records = prepared.Pages[placement.Page].Records;
        for (const TReportObject& object : placement.Band->Objects) {
            TReportRecord record = RecordOf(object, placement.Top, values, placement.Page, placement.Row);
            record.Box.translate(report.MarginLeft, 0);
            record.Line.translate(report.MarginLeft, 0);
            record.BandRow = bandRow;
            records.push_back(std::move(record));
        }
        ++bandRow;
    }
    return prepared;
}

QFont RecordFont(const TReportFont& font)
{
    QFont result(font.Family);
    // Points to millimetres to painter units. 10 pt is 10 × 25.4 / 72 = 3.528 mm, which gives
    // pixel size 353. qMax keeps a zero size at 1.
    result.setPixelSize(qMax(1, qRound(font.Size * MmPerInch / 72 * Units)));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

namespace {

QRectF Scaled(const QRectF& box)
{
    return QRectF(box.topLeft() * Units, box.size() * Units);
}

// Frame is a bit set: each side is drawn only when its bit is set.
void DrawFrame(QPainter& painter, const TReportRecord& record)
{
    const QRectF box = Scaled(record.Box);
    const std::pair<int, QLineF> sides[] = {{fsLeft, QLineF(box.topLeft(), box.bottomLeft())},
                                            {fsTop, QLineF(box.topLeft(), box.topRight())},
                                            {fsRight, QLineF(box.topRight(), box.bottomRight())},
                                            {fsBottom, QLineF(box.bottomLeft(), box.bottomRight())}};
    for (const auto& [side, line] : sides)
        if (record.Frame & side)
            painter.drawLine(line);
}

void DrawRecord(QPainter& painter, const TReportRecord& record)
{
    // The thickness in millimetres becomes painter units, so 0.2 mm gives a pen 20 wide.
    painter.setPen(QPen(Qt::black, record.Thickness * Units));
    painter.setBrush(Qt::NoBrush);
    switch (record.Kind) {
    case TReportObjectKind::Text: {
        DrawFrame(painter, record);
        painter.setFont(RecordFont(record.Font));
        const int flags = int(record.Alignment) | (record.Wrap ? Qt::TextWordWrap : 0);
        // Text is inset 0.5 mm from each side but clipped to the full box. save and restore keep
        // the clip from reaching later records.
        const QRectF inner = Scaled(record.Box).adjusted(0.5 * Units, 0, -0.5 * Units, 0);
        painter.save();
        painter.setClipRect(Scaled(record.Box));
        painter.drawText(inner, flags, record.Text);
        painter.restore();
        break;
    }
    case TReportObjectKind::Line:
        painter.drawLine(QLineF(record.Line.p1() * Units, record.Line.p2() * Units));
        break;
    case TReportObjectKind::Rectangle:
        painter.drawRect(Scaled(record.Box));
        break;
    case TReportObjectKind::CheckBox: {
        const QRectF box = Scaled(record.Box);
        painter.drawRect(box);
        if (record.Checked) {
            // The tick runs from 20% in at mid-height down to the centre 20% above the bottom. It
            // then rises to 20% in from the right and 20% below the top.
            painter.drawLine(QLineF(box.left() + box.width() * 0.2, box.center().y(), box.center().x(),
                                    box.bottom() - box.height() * 0.2));
            painter.drawLine(QLineF(box.center().x(), box.bottom() - box.height() * 0.2,
                                    box.right() - box.width() * 0.2, box.top() + box.height() * 0.2));
        }
        break;
    }
    }
}

} // namespace

void PaintReportPage(QPainter& painter, const TReportPage& page, double pixelsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(pixelsPerMm / Units, pixelsPerMm / Units);
    painter.fillRect(QRectF(QPointF(0, 0), page.Size * Units), Qt::white);
    for (const TReportRecord& record : page.Records)
        DrawRecord(painter, record);
    painter.restore();
}
