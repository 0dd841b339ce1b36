/*
 * Text helpers for the CDDB code: trimming of control characters, a strict decimal parse that
 * throws ECddbReplyError, form-style URL encoding, splitting an address for the hello command, and
 * validators for categories, disc ids and plain mail addresses.
 */
#include "cddb/CddbText.h"

#include <QStringList>
#include <algorithm>

QString TrimControls(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // Every character at or below the blank is trimmed from both ends, so "\t x \r" becomes "x".
    while (start < end && text.at(start).unicode() <= u' ')
        ++start;
    while (end > start && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(start, end - start);
}

int DecimalValue(const QString& text)
{
    const QString digits = text.trimmed();
    // Empty text fails, and signs are refused, so "+5" and "-1" throw; toInt can still fail on
    // overflow, so "99999999999" throws too.
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    const int value = ok ? digits.toInt(&ok, 10) : 0;
    if (!ok)
        throw ECddbReplyError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

QByteArray UrlEncode(const QString& text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QByteArray encoded;
    // Characters outside Latin-1 become '?' and are encoded as "%3F".
    for (const char c : text.toLatin1()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            encoded += c;
        } else if (byte == ' ') {
            // Blanks become '+' in the form style, so "a b&" encodes as "a+b%26".
            encoded += '+';
        } else {
            encoded += '%';
            // The high nibble is written first, then the low one.
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

QString HelloUserAndHost(const QString& emailUser)
{
    // The last '@' splits, so "a@b@host" gives "a@b host"; without an '@' the result is empty.
    const qsizetype at = emailUser.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {};
    return emailUser.left(at) + QLatin1Char(' ') + emailUser.mid(at + 1);
}

bool IsCddbCategory(const QString& text)
{
    static const QStringList categories = {
        QStringLiteral("blues"), QStringLiteral("classical"), QStringLiteral("country"),
        QStringLiteral("data"), QStringLiteral("folk"), QStringLiteral("jazz"),
        QStringLiteral("misc"), QStringLiteral("newage"), QStringLiteral("reggae"),
        QStringLiteral("rock"), QStringLiteral("soundtrack"),
    };
    // The match ignores case, so "Rock" is accepted.
    return categories.contains(text, Qt::CaseInsensitive);
}

bool IsDiscIdText(const QString& text)
{
    if (text.size() != 8)
        return false;
    for (const QChar c : text) {
        // Accepts exactly eight hex digits in either case.
        if (!(c >= u'0' && c <= u'9') && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    return true;
}

bool IsPlainMailAddress(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Requires exactly one '@', which may be neither first nor last.
    if (at <= 0 || at == text.size() - 1 || text.count(QLatin1Char('@')) != 1)
        return false;
    return std::ranges::none_of(text, [](QChar c) {
        // Blanks, control characters, DEL and angle brackets are refused, so the address can stand
        // as it is in a mail command or a header.
        return c.unicode() <= u' ' || c.unicode() == 0x7f || c == u'<' || c == u'>';
    });
}
