#pragma once
// xmcd database entries: the lines of one entry turned into a disc record and back.
// Pure functions; any thread.

#include "cddb/CddbTypes.h"

#include <QString>
#include <QStringList>
#include <span>

// Longest entry line the writer produces; the format allows 256 bytes with the line break.
inline constexpr int MaxXmcdLineLength = 254;

// Backslash-n becomes CR LF, backslash-t a tab.
QString UnescapeEntryText(const QString& text);
// CR LF, CR and LF become backslash-n, a tab backslash-t.
QString EscapeEntryText(const QString& text);

// Fills the titles, texts, year, genre and revision of info from the lines; an empty line is
// skipped. Raises ECddbReplyError for a revision or track number that is not a decimal number.
void ParseXmcdEntry(std::span<const QString> lines, TCDInfo& info);
// The entry of info, ready to submit; values longer than a line are split over several lines
// with the same keyword, so the entry parses back to the same disc.
QStringList FormXmcdEntry(const TCDInfo& info, const QString& submittedVia);
