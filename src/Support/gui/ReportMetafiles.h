#pragma once
// The EMF and WMF exports of a page: its texts, lines, frames and check boxes as metafile
// records, a tenth of a millimetre to the logical unit.

#include "Support/gui/ReportEngine.h"

#include <QByteArray>

QByteArray PageToEmf(const TReportPage& page);
QByteArray PageToWmf(const TReportPage& page);
