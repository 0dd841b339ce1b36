#include "vcl/core/NumberText.h"

#include "vcl/core/Exception.h"

#include <QLocale>
#include <limits>

namespace {

int DigitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    // 99 is never below a base of 10 or 16, so a character outside 0-9, a-f and A-F gives -1, as
    // does a hex letter in decimal text.
    int digit = 99;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

} // namespace

bool TryStrToInt(const QString& text, int& value)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    // Only spaces are skipped, not tabs.
    while (pos < size && text.at(pos) == u' ')
        ++pos;
    bool negative = false;
    if (pos < size && (text.at(pos) == u'-' || text.at(pos) == u'+'))
        negative = text.at(pos++) == u'-';
    int base = 10;
    if (pos < size && text.at(pos) == u'$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < size && text.at(pos) == u'0' && (text.at(pos + 1) == u'x' || text.at(pos + 1) == u'X')) {
        base = 16;
        pos += 2;
    }
    // A bare sign, a lone "$" or "0x" with no digits after it fails here, as does empty text.
    if (pos >= size)
        return false;
    // Hexadecimal takes the full 32 bits ($FFFFFFFF is -1); decimal stays within the signed range.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull
                                     : quint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    // For decimal the limit allows one more with a minus: "-2147483648" reaches 2147483648 and is
    // accepted, "2147483648" is not. Checking after each digit keeps the magnitude below 2^36, far
    // inside 64 bits.
    quint64 magnitude = 0;
    for (; pos < size; ++pos) {
        const int digit = DigitValue(text.at(pos), base);
        if (digit < 0)
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
        if (magnitude > limit)
            return false;
    }
    const auto bits = static_cast<quint32>(magnitude);
    // Hex values are taken as 32-bit patterns, so "$80000000" becomes the lowest int before any
    // sign is applied.
    const auto signedValue = static_cast<qint64>(base == 16 ? qint64(static_cast<qint32>(bits)) : qint64(magnitude));
    value = static_cast<int>(negative ? -signedValue : signedValue);
    return true;
}

int StrToIntDef(const QString& text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

int StrToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

bool TryStrToFloat(const QString& text, double& value, QChar decimalSeparator)
{
    const QString trimmed = text.trimmed();
    QString plain;
    plain.reserve(trimmed.size());
    qsizetype pos = 0;
    const qsizetype size = trimmed.size();
    auto takeDigits = [&] {
        const qsizetype start = pos;
        while (pos < size && trimmed.at(pos).unicode() >= u'0' && trimmed.at(pos).unicode() <= u'9')
            plain.append(trimmed.at(pos++));
        return pos - start;
    };
    if (pos < size && (trimmed.at(pos) == u'-' || trimmed.at(pos) == u'+'))
        plain.append(trimmed.at(pos++));
    // Digits on either side of the separator count together, so ".5" and "5." are accepted but a
    // lone separator is not.
    qsizetype digits = takeDigits();
    if (pos < size && trimmed.at(pos) == decimalSeparator) {
        plain.append(u'.');
        ++pos;
        digits += takeDigits();
    }
    if (digits == 0)
        return false;
    if (pos < size && (trimmed.at(pos) == u'e' || trimmed.at(pos) == u'E')) {
        plain.append(u'e');
        ++pos;
        if (pos < size && (trimmed.at(pos) == u'-' || trimmed.at(pos) == u'+'))
            plain.append(trimmed.at(pos++));
        if (takeDigits() == 0)
            return false;
    }
    // Anything left over, such as a group separator or a second separator, rejects the text.
    if (pos != size)
        return false;
    bool ok = false;
    // "1,5" read with ',' has become "1.5" here; value stays untouched when the conversion fails.
    const double parsed = plain.toDouble(&ok);
    if (ok)
        value = parsed;
    return ok;
}

bool TryStrToFloat(const QString& text, double& value)
{
    const QString decimalPoint = QLocale().decimalPoint();
    return TryStrToFloat(text, value, decimalPoint.isEmpty() ? QChar(u'.') : decimalPoint.front());
}

QString FloatToStr(double value)
{
    const QString decimalPoint = QLocale().decimalPoint();
    // QString::number always writes '.', which is then swapped for the locale's separator: 0.1
    // gives "0,1" where that is ','.
    QString text = QString::number(value, 'g', 15);
    return decimalPoint.isEmpty() ? text : text.replace(u'.', decimalPoint);
}
