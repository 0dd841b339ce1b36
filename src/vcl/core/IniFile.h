#pragma once
// Ini files by the Windows profile rules: sections and keys without regard to case, the first
// of duplicates wins, names and values trimmed, one pair of enclosing quotes dropped on read,
// a new key at the end of its section, every other line kept. Each write reaches the disk
// through an atomic replace before it returns; every object on the same file sees the last
// write, also one made by another program. The first use of a file in a process removes the
// temporary files that killed writes left beside it. Safe to use from any thread.

#include <QString>
#include <optional>

class TStrings;

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The value as it stands in the file: trimmed, enclosing quotes kept.
    QString ReadStoredString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Raises Exception for a value holding a line break or when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Section names, keys, and key=value lines, in file order (list cleared first).
    void ReadSections(TStrings& sections) const;
    void ReadSection(const QString& section, TStrings& keys) const;
    void ReadSectionValues(const QString& section, TStrings& lines) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

private:
    std::optional<QString> StoredValue(const QString& section, const QString& key) const;

    QString m_fileName;
    QString m_key;
    friend class TIniBatch;
};

// Holds the writes to one file in memory and writes them in one replace: at Commit(), which
// raises when the file cannot be written, or at the end of the scope.
class TIniBatch {
public:
    explicit TIniBatch(TIniFile& file);
    TIniBatch(const TIniBatch&) = delete;
    TIniBatch& operator=(const TIniBatch&) = delete;
    ~TIniBatch();
    void Commit();

private:
    QString m_key;
    bool m_open = true;
};

// False for a value the file cannot hold: a line break in it would end its line.
bool IniFileCanHold(const QString& value);

// What to write so that ReadString gives value back: value itself, or value in quotes when
// its blanks or enclosing quotes would be lost on the read.
QString IniValueText(const QString& value);
