/*
 * Entries are kept in a vector of text and owned-object pairs. Every indexed access goes through
 * ItemAt, which raises on a bad index. Each call that changes the entries ends with one Changed()
 * for subclasses, or Changed(index) for a single text edit. NAME=value lookups, comma text and
 * line text are all views over the same entries, and the file methods pass through TextCodec.
 */
#include "vcl/core/StringList.h"

#include "vcl/core/Exception.h"
#include "vcl/core/TextCodec.h"

#include <algorithm>

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';

bool IsBlank(QChar c)
{
    // NUL is not a blank, so SetCommaText stops at it instead of skipping it.
    return c.unicode() >= 1 && c.unicode() <= u' ';
}

// Reads a double-quoted item from position pos (at the opening quote); "" is one quote.
QString ExtractQuoted(const QString& text, qsizetype& pos)
{
    QString item;
    ++pos;
    // An unclosed quote takes the rest of the text. Example: the text "a""b",c yields the item
    // a"b, with pos left on the comma.
    while (pos < text.size()) {
        const QChar c = text.at(pos++);
        if (c != kQuote) {
            item.append(c);
        } else if (pos < text.size() && text.at(pos) == kQuote) {
            item.append(kQuote);
            ++pos;
        } else {
            break;
        }
    }
    return item;
}

bool NeedsQuotes(const QString& item)
{
    // Control characters, blanks, quotes and commas would split or end an item on reading, so such
    // items get quotes.
    return std::any_of(item.cbegin(), item.cend(),
                       [](QChar c) { return c.unicode() <= u' ' || c == kQuote || c == kComma; });
}

} // namespace

TStrings::~TStrings()
{
    // ClearItems rather than Clear, so no Changed notification comes from the destructor; objects
    // are freed last to first.
    ClearItems();
}

const TStrings::Item& TStrings::ItemAt(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[static_cast<size_t>(index)];
}

TStrings::Item& TStrings::ItemAt(int index)
{
    // Shares the bounds check of the const overload; the cast is sound because this object itself
    // is not const.
    return const_cast<Item&>(std::as_const(*this).ItemAt(index));
}

QString TStrings::Strings(int index) const
{
    return ItemAt(index).text;
}

void TStrings::SetStrings(int index, const QString& text)
{
    ItemAt(index).text = text;
    Changed(index);
}

void TStrings::Changed(int)
{
    // Forwards by default, so a subclass overriding only Changed() still hears of text edits.
    Changed();
}

TObject* TStrings::Objects(int index) const
{
    return ItemAt(index).object.get();
}

void TStrings::SetObjects(int index, std::unique_ptr<TObject> object)
{
    // Moving in a new object frees the one attached before.
    ItemAt(index).object = std::move(object);
}

int TStrings::Add(const QString& text)
{
    return AddObject(text, nullptr);
}

int TStrings::AddObject(const QString& text, std::unique_ptr<TObject> object)
{
    m_items.push_back({text, std::move(object)});
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int index, const QString& text)
{
    // index may equal Count(), which appends.
    if (index < 0 || index > Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items.insert(m_items.begin() + index, Item{text, nullptr});
    Changed();
}

void TStrings::Delete(int index)
{
    // Called only for its bounds check, so a bad index raises before erase.
    ItemAt(index);
    m_items.erase(m_items.begin() + index);
    Changed();
}

void TStrings::ClearItems()
{
    while (!m_items.empty())
        m_items.pop_back();
}

void TStrings::Clear()
{
    ClearItems();
    Changed();
}

void TStrings::AddStrings(const TStrings& other)
{
    for (const Item& item : other.m_items)
        m_items.push_back({item.text, nullptr});
    Changed();
}

void TStrings::AddStrings(const QStringList& lines)
{
    for (const QString& line : lines)
        m_items.push_back({line, nullptr});
    Changed();
}

void TStrings::Assign(const TStrings& other)
{
    // Without this, ClearItems would empty the source before it is copied.
    if (&other == this)
        return;
    ClearItems();
    AddStrings(other);
}

int TStrings::IndexOf(const QString& text) const
{
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < Count(); ++i) {
        if (m_items[static_cast<size_t>(i)].text.compare(text, cs) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const QString& text = m_items[static_cast<size_t>(i)].text;
        // Only the first '=' splits; lines without one never match, and the first match wins.
        const qsizetype equals = text.indexOf(u'=');
        if (equals >= 0 && QStringView(text).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStrings::Names(int index) const
{
    const QString& text = ItemAt(index).text;
    const qsizetype equals = text.indexOf(u'=');
    return equals < 0 ? QString() : text.left(equals);
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString& text = ItemAt(index).text;
    const qsizetype equals = text.indexOf(u'=');
    // "a=b=c" gives "b=c".
    return equals < 0 ? QString() : text.mid(equals + 1);
}

QString TStrings::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStrings::SetValues(const QString& name, const QString& value)
{
    const int index = IndexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
    } else if (index < 0) {
        // The name is written as passed, so "Key=1" set with ("KEY", "2") becomes "KEY=2".
        Add(name + u'=' + value);
    } else {
        SetStrings(index, name + u'=' + value);
    }
}

QString TStrings::Text() const
{
    QString text;
    for (const Item& item : m_items)
        text += item.text + LineBreak;
    return text;
}

void TStrings::SetText(const QString& text)
{
    ClearItems();
    for (const QString& line : TextCodec::SplitLines(text))
        m_items.push_back({line, nullptr});
    Changed();
}

QString TStrings::CommaText() const
{
    // Joined alone, one empty item would give empty text, which reads back as no items; "" reads
    // back as one empty item.
    if (Count() == 1 && m_items.front().text.isEmpty())
        return QStringLiteral("\"\"");
    QStringList quoted;
    for (const Item& item : m_items) {
        if (NeedsQuotes(item.text))
            quoted.append(kQuote + QString(item.text).replace(kQuote, QStringLiteral("\"\"")) + kQuote);
        else
            quoted.append(item.text);
    }
    return quoted.join(kComma);
}

// Items are separated by commas or blanks; a quoted item may hold either; a comma at the
// very end adds an empty item.
void TStrings::SetCommaText(const QString& text)
{
    ClearItems();
    qsizetype pos = 0;
    const qsizetype size = text.size();
    auto skipBlanks = [&] {
        while (pos < size && IsBlank(text.at(pos)))
            ++pos;
    };
    skipBlanks();
    while (pos < size && text.at(pos) != QChar(0)) {
        QString item;
        if (text.at(pos) == kQuote) {
            item = ExtractQuoted(text, pos);
        } else {
            // An unquoted item ends at a comma or at any character up to a blank, so "a b,c" gives
            // three items.
            const qsizetype start = pos;
            while (pos < size && text.at(pos).unicode() > u' ' && text.at(pos) != kComma)
                ++pos;
            item = text.mid(start, pos - start);
        }
        m_items.push_back({item, nullptr});
        skipBlanks();
        // One comma is taken per item, so "a,,b" gives a, an empty item and b.
        if (pos < size && text.at(pos) == kComma) {
            if (pos + 1 == size)
                m_items.push_back({QString(), nullptr});
            ++pos;
            skipBlanks();
        }
    }
    Changed();
}

QStringList TStrings::ToStringList() const
{
    QStringList lines;
    lines.reserve(Count());
    for (const Item& item : m_items)
        lines.append(item.text);
    return lines;
}

void TStrings::LoadFromFile(const QString& path)
{
    QString text;
    // SetText runs only after a successful read, so a failed load leaves the list as it was.
    if (!TextCodec::ReadTextFile(path, text))
        throw EFOpenError(path);
    SetText(text);
}

void TStrings::SaveToFile(const QString& path) const
{
    QString reason;
    if (!TextCodec::WriteTextFile(path, Text(), &reason))
        throw EFCreateError(path, reason);
}

void TStrings::SortItems()
{
    // Stable, so entries equal but for case keep their order.
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    Changed();
}
