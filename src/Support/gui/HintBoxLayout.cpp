/*
 * Handles the mark-up of THintBox without any widget. ParseHintLine cuts one entry into segments
 * at the block tags (CENTER, RIGHT, BR and the two closers), leaving every other tag inside the
 * text. TokenizeHintText then splits a segment into text and tag tokens. MarkupUnits turns those
 * tokens into units, each holding a character or a whole tag together with the style in force
 * before it. Wrap breaks the units into rows through a measuring callback, and LayoutParagraph
 * positions the rows until one would reach the bottom of the area. Positions returned by FindNext
 * are 1-based, with 0 meaning absent.
 */
#include "Support/gui/HintBoxLayout.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

struct InlineTag {
    const char* name;
    int style;
    bool on;
};

// Matched against the upper-cased tag name, so "<b>" and "<B>" are the same tag. Any name not
// listed here is an unknown tag.
constexpr InlineTag InlineTags[] = {
    {"B", fsBold, true},        {"/B", fsBold, false},       {"I", fsItalic, true},
    {"/I", fsItalic, false},    {"U", fsUnderline, true},    {"/U", fsUnderline, false},
    {"STRIKE", fsStrikeOut, true}, {"/STRIKE", fsStrikeOut, false},
};

const InlineTag* FindInlineTag(const QString& upperTag)
{
    for (const InlineTag& tag : InlineTags) {
        if (upperTag == QLatin1String(tag.name))
            return &tag;
    }
    return nullptr;
}

// Where the next tag of text lies, as the control's walks find it: the first "<" at or after
// start and the first ">" after it, skipping stray ">" signs before it. 1-based, 0 when absent.
struct TagSpan {
    int open = 0;
    int close = 0;
};

// Traced on "a>b<c>": the first pass finds open 4 and close 2. Since close comes first, the search
// restarts at 3 and returns {4, 6}. If either bracket is missing, such as in "x<b", the result is
// {0, 0}.
TagSpan NextTag(const QString& text)
{
    int start = 1;
    for (;;) {
        const int open = FindNext(text, QStringLiteral("<"), start);
        const int close = FindNext(text, QStringLiteral(">"), start);
        if (open == 0 || close == 0)
            return {};
        if (close > open)
            return {open, close};
        start = close + 1;
    }
}

QString UpperTagName(const QString& text, const TagSpan& span)
{
    // Because open is 1-based, index open is the character just after "<". For {4, 6} in "a>b<c>",
    // this takes mid(4, 1), which gives "C".
    return text.mid(span.open, span.close - span.open - 1).toUpper();
}

// Leading blanks and control characters removed.
QString TrimLeading(const QString& text)
{
    qsizetype first = 0;
    // Every code unit up to the space character counts, so tabs and line breaks are dropped along
    // with blanks.
    while (first < text.size() && text[first].unicode() <= u' ')
        ++first;
    return text.mid(first);
}

int Apply(const THintToken& token, int styles)
{
    if (token.Switch == 0)
        return styles;
    // Plain text and unknown tags leave the style as it is.
    return token.On ? styles | token.Switch : styles & ~token.Switch;
}

// The smallest piece a row can start or end at: a character (both halves of a surrogate
// pair) or a whole tag.
struct Unit {
    qsizetype begin = 0;
    qsizetype end = 0;
    bool drawn = true;
    bool blank = false;
    int styles = 0; // in force before the unit
};

void AddCharacters(std::vector<Unit>& units, const QString& text, qsizetype offset, int styles)
{
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate that is the last character has no partner, so it stays a unit of its
        // own.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // Only the space character marks a place where a row may break; a tab does not.
        units.push_back({offset + i, offset + i + length, true, text[i] == u' ', styles});
        i += length;
    }
}

std::vector<Unit> MarkupUnits(const QString& text, int styles)
{
    std::vector<Unit> units;
    qsizetype offset = 0;
    for (const THintToken& token : TokenizeHintText(text)) {
        if (token.Tag)
            units.push_back({offset, offset + token.Text.size(), token.Switch == 0, false, styles});
        else
            AddCharacters(units, token.Text, offset, styles);
        // The style is applied after the unit is recorded, so each unit holds the style in force
        // before it.
        styles = Apply(token, styles);
        offset += token.Text.size();
    }
    return units;
}

std::vector<Unit> PlainUnits(const QString& text)
{
    std::vector<Unit> units;
    AddCharacters(units, text, 0, 0);
    return units;
}

using Range = std::pair<qsizetype, qsizetype>; // units [first, second)
using Extent = std::function<QSize(const Range&)>;

// The end of a row from start that holds the first drawn unit; the units' end when none is.
qsizetype PastFirstDrawn(const std::vector<Unit>& units, qsizetype start)
{
    for (qsizetype i = start; i < qsizetype(units.size()); ++i) {
        if (units[size_t(i)].drawn)
            return i + 1;
    }
    return qsizetype(units.size());
}

bool HasDrawn(const std::vector<Unit>& units, const Range& range)
{
    // Decides whether a range would draw anything, since rows made only of switch tags are never
    // emitted.
    return std::any_of(units.begin() + range.first, units.begin() + range.second,
                       [](const Unit& unit) { return unit.drawn; });
}

std::vector<Range> Wrap(const std::vector<Unit>& units, int available, const Extent& extent)
{
    std::vector<Range> rows;
    const qsizetype count = qsizetype(units.size());
    qsizetype start = 0;
    qsizetype lastBlank = -1;
    for (qsizetype pos = 0; pos < count; ++pos) {
        if (units[size_t(pos)].blank)
            lastBlank = pos;
        // Widths are measured from the row start to the current unit, so the whole row is measured
        // again at each step.
        if (extent({start, pos + 1}).width() <= available)
            continue;
        Range row;
        qsizetype next = 0;
        // The break goes at the last blank after the row start, provided some drawn unit comes
        // before it. Traced with 10-pixel characters, an available width of 30 and the text "ab
        // cd": "ab " fits, "ab c" does not, so the row is "ab" and the next row starts at "c".
        if (lastBlank > start && HasDrawn(units, {start, lastBlank})) {
            row = {start, lastBlank};
            next = lastBlank + 1; // the blank is not drawn
        } else {
            row = {start, pos};
            if (!HasDrawn(units, row))
                row.second = PastFirstDrawn(units, start);
            next = row.second;
        }
        rows.push_back(row);
        start = next;
        lastBlank = -1;
        // After the loop's increment, scanning resumes at the new start.
        pos = start - 1;
    }
    // A tail made only of switch tags gives no row.
    if (start < count && HasDrawn(units, {start, count}))
        rows.push_back({start, count});
    return rows;
}

int RowX(int alignment, const THintTextArea& area, int width)
{
    switch (alignment) {
    case haLeft:
        return area.Left;
    case haCenter:
        // Traced with Left 4, Right 196 and a width of 92: the centred row starts at 4 + 50 - 4 =
        // 50, and a right-aligned one starts at 196 - 92 - 4 = 100.
        return area.Left + (area.Right - area.Left - width) / 2 - 4;
    default:
        return area.Right - width - 4;
    }
}

// Lays one paragraph out from row on; false once a row would reach the bottom.
bool LayoutParagraph(const QString& text, const std::vector<Unit>& units, int alignment, const THintTextArea& area,
                     int available, const std::function<QSize(const QString&, int)>& measure, int& row,
                     std::vector<THintRow>& rows)
{
    const auto source = [&](const Range& range) {
        const qsizetype begin = units[size_t(range.first)].begin;
        // The row text runs from the first unit's begin to the last unit's end, so it keeps its
        // tags for TextOutEx.
        return text.mid(begin, units[size_t(range.second - 1)].end - begin);
    };
    const Extent extent = [&](const Range& range) {
        // Measured from the style of the row's first unit, since HintTextExtent applies the row's
        // own switches as it goes.
        return measure(source(range), units[size_t(range.first)].styles);
    };
    for (const Range& range : Wrap(units, available, extent)) {
        const QSize size = extent(range);
        // Each row's y uses its own measured height. With Top 4, Bottom 196 and a height of 16,
        // rows 0 to 10 fit, and row 11 stops because 4 + 12 * 16 reaches 196. The row counter is
        // shared across paragraphs.
        if (area.Top + (row + 1) * size.height() >= area.Bottom)
            return false;
        // An alignment outside the three codes takes up a row but draws nothing.
        if (alignment >= haLeft && alignment <= haRight)
            rows.push_back({RowX(alignment, area, size.width()), area.Top + row * size.height(), source(range),
                            units[size_t(range.first)].styles});
        ++row;
    }
    return true;
}

} // namespace

int FindNext(const QString& text, const QString& pattern, int start)
{
    if (start < 1)
        start = 1;
    // A start below 1 is treated as 1, and the -1 that indexOf returns for no match becomes 0. For
    // example, FindNext("abc", "c", 1) is 3.
    return int(text.indexOf(pattern, start - 1, Qt::CaseSensitive)) + 1;
}

std::vector<THintSegment> ParseHintLine(const QString& entry)
{
    std::vector<THintSegment> segments;
    int inForce = haLeft;
    int lastOpened = haLeft;
    QString rest = entry;
    int start = 1;
    for (;;) {
        // An empty entry, or an empty remainder after a block tag, gives one empty segment, which
        // the layout turns into a blank row.
        if (rest.isEmpty()) {
            segments.push_back({rest, inForce});
            return segments;
        }
        const int open = FindNext(rest, QStringLiteral("<"), start);
        const int close = FindNext(rest, QStringLiteral(">"), start);
        if (open == 0 || close == 0) {
            segments.push_back({rest, inForce});
            return segments;
        }
        // A stray ">" before any "<" is skipped by searching again after it.
        if (close < open) {
            start = close + 1;
            continue;
        }
        const QString tag = UpperTagName(rest, {open, close});
        const QString before = rest.left(open - 1);
        // Blanks right after a block tag are dropped, so "<BR> next" starts its paragraph at
        // "next".
        const QString after = TrimLeading(rest.mid(close));
        if (tag == QStringLiteral("CENTER") || tag == QStringLiteral("RIGHT")) {
            // Text before an opening block tag becomes a segment only when there is some. BR, by
            // contrast, always cuts, so "x<br>" gives "x" followed by an empty blank-line segment.
            if (open > 1)
                segments.push_back({before, inForce});
            inForce = lastOpened = tag == QStringLiteral("CENTER") ? haCenter : haRight;
        } else if (tag == QStringLiteral("BR")) {
            segments.push_back({before, inForce});
        } else if (tag == QStringLiteral("/CENTER") || tag == QStringLiteral("/RIGHT")) {
            // The closed text takes the alignment last opened, so "a<center>b</center>" gives
            // {"a", left} and {"b", centre}. Nothing after the closer adds no trailing segment.
            segments.push_back({before, lastOpened});
            inForce = haLeft;
            if (after.isEmpty())
                return segments;
        } else {
            // Inline and unknown tags stay in the text.
            start = open + 1;
            continue;
        }
        rest = after;
        start = 1;
    }
}

bool OnlyContainsTags(const QString& text)
{
    bool inlineTag = false;
    QString rest = text;
    // Every piece must be a tag starting at the very first character. The text counts only if it
    // holds a known inline tag, so "<b><x>" is true while "<x>" and "" are false.
    while (!rest.isEmpty()) {
        if (!rest.startsWith(u'<'))
            return false;
        const TagSpan span = NextTag(rest);
        if (span.open == 0)
            return false;
        if (FindInlineTag(UpperTagName(rest, span)))
            inlineTag = true;
        // close is 1-based, so mid(close) starts just past ">".
        rest = rest.mid(span.close);
    }
    return inlineTag;
}

std::vector<THintToken> TokenizeHintText(const QString& text)
{
    std::vector<THintToken> tokens;
    QString rest = text;
    while (!rest.isEmpty()) {
        const TagSpan span = NextTag(rest);
        // A "<" without a later ">" leaves the rest as plain text.
        if (span.open == 0) {
            tokens.push_back({rest});
            break;
        }
        if (span.open > 1)
            tokens.push_back({rest.left(span.open - 1)});
        // The tag keeps its brackets, so drawing an unknown tag shows it exactly as written.
        THintToken tag{rest.mid(span.open - 1, span.close - span.open + 1)};
        tag.Tag = true;
        if (const InlineTag* known = FindInlineTag(UpperTagName(rest, span))) {
            tag.Switch = known->style;
            tag.On = known->on;
        }
        tokens.push_back(tag);
        rest = rest.mid(span.close);
    }
    return tokens;
}

int StylesAfter(const QString& text, int styles)
{
    for (const THintToken& token : TokenizeHintText(text))
        styles = Apply(token, styles);
    return styles;
}

QSize HintTextExtent(const QString& text, int styles, const IHintMeasurer& measurer)
{
    QSize extent(0, 0);
    for (const THintToken& token : TokenizeHintText(text)) {
        // Unknown tags are measured as text, to match how TextOutEx draws them.
        if (token.Switch == 0) {
            const QSize piece = measurer.TextExtent(token.Text, styles);
            extent.rwidth() += piece.width();
            extent.rheight() = std::max(extent.height(), piece.height());
        }
        styles = Apply(token, styles);
    }
    return extent;
}

std::vector<THintRow> LayoutHintSegments(const std::vector<THintSegment>& segments, const THintTextArea& area,
                                         int shadowSize, const IHintMeasurer& measurer)
{
    std::vector<THintRow> rows;
    // The width rows wrap to is the text area's width less the shadow.
    const int available = area.Right - area.Left - shadowSize;
    const auto measure = [&](const QString& text, int styles) { return HintTextExtent(text, styles, measurer); };
    // The style carries from segment to segment, so a "<B>" left open in one paragraph stays bold
    // in the next.
    int styles = 0;
    int row = 0;
    for (const THintSegment& segment : segments) {
        if (segment.Text.isEmpty()) {
            ++row;
            continue;
        }
        // A segment of tags only, holding a known switch, draws no row but still changes the style
        // through StylesAfter. The first row that would reach the bottom ends the whole layout.
        if (!OnlyContainsTags(segment.Text) &&
            !LayoutParagraph(segment.Text, MarkupUnits(segment.Text, styles), segment.Alignment, area, available,
                             measure, row, rows))
            break;
        styles = StylesAfter(segment.Text, styles);
    }
    return rows;
}

std::vector<THintRow> LayoutPlainLines(const QStringList& lines, const THintTextArea& area, int shadowSize,
                                       const IHintMeasurer& measurer)
{
    std::vector<THintRow> rows;
    const int available = area.Right - area.Left - shadowSize;
    // Plain lines are always measured in the plain style.
    const auto measure = [&](const QString& text, int) { return measurer.TextExtent(text, 0); };
    int row = 0;
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            ++row;
            continue;
        }
        if (!LayoutParagraph(line, PlainUnits(line), haLeft, area, available, measure, row, rows))
            break;
    }
    return rows;
}
