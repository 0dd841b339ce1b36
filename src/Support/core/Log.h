#pragma once
// The daily log: dated lines appended to one text file per day, "Log_" + year_month_day +
// ".log" in the folder given, named for the day the log object was made. Each call opens
// and closes the file; a file that cannot be opened makes that call write nothing. The file
// is readable by its owner only, as it may carry error reports. One thread at a time.

#include <QString>
#include <QStringList>

class TStrings;

class TLog {
public:
    explicit TLog(const QString& folder);

    // Creates folder with its missing parents and logs into fileName there.
    void SetFile(const QString& folder, const QString& fileName);
    QString FileName() const { return m_path; }

    // One line: date and time, ": ", text, CR LF.
    void Add(const QString& text);
    // Every entry with one and the same date and time.
    void AddLines(const TStrings& lines);

private:
    void Append(const QStringList& texts);

    QString m_path;
};
