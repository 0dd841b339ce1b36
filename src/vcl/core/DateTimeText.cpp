#include "vcl/core/DateTimeText.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString FourDigitYearFormat(QString format)
{
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QString TimeWithoutZone(QString format)
{
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    format.remove(zone);
    return format.trimmed();
}

} // namespace

QString DateToStr(const QDate& date)
{
    const QLocale locale;
    return locale.toString(date, FourDigitYearFormat(locale.dateFormat(QLocale::ShortFormat)));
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
