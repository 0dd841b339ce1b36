/*
 * Keeps one shared line list per file, keyed by absolute path, in a process-wide registry under
 * one mutex; every TIniFile on that path reads and edits the same list. Each access rereads the
 * file when its stat signature changed, so another writer's edits are seen. Each change is written
 * back whole at once, unless a TIniBatch is open, in which case the write waits for the outermost
 * batch's Commit. Sections and keys match without regard to case, the first match wins, and lines
 * that are neither are kept as they stand.
 */
#include "vcl/core/IniFile.h"

#include "vcl/core/Exception.h"
#include "vcl/core/FileReplacement.h"
#include "vcl/core/NumberText.h"
#include "vcl/core/StringList.h"
#include "vcl/core/TextCodec.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>
#include <map>
#include <optional>
#include <sys/stat.h>

namespace {

// What identifies one version of a file on disk: a replace changes the inode.
struct FileSignature {
    bool exists = false;
    ino_t inode = 0;
    off_t size = 0;
    // Nanoseconds, so two writes within one second still give different signatures.
    qint64 mtimeNs = 0;
    bool operator==(const FileSignature&) const = default;
};

FileSignature SignatureOf(const QString& path)
{
    struct stat info {};
    // A file that cannot be stat'ed gets exists false, which Content treats as changed on every
    // access.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool IsSectionLine(const QString& trimmed)
{
    // A line counts as a section header even without a closing bracket.
    return trimmed.startsWith(u'[');
}

QString SectionName(const QString& trimmed)
{
    const qsizetype close = trimmed.indexOf(u']');
    // Without "]" the name runs to the end of the line: "[Main" gives "Main", and "[ Main ] x"
    // gives "Main".
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

// A key line: not a comment, has "=" and a name.
bool SplitKeyLine(const QString& line, QString& key, QString& value)
{
    const QString trimmed = line.trimmed();
    // Lines starting with ";" are comments, and a section header is never a key.
    if (trimmed.startsWith(u';') || IsSectionLine(trimmed))
        return false;
    const qsizetype equals = trimmed.indexOf(u'=');
    // Rejects both a line without "=" and one that starts with it, such as "=x".
    if (equals <= 0)
        return false;
    key = trimmed.left(equals).trimmed();
    value = trimmed.mid(equals + 1).trimmed();
    return !key.isEmpty();
}

QString Unquoted(const QString& value)
{
    // Strips one matching pair of outer quotes: "x" in double or single quotes gives x, while a
    // mismatched pair such as "x' stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines of one file as last read or written, shared by every TIniFile on it.
struct IniContent {
    FileSignature signature;
    QStringList lines;
    // Set to "\r\n" on reading when the text holds any, so the file keeps its line breaks when
    // written back.
    QString lineBreak = QStringLiteral("\n");
    // Count of open TIniBatch objects on this file. While it is above zero, Content does not
    // reread and Flush only marks the content dirty.
    int batchDepth = 0;
    // Set when a change was held back by an open batch.
    bool dirty = false;

    // Index range [begin, end) of the body of the first section of that name.
    std::optional<std::pair<int, int>> FindSection(const QString& section) const
    {
        for (int i = 0; i < lines.size(); ++i) {
            const QString trimmed = lines[i].trimmed();
            // Only the first section of a name is found; a later section with the same name is
            // never read or changed through it.
            if (!IsSectionLine(trimmed) || !SameName(SectionName(trimmed), section))
                continue;
            int end = i + 1;
            while (end < lines.size() && !IsSectionLine(lines[end].trimmed()))
                ++end;
            return std::make_pair(i + 1, end);
        }
        return std::nullopt;
    }

    int FindKey(const std::pair<int, int>& body, const QString& key) const
    {
        QString name, value;
        // Returns the first key line in the body, or -1; later duplicates are never seen by
        // readers.
        for (int i = body.first; i < body.second; ++i) {
            if (SplitKeyLine(lines[i], name, value) && SameName(name, key))
                return i;
        }
        return -1;
    }
};

class IniRegistry {
public:
    static IniRegistry& Instance()
    {
        static IniRegistry registry;
        return registry;
    }

    // One lock for all files, held across each look-up, edit and Flush, so the write to disk
    // happens while it is held.
    QMutex mutex;

    // The current content of a file, read again when another writer changed it.
    IniContent& Content(const QString& path)
    {
        const auto [entry, opened] = m_files.try_emplace(path);
        // try_emplace makes an empty entry on the first use of a path; only then are the
        // temporaries of killed replacements swept.
        if (opened)
            RemoveStaleTemporaries(path);
        IniContent& content = entry->second;
        // During a batch the in-memory lines are the truth, and rereading would drop edits not yet
        // written.
        if (content.batchDepth > 0)
            return content;
        const FileSignature now = SignatureOf(path);
        // A missing file clears the lines on every access, so a file another writer creates later
        // is picked up.
        if (!(now == content.signature) || !now.exists) {
            content.lines.clear();
            content.lineBreak = QStringLiteral("\n");
            QString text;
            // A failed read leaves the lines empty but still records the signature, so the read is
            // not tried again until the file changes.
            if (now.exists && TextCodec::ReadTextFile(path, text)) {
                content.lines = TextCodec::SplitLines(text);
                if (text.contains(QStringLiteral("\r\n")))
                    content.lineBreak = QStringLiteral("\r\n");
            }
            content.signature = now;
        }
        return content;
    }

    void Flush(const QString& path, IniContent& content)
    {
        if (content.batchDepth > 0) {
            content.dirty = true;
            return;
        }
        // The content is no longer dirty even if the write below fails, because the signature
        // reset makes the next access reread the disk instead.
        content.dirty = false;
        QString text;
        // Every line, the last one included, ends with the line break.
        for (const QString& line : content.lines)
            text += line + content.lineBreak;
        QString reason;
        if (!TextCodec::WriteTextFile(path, text, &reason)) {
            // The cleared signature differs from any existing file's, so the next access rereads
            // and drops the unsaved edits.
            content.signature = {}; // read the disk's version next time
            throw Exception(QStringLiteral("Unable to write to %1: %2").arg(path, reason));
        }
        // Taken after the write, so this write is not mistaken for another writer's change.
        content.signature = SignatureOf(path);
    }

private:
    std::map<QString, IniContent> m_files;
};

QString RegistryKey(const QString& fileName)
{
    // m_key is fixed when the TIniFile is made, so a later change of the current folder does not
    // move the file.
    return QFileInfo(fileName).absoluteFilePath();
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName), m_key(RegistryKey(fileName)) {}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::optional<QString> stored = StoredValue(section, key);
    // ReadString strips one pair of quotes, while ReadStoredString returns the value exactly as
    // stored.
    return stored ? Unquoted(*stored) : defaultValue;
}

QString TIniFile::ReadStoredString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return StoredValue(section, key).value_or(defaultValue);
}

std::optional<QString> TIniFile::StoredValue(const QString& section, const QString& key) const
{
    IniRegistry& registry = IniRegistry::Instance();
    // The lock spans the whole look-up, so the lines cannot be reread or changed between finding
    // the key and reading its value.
    QMutexLocker lock(&registry.mutex);
    const IniContent& content = registry.Content(m_key);
    const auto body = content.FindSection(section);
    if (!body)
        return std::nullopt;
    const int index = content.FindKey(*body, key);
    if (index < 0)
        return std::nullopt;
    QString name, value;
    // Split again only to get the value, because FindKey keeps just the index.
    SplitKeyLine(content.lines[index], name, value);
    return value;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Checked before anything else, so a rejected value leaves the file and the shared lines
    // untouched.
    if (!IniFileCanHold(value))
        throw Exception(QStringLiteral("Unable to write to %1: line break in the value of %2").arg(m_fileName, key));
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    IniContent& content = registry.Content(m_key);
    // The value is written as given, not quoted; IniValueText gives the text that reads back
    // unchanged.
    const QString line = key + u'=' + value;
    const auto body = content.FindSection(section);
    if (!body) {
        // A missing section is appended at the end of the file, followed by the key.
        content.lines.append(u'[' + section + u']');
        content.lines.append(line);
    } else if (const int index = content.FindKey(*body, key); index >= 0) {
        content.lines[index] = line;
    } else {
        int insertAt = body->second;
        while (insertAt > body->first && content.lines[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        content.lines.insert(insertAt, line);
    }
    registry.Flush(m_key, content);
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    // A missing key reads as an empty text, which is passed to StrToIntDef together with the
    // default.
    return StrToIntDef(ReadString(section, key, QString()), defaultValue);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero number is true, and the default goes in as 1 or 0, so a missing key gives
    // defaultValue back.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    return registry.Content(m_key).FindSection(section).has_value();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    const IniContent& content = registry.Content(m_key);
    const auto body = content.FindSection(section);
    return body && content.FindKey(*body, key) >= 0;
}

void TIniFile::ReadSections(TStrings& sections) const
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    QStringList names;
    for (const QString& line : registry.Content(m_key).lines) {
        const QString trimmed = line.trimmed();
        // Each name is listed once, in the case of its first appearance.
        if (IsSectionLine(trimmed) && !names.contains(SectionName(trimmed), Qt::CaseInsensitive))
            names.append(SectionName(trimmed));
    }
    sections.Clear();
    sections.AddStrings(names);
}

void TIniFile::ReadSection(const QString& section, TStrings& keys) const
{
    ReadSectionValues(section, keys);
    for (int i = 0; i < keys.Count(); ++i)
        keys.SetStrings(i, keys.Names(i));
}

void TIniFile::ReadSectionValues(const QString& section, TStrings& lines) const
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    const IniContent& content = registry.Content(m_key);
    QStringList result;
    QStringList seen;
    if (const auto body = content.FindSection(section)) {
        QString key, value;
        for (int i = body->first; i < body->second; ++i) {
            // Only the first of duplicate keys is listed, which matches the value ReadString
            // finds.
            if (SplitKeyLine(content.lines[i], key, value) && !seen.contains(key, Qt::CaseInsensitive)) {
                seen.append(key);
                result.append(key + u'=' + Unquoted(value));
            }
        }
    }
    lines.Clear();
    lines.AddStrings(result);
}

void TIniFile::EraseSection(const QString& section)
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    IniContent& content = registry.Content(m_key);
    bool erased = false;
    while (const auto body = content.FindSection(section)) {
        content.lines.remove(body->first - 1, body->second - body->first + 1);
        erased = true;
    }
    if (erased)
        registry.Flush(m_key, content);
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    IniContent& content = registry.Content(m_key);
    bool deleted = false;
    // FindKey finds one match per pass, so the loop removes the duplicates one by one, in the
    // first section of that name only.
    while (true) {
        const auto body = content.FindSection(section);
        const int index = body ? content.FindKey(*body, key) : -1;
        if (index < 0)
            break;
        content.lines.removeAt(index);
        deleted = true;
    }
    if (deleted)
        registry.Flush(m_key, content);
}

TIniBatch::TIniBatch(TIniFile& file) : m_key(file.m_key)
{
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    // The depth lives in the shared content, so it holds back the writes of every TIniFile on the
    // same path.
    registry.Content(m_key).batchDepth++;
}

TIniBatch::~TIniBatch()
{
    // A destructor must not throw, so a failed flush is dropped here.
    try {
        Commit();
    } catch (const Exception&) {
        // Commit() is where a caller learns of the failure; the disk keeps its last version.
    }
}

void TIniBatch::Commit()
{
    // m_open makes sure the depth is taken down only once, when Commit is called directly and the
    // destructor then calls it again.
    if (!m_open)
        return;
    m_open = false;
    IniRegistry& registry = IniRegistry::Instance();
    QMutexLocker lock(&registry.mutex);
    IniContent& content = registry.Content(m_key);
    // Only the outermost batch writes, and only when some change was held back.
    if (--content.batchDepth == 0 && content.dirty)
        registry.Flush(m_key, content);
}

bool IniFileCanHold(const QString& value)
{
    // A line break would turn the value into separate lines on the next read.
    return !value.contains(u'\r') && !value.contains(u'\n');
}

QString IniValueText(const QString& value)
{
    // Quotes a value that has outer spaces or already looks quoted, because reading trims it and
    // strips one pair. For example, 'x' in single quotes becomes "'x'", which reads back as 'x'.
    if (value == value.trimmed() && Unquoted(value) == value)
        return value;
    return u'"' + value + u'"';
}
