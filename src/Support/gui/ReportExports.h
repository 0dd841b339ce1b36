#pragma once
// The exports of a prepared report. Every file is written to a temporary file and renamed into
// place, so a failed export leaves no half file; a failure raises Exception naming the file
// and the reason. Formats of one file per page write a one-page report under the chosen name
// and page n of more under "<name>_<n>.<ext>"; pages replace no file unless all were written.

#include "Support/gui/ReportEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

enum class TReportExportFormat { Pdf, ImagePdf, Bmp, Jpeg, Txt, Csv, Xls, RtfText, Rtf, HtmlText, Html, Emf, Wmf };

void ExportReport(const TPreparedReport& report, TReportExportFormat format, const QString& path);

// The files an export to path writes: path, or the file of each page.
QStringList ReportExportFiles(const TPreparedReport& report, TReportExportFormat format, const QString& path);
// The file of page (counted from 0) of a report of pages under path.
QString ReportPageFileName(const QString& path, int page, int pages);
// Writes path through a temporary file renamed into place.
void SaveReportFile(const QString& path, const std::function<void(QIODevice&)>& write);
void SaveReportFile(const QString& path, const QByteArray& content);

// The value of a text that is a decimal number as the report prints it: an optional "-",
// digits, and at most one decimal separator ("." or the regional one) followed by digits.
// Nothing for any other text, blanks, exponents, "nan" and "inf" included.
std::optional<double> ReportNumber(const QString& text);

// The texts of each printed band, left to right, in the order of the report.
std::vector<std::vector<const TReportRecord*>> ReportRows(const TReportPage& page);

QByteArray ReportToText(const TPreparedReport& report);
QByteArray ReportToCsv(const TPreparedReport& report);
QByteArray ReportToRtf(const TPreparedReport& report, bool textOnly);
QByteArray ReportToHtml(const TPreparedReport& report, bool textOnly);
