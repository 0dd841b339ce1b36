#pragma once
// Text rules of the CDDB client: reply numbers, URL encoding, the hello identity and the
// checks on server text before it goes into a URL or a header. Pure functions; any thread.

#include "vcl/core/Exception.h"

#include <QByteArray>
#include <QString>

// What the reply parsers and the entry reader raise for text they cannot read; a host's own
// exceptions are never of this type, so they pass the component's handlers untouched.
class ECddbReplyError : public Exception {
public:
    using Exception::Exception;
};

// Drops leading and trailing blanks and control characters.
QString TrimControls(const QString& text);
// The text, blanks around it dropped, as a whole number of decimal digits; raises
// ECddbReplyError("'<text>' is not a valid integer value").
int DecimalValue(const QString& text);

// Letters and digits stay, a blank becomes "+", every other ISO-8859-1 byte "%XX".
QByteArray UrlEncode(const QString& text);
// The user name and host of an e-mail address (split at its last at sign) joined by a blank;
// empty for an address without an at sign.
QString HelloUserAndHost(const QString& emailUser);

// One of the eleven CDDB categories, in any case.
bool IsCddbCategory(const QString& text);
// Exactly 8 hexadecimal digits.
bool IsDiscIdText(const QString& text);
// A bare e-mail address: one at sign with text on both sides, no blank, control character,
// "<" or ">".
bool IsPlainMailAddress(const QString& text);
