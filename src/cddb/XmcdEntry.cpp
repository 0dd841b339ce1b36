/*
 * Reads xmcd entry lines into a TCDInfo and writes a TCDInfo back as entry lines. Parsing first
 * gathers each keyword's raw text from all of its lines into RawValues, then splits the disc title
 * and unescapes each field once the whole value is in. Writing builds the comment header from the
 * TOC, then escapes each field and has AppendValue cut it into lines of at most MaxXmcdLineLength.
 * The cut points are chosen so that a reader which trims lines and joins them again gets the same
 * value back.
 */
#include "cddb/XmcdEntry.h"

#include "Support/core/Supportstring.h"
#include "cddb/CddbText.h"
#include "cddb/DiscId.h"

#include <algorithm>

namespace {

// Values as they stand in the entry, joined over the lines of one keyword before unescaping,
// so a value split anywhere (even inside an escape) reads back whole.
struct RawValues {
    QString discTitle;
    QString year;
    QString genre;
    QString extendedDisc;
    TStringArray trackTitles;
    TStringArray extendedTracks;
};

// The match is a case-insensitive prefix test, so "dtitle=" is accepted too. None of the keywords
// tested in ParseLine is a prefix of another, so the order of the checks never changes which
// branch is taken.
bool HasKeyword(const QString& line, QLatin1String keyword)
{
    return line.startsWith(keyword, Qt::CaseInsensitive);
}

// Returns empty for a line without "=". Track lines need this because their keyword length varies
// with the track number.
QString ValueAfterEquals(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.mid(equals + 1);
}

// One digit at numberAt, or two when the first "=" follows them.
int TrackNumber(const QString& line, qsizetype numberAt)
{
    // "TTITLE12=x" has "=" at 8, which is 6+2, so "12" is read. "TTITLE3=x" has "=" at 7, so only
    // "3" is read.
    const int digits = line.indexOf(QLatin1Char('=')) == numberAt + 2 ? 2 : 1;
    return DecimalValue(line.mid(numberAt, digits));
}

void ParseComment(const QString& line, TCDInfo& info)
{
    // Revision is assigned only when this comment is present; otherwise info.Revision keeps
    // whatever value it already had.
    static const QLatin1String revisionTag("# Revision: ");
    if (line.startsWith(revisionTag))
        info.Revision = DecimalValue(line.mid(revisionTag.size()));
}

void ParseLine(const QString& line, TCDInfo& info, RawValues& raw)
{
    // The fixed offsets 7, 6, 7 and 5 skip the keyword and its "=" (for example, "DYEAR=" is six
    // characters). Using += joins the continuation lines of a keyword in the order they appear.
    if (line.startsWith(QLatin1Char('#')))
        ParseComment(line, info);
    else if (HasKeyword(line, QLatin1String("DISCID")))
        return;
    else if (HasKeyword(line, QLatin1String("DTITLE")))
        raw.discTitle += line.mid(7);
    else if (HasKeyword(line, QLatin1String("DYEAR")))
        raw.year += line.mid(6);
    else if (HasKeyword(line, QLatin1String("DGENRE")))
        raw.genre += line.mid(7);
    else if (HasKeyword(line, QLatin1String("TTITLE")))
        raw.trackTitles[TrackNumber(line, 6)] += ValueAfterEquals(line);
    else if (HasKeyword(line, QLatin1String("EXTD")))
        raw.extendedDisc += line.mid(5);
    else if (HasKeyword(line, QLatin1String("EXTT")))
        raw.extendedTracks[TrackNumber(line, 4)] += ValueAfterEquals(line);
}

// "Artist / Title"; an empty title leaves "Artist /", since a line loses its trailing blank.
void SplitDiscTitle(const QString& discTitle, TCDInfo& info)
{
    static const QLatin1String separator(" / ");
    static const QLatin1String trailingSeparator(" /");
    qsizetype at = discTitle.indexOf(separator);
    // Trace for "Artist /": size 8 gives at 6, and mid(9) lies past the end, so Title becomes
    // empty. With neither form of separator, only Artist is set and Title keeps its previous
    // value.
    if (at < 0 && discTitle.endsWith(trailingSeparator))
        at = discTitle.size() - trailingSeparator.size();
    if (at < 0) {
        info.Artist = UnescapeEntryText(discTitle);
        return;
    }
    info.Artist = UnescapeEntryText(discTitle.left(at));
    info.Title = UnescapeEntryText(discTitle.mid(at + separator.size()));
}

// A line may end here when neither side is a blank (lines are trimmed when read) and no
// escape is cut in two.
bool IsSplitPoint(const QString& text, qsizetype at)
{
    // Requires 0 < at < text.size(). The backslash test keeps "\n" and "\t" whole within one line.
    const QChar before = text.at(at - 1);
    return before.unicode() > u' ' && text.at(at).unicode() > u' ' && before != u'\\';
}

QStringList SplitValue(const QString& text, qsizetype room)
{
    QStringList pieces;
    qsizetype start = 0;
    // Trace with room 8 for "one two three": cuts at 8 and 7 touch a blank, so the cut lands at 6,
    // giving "one tw". The remainder "o three" fits, and joining the two pieces gives the original
    // text.
    while (text.size() - start > room) {
        qsizetype end = start + room;
        while (end > start + 1 && !IsSplitPoint(text, end))
            --end;
        // No cut point was found between start+1 and start+room. The piece is cut at the full
        // room, or one character earlier so that it does not end on a backslash.
        if (!IsSplitPoint(text, end))
            end = text.at(start + room - 1) == u'\\' ? start + room - 1 : start + room;
        pieces.append(text.mid(start, end - start));
        start = end;
    }
    // The remainder is always appended, so an empty value still produces one "KEY=" line.
    pieces.append(text.mid(start));
    return pieces;
}

void AppendValue(QStringList& lines, const QString& keyword, const QString& escapedValue)
{
    const QString prefix = keyword + QLatin1Char('=');
    // Each line gets the room left after its prefix; "TTITLE12=" is nine characters, which leaves
    // 245.
    for (const QString& piece : SplitValue(escapedValue, MaxXmcdLineLength - prefix.size()))
        lines.append(prefix + piece);
}

} // namespace

QString UnescapeEntryText(const QString& text)
{
    QString result = text;
    // Only these two escapes are undone; any other backslash sequence passes through unchanged.
    result.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    result.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return result;
}

QString EscapeEntryText(const QString& text)
{
    return ReplaceLineBreaks(text, QStringLiteral("\\n")).replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

void ParseXmcdEntry(std::span<const QString> lines, TCDInfo& info)
{
    RawValues raw;
    for (const QString& line : lines) {
        if (!line.isEmpty())
            ParseLine(line, info, raw);
    }
    // Year, Genre and ExtD are assigned even when their keyword was absent, which leaves them
    // empty.
    SplitDiscTitle(raw.discTitle, info);
    info.Year = UnescapeEntryText(raw.year);
    info.Genre = UnescapeEntryText(raw.genre);
    info.ExtD = UnescapeEntryText(raw.extendedDisc);
    // TTitle and ExtT are filled together, by the size of raw.trackTitles.
    for (size_t i = 0; i < raw.trackTitles.size(); ++i) {
        info.TTitle[i] = UnescapeEntryText(raw.trackTitles[i]);
        info.ExtT[i] = UnescapeEntryText(raw.extendedTracks[i]);
    }
}

QStringList FormXmcdEntry(const TCDInfo& info, const QString& submittedVia)
{
    // The track count is capped at MaxTocEntries - 1, which keeps the indices below 99 in the
    // loops that follow.
    const int trackCount = std::min<int>(info.TOC.NumTracks, MaxTocEntries - 1);
    QStringList lines = {QStringLiteral("# xmcd"), QStringLiteral("#"), QStringLiteral("# Track frame offsets:")};
    for (int i = 0; i < trackCount; ++i)
        lines.append(QStringLiteral("#\t%1").arg(FrameOffset(info.TOC.Tracks[i])));
    lines.append(QStringLiteral("#"));
    lines.append(QStringLiteral("# Disc length: %1 seconds").arg(EntrySeconds(info.TOC.LeadOut)));
    lines.append(QStringLiteral("#"));
    lines.append(QStringLiteral("# Revision: %1").arg(info.Revision));
    lines.append(QStringLiteral("# Submitted via: ") + submittedVia);
    lines.append(QStringLiteral("#"));
    // DISCID is written here, but ParseLine skips it on reading.
    AppendValue(lines, QStringLiteral("DISCID"), EscapeEntryText(info.DiscId));
    // Artist and Title are escaped separately. An empty Title produces "Artist / ", which loses
    // its trailing blank when read back; SplitDiscTitle accepts that form.
    AppendValue(lines, QStringLiteral("DTITLE"),
                EscapeEntryText(info.Artist) + QStringLiteral(" / ") + EscapeEntryText(info.Title));
    AppendValue(lines, QStringLiteral("DYEAR"), EscapeEntryText(info.Year));
    AppendValue(lines, QStringLiteral("DGENRE"), EscapeEntryText(info.Genre));
    for (int i = 0; i < trackCount; ++i)
        AppendValue(lines, QStringLiteral("TTITLE%1").arg(i), EscapeEntryText(info.TTitle[i]));
    AppendValue(lines, QStringLiteral("EXTD"), EscapeEntryText(info.ExtD));
    for (int i = 0; i < trackCount; ++i)
        AppendValue(lines, QStringLiteral("EXTT%1").arg(i), EscapeEntryText(info.ExtT[i]));
    // PLAYORDER is always written with an empty value.
    lines.append(QStringLiteral("PLAYORDER="));
    return lines;
}
