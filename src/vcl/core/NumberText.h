#pragma once
// Number texts by the component library's rules: leading blanks, an optional sign, "$" or
// "0x" for hexadecimal whole numbers, nothing after the digits, 32-bit range.

#include <QString>

bool TryStrToInt(const QString& text, int& value);
int StrToIntDef(const QString& text, int defaultValue);
// Raises Exception("'<text>' is not a valid integer value") unless the text is a whole number.
int StrToInt(const QString& text);
// Decimal numbers with the given decimal separator, optional exponent, blanks around.
bool TryStrToFloat(const QString& text, double& value, QChar decimalSeparator);
// The same with the decimal separator of QLocale().
bool TryStrToFloat(const QString& text, double& value);
// The general form with up to 15 significant digits, the decimal separator of QLocale() and
// no group separators.
QString FloatToStr(double value);
