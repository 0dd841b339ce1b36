#pragma once
// The texts of the status line and the operations log. Any thread.

#include <QDateTime>
#include <QString>

// The log's prefix of a status level: 0 done, 1 working, 2 failed; empty for any other.
QString LogPrefix(int level);
// A log line: the date, a blank, the time, " - " and text.
QString LogLine(const QDateTime& when, const QString& text);
// What the tray icon's hint says for a status text.
QString TrayHint(const QString& statusText);
