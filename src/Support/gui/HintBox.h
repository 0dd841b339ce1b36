#pragma once
// A control that shows several lines of text with a small mark-up (bold, italic, underline
// and strike-out switches, centred and right-aligned blocks, forced line breaks), wrapped at
// word boundaries, optionally inside a box with a drop shadow. Every change schedules a
// repaint; Qt paints only in paint events. GUI thread only.

#include "Support/gui/HintBoxLayout.h"
#include "vcl/widgets/Component.h"
#include "vcl/widgets/Graphics.h"

#include <QWidget>

class QPainter;

class THintBox : public TControlOf<QWidget> {
    Q_OBJECT
public:
    explicit THintBox(TComponent* owner, QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(TColor color);
    // Every change of the lines, through here or on the list itself, parses them again.
    TStrings& Lines() { return m_lines; }
    void SetLines(const TStrings& lines);
    int ShadowSize() const { return m_shadowSize; }
    // A negative size is ignored; otherwise the control grows or shrinks by the difference.
    void SetShadowSize(int size);
    bool HTMLFormatting() const { return m_htmlFormatting; }
    void SetHTMLFormatting(bool on);
    bool DrawHintBox() const { return m_drawHintBox; }
    void SetDrawHintBox(bool on);

    // Rebuilds the paragraphs from every entry of Lines.
    void Parse();
    // Appends the paragraphs of one entry.
    void ParseLine(const QString& entry);
    const std::vector<THintSegment>& Segments() const { return m_segments; }
    // Parses (with mark-up on) and repaints.
    void Update();

    bool OnlyContainsTags(const QString& text) const { return ::OnlyContainsTags(text); }
    int FindNext(const QString& text, const QString& pattern, int start) const
    {
        return ::FindNext(text, pattern, start);
    }
    // What TextOutEx would cover in the style the canvas is in.
    QSize TextExtentEx(const QString& text) const;
    // Draws text with its inline tags at (x, y); its switches stay in force for what the
    // same paint draws next.
    void TextOutEx(QPainter& canvas, int x, int y, const QString& text);
    // The plain extent of text with tabs expanded.
    QSize GetTextExtentRH(const QString& text) const;

    // The text area within the background, by the box setting.
    THintTextArea TextArea() const;
    // With mark-up DrawBoxEx, else DrawBox; Qt calls it from its paint events.
    void Paint(QPainter& canvas);
    void DrawBoxEx(QPainter& canvas);
    void DrawBox(QPainter& canvas);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBackground(QPainter& canvas);
    void LinesChanged();

    TColor m_color = clInfoBk;
    TColor m_shadowColor = clGray;
    TControlStrings m_lines;
    int m_shadowSize = 4;
    bool m_htmlFormatting = true;
    bool m_drawHintBox = true;
    std::vector<THintSegment> m_segments;
    int m_canvasStyles = 0; // the style inline tags left during the current paint
};

// Measures with a widget's font in the styles asked for.
class TFontMeasurer : public IHintMeasurer {
public:
    explicit TFontMeasurer(const QFont& font) : m_font(font) {}
    QSize TextExtent(const QString& text, int styles) const override;
    static QFont Styled(QFont font, int styles);

private:
    QFont m_font;
};
