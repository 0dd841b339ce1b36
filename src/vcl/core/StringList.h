#pragma once
// String lists with the component library's semantics the programs rely on: NAME=value
// lines, comma text, attached objects, and files read and written by the text rules.
// A list owns the objects attached to its entries and frees them with the entry.
// Not thread-safe: one thread uses a list at a time.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Base of everything that can hang on a list entry.
class TObject {
public:
    virtual ~TObject() = default;
};

class TStrings : public TObject {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    ~TStrings() override;

    int Count() const { return static_cast<int>(m_items.size()); }
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString& text);
    TObject* Objects(int index) const;
    void SetObjects(int index, std::unique_ptr<TObject> object);

    int Add(const QString& text);
    int AddObject(const QString& text, std::unique_ptr<TObject> object);
    void Insert(int index, const QString& text);
    void Delete(int index);
    // Frees the attached objects from the last entry to the first.
    void Clear();
    void AddStrings(const TStrings& other);
    void AddStrings(const QStringList& lines);
    // Copies the texts; the other list keeps its objects.
    void Assign(const TStrings& other);

    bool CaseSensitive = false;
    int IndexOf(const QString& text) const;

    // NAME=value: the name is the text before the first "=", compared without regard to case.
    int IndexOfName(const QString& name) const;
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    QString Values(const QString& name) const;
    // An empty value deletes the line; a new name is added at the end.
    void SetValues(const QString& name, const QString& value);

    // Line break used by Text() and SaveToFile(); reading accepts CR, LF and CR LF.
    QString LineBreak = QStringLiteral("\n");
    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QStringList ToStringList() const;

    // Both raise Exception when the file cannot be read or written.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

protected:
    // Called after every change, so a control showing the list can follow it.
    virtual void Changed() {}
    // Called instead of Changed() when only the text of the entry at index changed.
    virtual void Changed(int index);
    void SortItems();

private:
    struct Item {
        QString text;
        std::unique_ptr<TObject> object;
    };
    const Item& ItemAt(int index) const;
    Item& ItemAt(int index);
    void ClearItems();
    std::vector<Item> m_items;
};

class TStringList : public TStrings {
public:
    // Sorts without regard to case; objects stay with their entries.
    void Sort() { SortItems(); }
};
