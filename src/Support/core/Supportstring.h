#pragma once
// Small text functions shared by the framework and both programs. None keeps state; none
// raises for bad input.

#include <QChar>
#include <QString>
#include <memory>

class TStrings;
class TStringList;

// The language files' separator of the lines of a multi-line value.
inline constexpr QChar SectionSign = QChar(0x00A7);

QString StrBefore(const QString& text, const QString& separator, bool wholeIfMissing = false);
QString StrAfter(const QString& text, const QString& separator);
// The number in the regional form of QLocale(); defaultValue for anything else.
double StrToFloatSafe(const QString& text, double defaultValue);
int StrToIntDefault(const QString& text, int defaultValue = 0);
// Never looks into an inserted replacement, so it always ends; an empty pattern changes nothing.
QString StrReplace(const QString& text, const QString& pattern, const QString& replacement);
QString RemoveChars(const QString& text, const QString& characters);
QString JoinStrings(const TStrings& list, QChar separator);
QString LinesToSeparator(const QString& text, QChar separator);
std::unique_ptr<TStringList> SplitString(const QString& text, QChar separator, bool trimLast = false);
QString SeparatorToLines(const QString& text, QChar separator);
// Every CR LF, lone CR and lone LF of the text replaced by replacement.
QString ReplaceLineBreaks(const QString& text, const QString& replacement);
// The text without a terminal's escape sequences (CSI, string commands up to their end,
// two-character escapes), whose characters after the control belong to it, not to the text.
// A control that starts no sequence stays.
QString WithoutEscapeSequences(const QString& text);
// With an empty pad the text comes back unchanged.
QString PadLeft(const QString& text, int width, const QString& pad);
