#pragma once
// Date and time texts in the form of QLocale(): the short date with a four-digit year, and a
// time of hours, minutes and seconds without a time-zone name.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The short date format of QLocale() with a four-digit year.
QString ShortDateFormat();
QString DateToStr(const QDate& date);
// Reads a text in the form DateToStr writes; false when it is no date.
bool TryStrToDate(const QString& text, QDate& date);
QString TimeToStr(const QTime& time);
QString DateTimeToStr(const QDateTime& dateTime);
