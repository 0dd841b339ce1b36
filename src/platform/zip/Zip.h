#pragma once
// Writes ZIP archives of whole files on libzip. Each file is stored under its file name
// alone, never under a folder. The archive is written to a temporary file beside it and
// renamed into place, so a failed write leaves no half archive. One thread at a time.

#include <QString>
#include <QStringList>

class TZip {
public:
    // Writes every entry of Files into ArcName, in order. False, with ErrorText, when the
    // archive exists and Overwrite is off, when there is nothing to archive, when a file cannot
    // be read or two have the same name, and when the archive cannot be written.
    bool Compress();
    QString ErrorText() const { return m_error; }

    QString ArcName;
    QStringList Files;
    bool Overwrite = false;

private:
    bool Fail(const QString& error);

    QString m_error;
};
