/*
 * Gathers the system description once into a function-local static record. InitOSVersionInfo reads
 * PRETTY_NAME from the first os-release file that can be read and the kernel release from uname,
 * then marks the record valid so later calls do nothing. GetOSDescription only joins the two
 * stored texts, so before Init it yields a lone blank.
 */
#include "Support/core/OSVersionInfo.h"

#include "vcl/core/TextCodec.h"

#include <sys/utsname.h>

namespace {

struct OSVersionRecord {
    bool valid = false;
    QString prettyName;
    QString kernelRelease;
};

OSVersionRecord& Record()
{
    static OSVersionRecord record;
    return record;
}

// Shell-style quoting as os-release allows it: one pair of quotes, backslash escapes inside.
QString Unquote(const QString& value)
{
    // An unquoted value, one shorter than two characters, or one whose closing quote differs from
    // its opening quote comes back unchanged; "a\"b" in double quotes becomes a"b.
    if (value.size() < 2 || (value.front() != u'"' && value.front() != u'\'') || value.back() != value.front())
        return value;
    const QString inner = value.mid(1, value.size() - 2);
    QString plain;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A backslash keeps the character after it; a trailing backslash is kept as it is.
        if (inner[i] == u'\\' && i + 1 < inner.size())
            ++i;
        plain += inner[i];
    }
    return plain;
}

QString ReadPrettyName()
{
    // The standard place, then the one the distribution ships.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QString text;
        // The first file that can be read wins even if it has no PRETTY_NAME; the second path is
        // tried only when the first cannot be read.
        if (TextCodec::ReadTextFile(QString::fromLatin1(path), text))
            return PrettyNameOfOsRelease(text);
    }
    return {};
}

} // namespace

QString PrettyNameOfOsRelease(const QString& osRelease)
{
    const QString key = QStringLiteral("PRETTY_NAME=");
    for (const QString& line : TextCodec::SplitLines(osRelease)) {
        const QString trimmed = line.trimmed();
        // The first matching line counts; blanks before the key are ignored.
        if (trimmed.startsWith(key))
            return Unquote(trimmed.mid(key.size()));
    }
    return {};
}

void InitOSVersionInfo()
{
    OSVersionRecord& record = Record();
    if (record.valid)
        return;
    record.prettyName = ReadPrettyName();
    utsname names{};
    if (::uname(&names) == 0)
        record.kernelRelease = QString::fromLocal8Bit(names.release);
    // Marked valid even when a text could not be read, so a failed read is never retried.
    record.valid = true;
}

QString GetOSDescription()
{
    return Record().prettyName + u' ' + Record().kernelRelease;
}
