/*
 * Turns file bytes into text and back. Decode drops a leading byte-order mark, then reads the
 * bytes as UTF-8 when all of them are valid UTF-8, else as Windows-1252. SplitLines and WithCrLf
 * treat CR, LF and CR LF alike. Writing encodes UTF-8 with no mark and hands the bytes to
 * ReplaceFileContent.
 */
#include "vcl/core/TextCodec.h"

#include "vcl/core/FileReplacement.h"

#include <QFile>
#include <QStringDecoder>

namespace TextCodec {

namespace {

// Windows-1252 code points for the bytes 0x80 to 0x9F; the five undefined bytes map to the
// C1 control of the same value, as Windows does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

} // namespace

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is thrown away. Only the decoder's error flag after this one call over all
    // the bytes matters.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

QString DecodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table, and 0x80 reads entry 0. Every other byte keeps
        // its value as its code point, so 0xE9 becomes U+00E9.
        text.append(byte >= 0x80 && byte <= 0x9F ? QChar(kHighControls[byte - 0x80]) : QChar(byte));
    }
    return text;
}

QString Decode(const QByteArray& bytes)
{
    const QByteArray body = bytes.startsWith(kUtf8Bom) ? bytes.mid(3) : bytes;
    // One invalid sequence anywhere sends the whole body to Windows-1252. Empty input counts as
    // valid UTF-8 and gives empty text.
    return IsValidUtf8(body) ? QString::fromUtf8(body) : DecodeWindows1252(body);
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break, so "a\r\nb\n" gives "a" and "b", while
        // "a\n\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.mid(start));
    return lines;
}

QByteArray Encode(const QString& text)
{
    return text.toUtf8();
}

QString WithCrLf(const QString& text)
{
    QString normal = text;
    // CR LF must become LF before lone CRs do, or it would turn into two breaks; "a\rb\r\nc" ends
    // as "a\r\nb\r\nc".
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return normal.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

bool ReadTextFile(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    text = Decode(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool WriteTextFile(const QString& path, const QString& text, QString* error)
{
    return ReplaceFileContent(path, Encode(text), error);
}

} // namespace TextCodec
