#pragma once
// The recent playlists: at most ten names, the latest first, kept in one section of a
// settings store (the main window's placement section). GUI thread only.

#include <QString>
#include <QStringList>

class TConfigurazione;

class TMRUManager {
public:
    static constexpr int Capacity = 10;

    void SetStore(TConfigurazione* store, const QString& section);
    // Reads the names from the store.
    void Load();
    // Puts name first (once) and writes the list.
    void Add(const QString& name);
    const QStringList& Strings() const { return m_names; }

private:
    void Save() const;

    TConfigurazione* m_store = nullptr;
    QString m_section;
    QStringList m_names;
};
