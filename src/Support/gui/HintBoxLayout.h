#pragma once
// The marked-up text of THintBox without a screen: parsing entries into paragraphs
// (segments), the inline tags of a paragraph, and the rows a paragraph wraps into in a text
// area, measured through a text-measuring interface. Pure functions; any thread.

#include <QSize>
#include <QString>
#include <vector>

// Font styles that inline tags switch, as bits.
enum THintFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Alignment codes of a segment.
enum THintAlignment : int { haLeft = 0, haCenter = 1, haRight = 2 };

struct THintSegment {
    QString Text; // keeps its inline tags and the tags the parser does not know
    int Alignment = haLeft;
    bool operator==(const THintSegment&) const = default;
};

// One piece of a text as it is drawn: plain text, or a known inline tag.
struct THintToken {
    QString Text;     // as it stands in the source, a tag with its brackets
    int Switch = 0;   // the style bit a known inline tag switches; 0 for text
    bool On = false;  // the tag switches it on
    bool Tag = false; // a tag, known or not: never split over two rows
};

// A row to draw: its source text (tags included), where it starts, and the style in force
// there.
struct THintRow {
    int X = 0;
    int Y = 0;
    QString Text;
    int Styles = 0;
    bool operator==(const THintRow&) const = default;
};

// The text area of the control: rows are drawn from Left and Top while they end above Bottom.
struct THintTextArea {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class IHintMeasurer {
public:
    virtual ~IHintMeasurer() = default;
    // Width and height of plain text (no tags) in the given styles.
    virtual QSize TextExtent(const QString& text, int styles) const = 0;
};

// The 1-based position of pattern in text at or after start, case sensitive; 0 when absent.
int FindNext(const QString& text, const QString& pattern, int start);
// The segments of one entry of the control's lines; at least one.
std::vector<THintSegment> ParseHintLine(const QString& entry);
// True when text is made of tags only and holds at least one known inline tag.
bool OnlyContainsTags(const QString& text);
// The pieces of text in drawing order.
std::vector<THintToken> TokenizeHintText(const QString& text);
// The style after the inline tags of text, starting from styles.
int StylesAfter(const QString& text, int styles);
// What drawing text would cover, starting in styles: widths of the drawn pieces added, the
// largest height.
QSize HintTextExtent(const QString& text, int styles, const IHintMeasurer& measurer);

// The rows of the marked-up segments in area, the style starting plain. The wrapping width
// is the area's width less shadowSize. A paragraph wraps at its last blank that fits (the
// blank is not drawn), else before the character that does not fit; tags take no width and
// are never split, and every row holds at least one character. Rows stop at the first that
// would reach the bottom.
std::vector<THintRow> LayoutHintSegments(const std::vector<THintSegment>& segments, const THintTextArea& area,
                                         int shadowSize, const IHintMeasurer& measurer);
// The same for lines without mark-up: tags are text, every row left-aligned and plain.
std::vector<THintRow> LayoutPlainLines(const QStringList& lines, const THintTextArea& area, int shadowSize,
                                       const IHintMeasurer& measurer);
