#pragma once
// Colours and glyphs as the programs know them. A TColor holds red in bits 0-7, green in 8-15
// and blue in 16-23; a top byte of 0x80 marks a system colour, whose low byte is the index of
// a colour of the desktop's palette. GUI thread only.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>

class QWidget;

using TColor = qint32;

inline constexpr TColor SystemColor(int index)
{
    return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index));
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);

inline constexpr TColor RGBColor(int red, int green, int blue)
{
    return red | (green << 8) | (blue << 16);
}

// A plain RGB value: a system colour as the application's palette shows it now.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
// The RGB value of a colour; its alpha is dropped.
TColor FromQColor(const QColor& color);

// A colour property of a control. Until it is set the control keeps its style's look, and the
// property reads as the colour that look stands for.
class TControlColor {
public:
    constexpr explicit TControlColor(TColor unset) : m_color(unset) {}
    TColor Value() const { return m_color; }
    bool IsSet() const { return m_set; }
    void Set(TColor color)
    {
        m_color = color;
        m_set = true;
    }
    QColor ToQColor() const { return ::ToQColor(m_color); }

private:
    TColor m_color;
    bool m_set = false;
};

// Sets a colour that the widget paints with itself, and repaints it.
void SetControlColor(QWidget& widget, TControlColor& slot, TColor color);

// Sets a colour that the widget (and what it holds) shows as role of its palette while it is
// enabled; disabled it keeps the style's look.
void SetPaletteColor(QWidget& widget, TControlColor& slot, QPalette::ColorRole role, TColor color);

// The icon of a glyph strip: numGlyphs equally wide images side by side, the first for the
// normal and the second for the disabled look; the colour of the bottom-left pixel is
// transparent. A null strip gives no icon.
QIcon GlyphIcon(const QImage& strip, int numGlyphs);

// What a component that shows a glyph strip has in common.
class TGlyphButton {
public:
    const QImage& Glyph() const { return m_glyph; }
    void SetGlyph(const QImage& glyph);
    // The strip and the number of its images at once: the icon is built once.
    void SetGlyph(const QImage& glyph, int numGlyphs);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);

protected:
    TGlyphButton() = default;
    ~TGlyphButton() = default;
    virtual void ShowGlyph(const QIcon& icon) = 0;

private:
    QImage m_glyph;
    int m_numGlyphs = 1;
};
