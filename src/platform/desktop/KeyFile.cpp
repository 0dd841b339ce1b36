/*
 * Keeps a key file as a list of lines and edits it in place. Lookups find a group's header by an
 * exact trimmed match, then scan the lines up to the next header for the key. SetList rewrites,
 * inserts or removes a single line. Load and Save split and join on newlines, dropping and
 * restoring the final one, so a file that ends in a newline saves unchanged.
 */
#include "platform/desktop/KeyFile.h"

#include "vcl/core/TextCodec.h"

#include <QFile>

namespace {

bool IsHeader(const QString& line)
{
    // Expects a line that is already trimmed; callers trim first, so an indented header still
    // counts.
    return line.startsWith(QLatin1Char('['));
}

// The key of a key=value line; empty for comments, blanks and headers.
QString KeyOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    // A line without "=" also gives an empty key, so it cannot match a non-empty key.
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || IsHeader(trimmed))
        return {};
    const int equals = trimmed.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : trimmed.left(equals).trimmed();
}

QString ValueOf(const QString& line)
{
    // The value is everything after the first "=", so a value may itself contain "=".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

} // namespace

bool TKeyFile::Load(const QString& path)
{
    m_lines.clear();
    QFile file(path);
    // A missing file reads as an empty one, so SetList followed by Save creates it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The final newline would leave an empty last element; dropping it stops Save from adding a
    // blank line on every load and save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    return true;
}

bool TKeyFile::Save(const QString& path, QString* error) const
{
    QString text;
    for (const QString& line : m_lines)
        text += line + QLatin1Char('\n');
    return TextCodec::WriteTextFile(path, text, error);
}

// The first header with the name wins; later copies of the same group are never read or changed.
int TKeyFile::GroupLine(const QString& group) const
{
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].trimmed() == header)
            return i;
    return -1;
}

int TKeyFile::KeyLine(int header, const QString& key) const
{
    // The scan stops at the next header, so a key in a later group is never found; the first
    // matching line wins.
    for (int i = header + 1; i < m_lines.size() && !IsHeader(m_lines[i].trimmed()); ++i)
        if (KeyOf(m_lines[i]) == key)
            return i;
    return -1;
}

int TKeyFile::GroupEnd(int header) const
{
    int end = header + 1;
    // Blank lines at the end of a group are not counted, so a new key goes before them. For
    // example, a header at 0, keys at 1 and 2 and a blank at 3 give 3.
    for (int i = header + 1; i < m_lines.size() && !IsHeader(m_lines[i].trimmed()); ++i)
        if (!m_lines[i].trimmed().isEmpty())
            end = i + 1;
    return end;
}

void TKeyFile::RemoveIfEmpty(int header)
{
    // The group is removed only when nothing but blank lines follows the header, and those blanks
    // go with it.
    if (GroupEnd(header) != header + 1)
        return;
    int end = header + 1;
    while (end < m_lines.size() && !IsHeader(m_lines[end].trimmed()))
        ++end;
    // At the end of the file, the blank line that parted it from the group before goes too.
    const bool last = end == m_lines.size();
    // For example, with lines "[A]", "x=1;", "", "[B]" and an empty B at header 3, begin is 2 and
    // end is 4, leaving "[A]" and "x=1;".
    const int begin = last && header > 0 && m_lines[header - 1].trimmed().isEmpty() ? header - 1 : header;
    m_lines.erase(m_lines.begin() + begin, m_lines.begin() + end);
}

QStringList TKeyFile::List(const QString& group, const QString& key) const
{
    const int header = GroupLine(group);
    const int line = header < 0 ? -1 : KeyLine(header, key);
    if (line < 0)
        return {};
    // SkipEmptyParts drops the empty item after the trailing ";", so "a;b;" gives a and b.
    return ValueOf(m_lines[line]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void TKeyFile::SetList(const QString& group, const QString& key, const QStringList& items)
{
    int header = GroupLine(group);
    const int line = header < 0 ? -1 : KeyLine(header, key);
    if (items.isEmpty()) {
        if (line >= 0) {
            m_lines.removeAt(line);
            RemoveIfEmpty(header);
        }
        return;
    }
    // Written with a trailing ";": items a and b give "key=a;b;".
    const QString text = key + QLatin1Char('=') + items.join(QLatin1Char(';')) + QLatin1Char(';');
    if (line >= 0) {
        // The whole line is replaced, so any indentation or spacing around "=" on it is lost.
        m_lines[line] = text;
        return;
    }
    if (header < 0) {
        // A blank line separates the new group from the text above, unless the file is empty or
        // already ends with a blank line.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + group + QLatin1Char(']'));
        header = m_lines.size() - 1;
    }
    m_lines.insert(GroupEnd(header), text);
}
