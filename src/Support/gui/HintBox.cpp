/*
 * THintBox keeps its lines in a change-notifying list and draws them in one of two ways. With
 * mark-up on, the lines are parsed into segments, and LayoutHintSegments places their rows;
 * TextOutEx then draws each row token by token, switching the font style at each known inline tag.
 * With mark-up off, LayoutPlainLines places the raw lines and each row is drawn in the plain font.
 * Every setter stores its value and schedules a repaint. m_canvasStyles carries the style from one
 * drawn piece to the next within a single paint.
 */
#include "Support/gui/HintBox.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

QFont TFontMeasurer::Styled(QFont font, int styles)
{
    // Each style bit becomes one font flag. For example, styles 5 (fsBold | fsUnderline) gives a
    // font that is bold and underlined but not italic.
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
    return font;
}

QSize TFontMeasurer::TextExtent(const QString& text, int styles) const
{
    // The width is the horizontal advance of the styled text. The height is the font's line height
    // whatever the text holds, so an empty text measures 0 wide but a full line high.
    const QFontMetrics metrics(Styled(m_font, styles));
    return {metrics.horizontalAdvance(text), metrics.height()};
}

THintBox::THintBox(TComponent* owner, QWidget* parent)
    : TControlOf(owner, parent), m_lines([this] { LinesChanged(); })
{
    // SetShadowSize grows or shrinks this size by the difference from the previous shadow size.
    resize(200, 200);
}

void THintBox::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void THintBox::SetShadowColor(TColor color)
{
    if (color == m_shadowColor)
        return;
    m_shadowColor = color;
    update();
}

void THintBox::SetLines(const TStrings& lines)
{
    m_lines.Assign(lines);
}

void THintBox::LinesChanged()
{
    // Only DrawBoxEx reads the segments, so they are rebuilt only with mark-up on. While mark-up
    // is off they may go stale, and SetHTMLFormatting(true) parses them again.
    if (m_htmlFormatting)
        Parse();
    update();
}

void THintBox::SetShadowSize(int size)
{
    if (size < 0 || size == m_shadowSize)
        return;
    const int growth = size - m_shadowSize;
    m_shadowSize = size;
    // With the default shadow of 4, setting 10 adds 6 to both the width and the height, and
    // setting 0 takes 4 off each.
    resize(width() + growth, height() + growth);
    update();
}

void THintBox::SetHTMLFormatting(bool on)
{
    if (on == m_htmlFormatting)
        return;
    m_htmlFormatting = on;
    if (on)
        Parse();
    update();
}

void THintBox::SetDrawHintBox(bool on)
{
    if (on == m_drawHintBox)
        return;
    m_drawHintBox = on;
    update();
}

void THintBox::Parse()
{
    // Parse replaces the segments, whereas ParseLine only appends, so the clear is what keeps
    // earlier parses from piling up.
    m_segments.clear();
    for (const QString& entry : m_lines.ToStringList())
        ParseLine(entry);
}

void THintBox::ParseLine(const QString& entry)
{
    const std::vector<THintSegment> segments = ParseHintLine(entry);
    m_segments.insert(m_segments.end(), segments.begin(), segments.end());
}

void THintBox::Update()
{
    if (m_htmlFormatting)
        Parse();
    update();
}

QSize THintBox::TextExtentEx(const QString& text) const
{
    // The measurement starts from m_canvasStyles, which is the style left by earlier TextOutEx
    // calls in the same paint.
    return HintTextExtent(text, m_canvasStyles, TFontMeasurer(font()));
}

void THintBox::TextOutEx(QPainter& canvas, int x, int y, const QString& text)
{
    int offset = 0;
    for (const THintToken& token : TokenizeHintText(text)) {
        // Known switch tags change one style bit and draw nothing. An unknown tag has Switch 0, so
        // it falls through and is drawn as literal text.
        if (token.Switch != 0) {
            m_canvasStyles = token.On ? m_canvasStyles | token.Switch : m_canvasStyles & ~token.Switch;
            continue;
        }
        const QFont styled = TFontMeasurer::Styled(font(), m_canvasStyles);
        const QFontMetrics metrics(styled);
        canvas.setFont(styled);
        // drawText places text on its baseline, so the ascent is added to make y the top of the
        // row.
        canvas.drawText(x + offset, y + metrics.ascent(), token.Text);
        // Each piece advances by its own styled width, so a bold piece pushes the next one further
        // than the same text would in plain.
        offset += metrics.horizontalAdvance(token.Text);
    }
}

QSize THintBox::GetTextExtentRH(const QString& text) const
{
    return QFontMetrics(font()).size(Qt::TextExpandTabs, text);
}

THintTextArea THintBox::TextArea() const
{
    // In box mode the text starts 4 pixels in, and the right and bottom edges leave out the shadow
    // band.
    if (m_drawHintBox)
        return {4, 4, width() - m_shadowSize, height() - m_shadowSize};
    return {0, 0, width(), height()};
}

void THintBox::DrawBackground(QPainter& canvas)
{
    if (m_drawHintBox) {
        const int s = m_shadowSize;
        // The shadow fills from (s, s) to the bottom-right corner, and the box drawn over it
        // covers 0 to width - s - 1. With s = 4 and a width of 200, the box spans 0..195 and the
        // shadow shows as a band over 196..199 on the right and bottom.
        canvas.fillRect(QRect(QPoint(s, s), QPoint(width() - 1, height() - 1)), ToQColor(m_shadowColor));
        canvas.setPen(Qt::black);
        canvas.setBrush(ToQColor(m_color));
        canvas.drawRect(QRect(0, 0, width() - s - 1, height() - s - 1));
    } else {
        const QWidget* parent = parentWidget();
        // Without the box, the background takes the parent's window colour so the control blends
        // into it.
        canvas.fillRect(rect(), (parent ? parent : this)->palette().color(QPalette::Window));
    }
    canvas.setPen(palette().color(QPalette::WindowText));
}

void THintBox::DrawBoxEx(QPainter& canvas)
{
    DrawBackground(canvas);
    // Each paint starts plain, and every row then takes the style the layout worked out for its
    // start.
    m_canvasStyles = 0;
    for (const THintRow& row : LayoutHintSegments(m_segments, TextArea(), m_shadowSize, TFontMeasurer(font()))) {
        m_canvasStyles = row.Styles;
        TextOutEx(canvas, row.X, row.Y, row.Text);
    }
}

void THintBox::DrawBox(QPainter& canvas)
{
    DrawBackground(canvas);
    const QFontMetrics metrics(font());
    canvas.setFont(font());
    // Plain rows ignore tags and styles: every row is drawn in the widget's font, with the ascent
    // added to reach the baseline.
    for (const THintRow& row : LayoutPlainLines(m_lines.ToStringList(), TextArea(), m_shadowSize,
                                                TFontMeasurer(font())))
        canvas.drawText(row.X, row.Y + metrics.ascent(), row.Text);
}

void THintBox::Paint(QPainter& canvas)
{
    if (m_htmlFormatting)
        DrawBoxEx(canvas);
    else
        DrawBox(canvas);
}

void THintBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    Paint(canvas);
}
