#pragma once
// Small helpers the media readers share: exact reads at an offset, and the trimming and number
// rules of tag texts.

#include <QIODevice>
#include <QString>

namespace StreamBytes {

// True when all count bytes at offset were read.
inline bool ReadAt(QIODevice& stream, qint64 offset, char* buffer, qint64 count)
{
    return offset >= 0 && stream.seek(offset) && stream.read(buffer, count) == count;
}

// Removes blanks and control characters at both ends.
inline QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= u' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

inline QString TrimTrailingBlanks(const QString& text)
{
    qsizetype last = text.size();
    while (last > 0 && text[last - 1].unicode() <= u' ')
        --last;
    return text.left(last);
}

// The decimal number before an optional "/" (as in "5/12"); 0 when it is none or outside 0 to 255.
inline int TrackNumber(const QString& text)
{
    bool ok = false;
    const int number = TrimBlanks(text.section(u'/', 0, 0)).toInt(&ok);
    return ok && number >= 0 && number <= 255 ? number : 0;
}

} // namespace StreamBytes
