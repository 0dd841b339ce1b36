/*
 * Stateless text helpers over QString and TStringList: cutting at a separator, replacing, removing
 * characters, moving between CR LF lines and separator-joined text, stripping terminal escape
 * sequences and left padding. Number parsing is passed on to TryStrToFloat and StrToIntDef.
 */
#include "Support/core/Supportstring.h"

#include "vcl/core/NumberText.h"
#include "vcl/core/StringList.h"

#include <QRegularExpression>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString StrBefore(const QString& text, const QString& separator, bool wholeIfMissing)
{
    const qsizetype position = text.indexOf(separator);
    // StrBefore("a=b", "=") gives "a"; with no "=" it gives "" or, when wholeIfMissing, the whole
    // text.
    if (position < 0)
        return wholeIfMissing ? text : QString();
    return text.left(position);
}

QString StrAfter(const QString& text, const QString& separator)
{
    const qsizetype position = text.indexOf(separator);
    // StrAfter("key=val", "=") gives "val"; a missing separator gives "".
    return position < 0 ? QString() : text.mid(position + separator.size());
}

double StrToFloatSafe(const QString& text, double defaultValue)
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

int StrToIntDefault(const QString& text, int defaultValue)
{
    return StrToIntDef(text, defaultValue);
}

QString StrReplace(const QString& text, const QString& pattern, const QString& replacement)
{
    if (pattern.isEmpty())
        return text;
    QString result = text;
    qsizetype start = 0;
    while ((start = result.indexOf(pattern, start)) >= 0) {
        result.replace(start, pattern.size(), replacement);
        // Searching resumes after the inserted text: replacing "a" by "aa" in "aa" gives "aaa",
        // then "aaaa", then stops.
        start += replacement.size();
    }
    return result;
}

QString RemoveChars(const QString& text, const QString& characters)
{
    QString result = text;
    for (const QChar c : characters)
        result.remove(c);
    return result;
}

QString JoinStrings(const TStrings& list, QChar separator)
{
    QString result;
    for (int i = 0; i < list.Count(); ++i)
        result += list[i] + separator;
    return result;
}

QString LinesToSeparator(const QString& text, QChar separator)
{
    QString result;
    qsizetype start = 0;
    while (true) {
        const qsizetype lineEnd = text.indexOf(kCrLf, start);
        if (lineEnd < 0) {
            result += text.mid(start) + separator;
            break;
        }
        result += text.mid(start, lineEnd - start) + separator;
        start = lineEnd + kCrLf.size();
        // A final CR LF adds no empty piece: "a\r\nb\r\n" and "a\r\nb" both give "a;b;", while ""
        // gives ";".
        if (start >= text.size())
            break;
    }
    return result;
}

std::unique_ptr<TStringList> SplitString(const QString& text, QChar separator, bool trimLast)
{
    auto list = std::make_unique<TStringList>();
    QString piece;
    for (const QChar c : text) {
        if (c == separator) {
            list->Add(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    // A final separator adds no empty last piece: "a;b;" and "a;b" both give [a, b], "a;;b" gives
    // [a, "", b], "" gives an empty list; trimLast trims only that last piece.
    if (!text.isEmpty() && text.back() != separator)
        list->Add(trimLast ? piece.trimmed() : piece);
    return list;
}

QString SeparatorToLines(const QString& text, QChar separator)
{
    // "a;b;" comes back as "a\r\nb", with no line break at the end.
    return SplitString(text, separator)->ToStringList().join(kCrLf);
}

QString ReplaceLineBreaks(const QString& text, const QString& replacement)
{
    QString result = text;
    // CR LF goes first, else its CR and its LF would each be replaced, giving two replacements for
    // one break.
    result.replace(QLatin1String("\r\n"), replacement);
    result.replace(QLatin1Char('\r'), replacement);
    result.replace(QLatin1Char('\n'), replacement);
    return result;
}

QString WithoutEscapeSequences(const QString& text)
{
    static const QRegularExpression sequences(QStringLiteral(
        R"(\x1B\[[\x30-\x3F]*[\x20-\x2F]*[\x40-\x7E])"
        R"(|\x{9B}[\x30-\x3F]*[\x20-\x2F]*[\x40-\x7E])"
        R"(|\x1B[\]PX^_][^\x07\x1B]*(?:\x07|\x1B\\)?)"
        R"(|\x1B[\x20-\x2F]*[\x30-\x7E])"));
    return QString(text).remove(sequences);
}

QString PadLeft(const QString& text, int width, const QString& pad)
{
    if (pad.isEmpty())
        return text;
    QString result = text;
    while (result.size() < width)
        result.prepend(pad);
    // The pad is added whole and the result cut from the left: ("7", 3, "0") gives "007", ("7", 4,
    // "ab") gives "bab7", and a text longer than width is cut too, ("12345", 3, "0") giving "345".
    return result.size() > width ? result.right(width) : result;
}
