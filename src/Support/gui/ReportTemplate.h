#pragma once
// Report templates: a page and its bands of positioned objects, read from our own declarative
// XML format (see resources/Kestrun/Reports/README.md). Lengths are in millimetres.

#include "vcl/core/Exception.h"

#include <QRectF>
#include <QString>
#include <vector>

// A template that could not be read: the message names the file, line and column.
class EReportTemplateError : public Exception {
public:
    EReportTemplateError(const QString& file, qint64 line, qint64 column, const QString& reason,
                         const SourceLocation& where = SourceLocation::current())
        : Exception(QStringLiteral("%1 (line %2, column %3): %4").arg(file).arg(line).arg(column).arg(reason), where),
          Line(line)
    {
    }
    qint64 Line;
};

enum class TReportObjectKind { Text, Line, Rectangle, CheckBox };

// The sides of a frame, as flags.
enum TFrameSide { fsNone = 0, fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

struct TReportFont {
    QString Family = QStringLiteral("DejaVu Sans");
    double Size = 10; // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

struct TReportObject {
    TReportObjectKind Kind = TReportObjectKind::Text;
    // The box of a text, rectangle or check box; a line runs from its top left to its bottom right.
    QRectF Box;
    QString Expression; // the text, or the value of a check box, with [name] parts
    TReportFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int Frame = fsNone;
    bool Wrap = false;
    double Thickness = 0.2; // of lines and frames
};

enum class TBandRole { ReportTitle, PageHeader, ColumnHeader, MasterData, PageFooter, Summary };

struct TReportBand {
    TBandRole Role = TBandRole::MasterData;
    double Height = 0;
    QString DataSet; // of the master data band
    std::vector<TReportObject> Objects;
};

struct TReportTemplate {
    double PageWidth = 210;
    double PageHeight = 297;
    double MarginLeft = 10;
    double MarginTop = 10;
    double MarginRight = 10;
    double MarginBottom = 10;
    std::vector<TReportBand> Bands;

    // The first band of role, or null.
    const TReportBand* Band(TBandRole role) const;
};

// Reads a template file; raises EReportTemplateError for a file that is not one of ours, and
// EFOpenError for one that cannot be read.
TReportTemplate ReadReportTemplate(const QString& path);
// The same from the file's bytes; name is the file named in errors.
TReportTemplate ParseReportTemplate(const QByteArray& content, const QString& name);
