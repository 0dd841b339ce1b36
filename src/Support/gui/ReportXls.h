#pragma once
// The XLS export: a BIFF8 workbook of one sheet in a compound file, a row per printed band and
// its texts left to right; texts that are numbers are stored as numbers.

#include "Support/gui/ReportEngine.h"

#include <QByteArray>

QByteArray ReportToXls(const TPreparedReport& report);
