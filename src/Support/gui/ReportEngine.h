#pragma once
// The report engine: data sets that a template reads, the layout of a template's bands into
// pages of drawing records, and the one painter that draws a page on any QPainter. Everything
// shown, printed or exported comes from the same records.

#include "Support/gui/ReportTemplate.h"

#include <QLineF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QFont;
class QPainter;

// Rows of named fields that a template reads by the data set's name. A data set registers
// itself while it lives, so templates find it by name, as the program's data sets.
class TReportDataSet {
public:
    explicit TReportDataSet(QString name);
    virtual ~TReportDataSet();
    TReportDataSet(const TReportDataSet&) = delete;
    TReportDataSet& operator=(const TReportDataSet&) = delete;

    const QString& Name() const { return m_name; }
    virtual QStringList Fields() const = 0;
    virtual int RowCount() const = 0;
    // The value of field (an index of Fields()) in row.
    virtual QVariant Value(int row, int field) const = 0;

private:
    QString m_name;
};

// The living data set of name, matched without regard to case, or null.
TReportDataSet* FindReportDataSet(const QString& name);

// A variable's value asked of the report's owner: it may set value; a name it leaves alone is
// the report's.
using TReportValueEvent = std::function<void(const QString& name, QVariant& value)>;

// What the painter draws, in millimetres from the page's top left corner.
struct TReportRecord {
    TReportObjectKind Kind = TReportObjectKind::Text;
    QRectF Box;
    QLineF Line;
    QString Text;
    TReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int Frame = fsNone;
    bool Wrap = false;
    bool Checked = false;
    double Thickness = 0.2;
    int BandRow = 0; // the printed band it belongs to, counted over the whole report
};

struct TReportPage {
    QSizeF Size; // millimetres
    std::vector<TReportRecord> Records;
};

struct TPreparedReport {
    std::vector<TReportPage> Pages;
};

// Lays the template's bands out on pages, a master-data band for each row of its data set.
// A name in brackets is, in this order: Page, Pages, Date, what onValue sets, a field of the
// master data set, DataSet.Field of a living data set (its current row on master data, else its
// first). Raises Exception for a data set or variable that is not there.
TPreparedReport PrepareReport(const TReportTemplate& report, const TReportValueEvent& onValue);

inline constexpr double MmPerInch = 25.4;
// The painter's unit, in which RecordFont gives sizes: hundredths of a millimetre.
inline constexpr double ReportUnitsPerMm = 100;

// The font of a record, its size in ReportUnitsPerMm.
QFont RecordFont(const TReportFont& font);
// Draws page on painter at pixelsPerMm, from the painter's origin.
void PaintReportPage(QPainter& painter, const TReportPage& page, double pixelsPerMm);
