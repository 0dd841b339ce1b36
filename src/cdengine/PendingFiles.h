#pragma once
// The output files of one track in progress. Each is written under a temporary name in its
// target folder and renamed to its final name only when complete, so a final name never
// holds a file cut short (a full disk, a failure, a cancel). What is not renamed when the
// set goes is removed. One thread. The temporary names carry the program's own prefix, so
// that what a killed run left can be told from other programs' files and swept.

#include <QString>
#include <vector>

class TPendingFiles {
public:
    TPendingFiles() = default;
    TPendingFiles(const TPendingFiles&) = delete;
    TPendingFiles& operator=(const TPendingFiles&) = delete;
    ~TPendingFiles();

    // Removes the temporaries a run of this program left in folder (killed mid-way) that
    // nobody has written to for a minute; another program's files are never touched.
    static void RemoveStale(const QString& folder);

    // Creates an empty file under a new temporary name beside finalName and returns that
    // name. Raises EFCreateError, naming finalName, when the folder takes no file.
    QString Add(const QString& finalName);
    // Renames the temporary file of finalName over finalName. Raises EWriteError, naming
    // finalName, when the rename fails.
    void Commit(const QString& finalName);
    // The same under another name, which from then on is the file's final name.
    void CommitAs(const QString& finalName, const QString& otherName);
    // text with each temporary name told as its final name: what the user knows.
    QString InFinalTerms(QString text) const;
    // Removes now what is not committed: the disk space is free before anyone is told.
    void Discard();

private:
    struct Entry {
        QString finalName;
        QString temporaryName;
        bool committed = false;
    };
    std::vector<Entry> m_entries;
};
