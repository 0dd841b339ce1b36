/*
 * Formats the operations log's level prefixes and dated lines and the tray icon's hint; each
 * function only joins fixed texts with its arguments.
 */
#include "ripper/StatusLog.h"

#include "vcl/core/DateTimeText.h"

QString LogPrefix(int level)
{
    switch (level) {
    case 0: return QStringLiteral("APP_MSG OK: ");
    case 1: return QStringLiteral("APP_MSG WT: ");
    case 2: return QStringLiteral("APP_MSG KO: ");
    default: return {};
    }
}

QString LogLine(const QDateTime& when, const QString& text)
{
    return DateToStr(when.date()) + u' ' + TimeToStr(when.time()) + QStringLiteral(" - ") + text;
}

QString TrayHint(const QString& statusText)
{
    return QStringLiteral("Sorvell - ") + statusText;
}
