/*
 * Builds every text from QLocale() formats. The short date format is widened to a four-digit year
 * and the long time format loses its zone name, so DateToStr and TryStrToDate share one format.
 */
#include "vcl/core/DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString FourDigitYearFormat(QString format)
{
    // "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already holds "yyyy" is left alone.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString TimeWithoutZone(QString format)
{
    // Removes a run of t letters together with the spaces before it, such as " t" at the end of
    // "HH:mm:ss t".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(zone);
    return format.trimmed();
}

} // namespace

QString ShortDateFormat()
{
    return FourDigitYearFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

QString DateToStr(const QDate& date)
{
    return QLocale().toString(date, ShortDateFormat());
}

bool TryStrToDate(const QString& text, QDate& date)
{
    const QDate read = QLocale().toDate(text.trimmed(), ShortDateFormat());
    if (!read.isValid())
        return false;
    date = read;
    return true;
}

QString TimeToStr(const QTime& time)
{
    const QLocale locale;
    return locale.toString(time, TimeWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString DateTimeToStr(const QDateTime& dateTime)
{
    return DateToStr(dateTime.date()) + u' ' + TimeToStr(dateTime.time());
}
