#pragma once
// Date and time texts in the form of QLocale(): the short date with a four-digit year, and a
// time of hours, minutes and seconds without a time-zone name.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

QString DateToStr(const QDate& date);
QString TimeToStr(const QTime& time);
QString DateTimeToStr(const QDateTime& dateTime);
