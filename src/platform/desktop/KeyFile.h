#pragma once
// A small editor of freedesktop key files (mimeapps.list): groups of key=value lines whose
// values are ";"-separated lists. Every line it is not asked to change stays as it was;
// saving replaces the file atomically.

#include <QString>
#include <QStringList>

class TKeyFile {
public:
    // An absent file reads as empty; false when it exists and cannot be read.
    bool Load(const QString& path);
    // false, the file unchanged, when it cannot be written; the system's reason in error.
    bool Save(const QString& path, QString* error = nullptr) const;

    // The list of group/key, empty items dropped; empty when the key is absent.
    QStringList List(const QString& group, const QString& key) const;
    // An empty list removes the key's line, and its group when nothing else is left in it; a
    // new group goes to the end of the file and a new
    // key to the end of its group.
    void SetList(const QString& group, const QString& key, const QStringList& items);

private:
    // Index of the group's header line; -1 when absent.
    int GroupLine(const QString& group) const;
    // Index of the key's line inside the group that starts at header; -1 when absent.
    int KeyLine(int header, const QString& key) const;
    // One past the group's last non-blank line.
    int GroupEnd(int header) const;
    void RemoveIfEmpty(int header);

    QStringList m_lines;
};
