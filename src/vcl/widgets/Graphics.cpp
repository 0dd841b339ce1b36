/*
 * Converts TColor values to and from QColor, applies them to widgets, and builds icons from glyph
 * strips. ColorToRGB is the common step: ToQColor goes through it, so a system colour is looked up
 * in the application palette each time it is converted and follows palette changes. GlyphIcon cuts
 * a strip into parts with GlyphPart, keys out the strip's corner colour and fades the second part
 * for the disabled look. Each TGlyphButton setter stores the strip and count, then rebuilds the
 * whole icon and passes it to ShowGlyph.
 */
#include "vcl/widgets/Graphics.h"

#include <QPainter>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace {

// One system colour index and the palette group and role that are read for it.
struct SystemRole {
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The palette entry that stands for each system colour on this desktop.
constexpr SystemRole kSystemRoles[] = {
    {0, QPalette::Active, QPalette::Button},          {1, QPalette::Active, QPalette::Window},
    {2, QPalette::Active, QPalette::Highlight},       {3, QPalette::Inactive, QPalette::Highlight},
    {4, QPalette::Active, QPalette::Window},          {5, QPalette::Active, QPalette::Base},
    {6, QPalette::Active, QPalette::Shadow},          {7, QPalette::Active, QPalette::WindowText},
    {8, QPalette::Active, QPalette::Text},            {9, QPalette::Active, QPalette::HighlightedText},
    {10, QPalette::Active, QPalette::Window},         {11, QPalette::Inactive, QPalette::Window},
    {12, QPalette::Active, QPalette::Dark},           {13, QPalette::Active, QPalette::Highlight},
    {14, QPalette::Active, QPalette::HighlightedText}, {15, QPalette::Active, QPalette::Button},
    {16, QPalette::Active, QPalette::Dark},           {17, QPalette::Disabled, QPalette::Text},
    {18, QPalette::Active, QPalette::ButtonText},     {19, QPalette::Inactive, QPalette::HighlightedText},
    {20, QPalette::Active, QPalette::Light},          {21, QPalette::Active, QPalette::Shadow},
    {22, QPalette::Active, QPalette::Midlight},       {23, QPalette::Active, QPalette::ToolTipText},
    {24, QPalette::Active, QPalette::ToolTipBase},
};

// Only a top byte of exactly 0x80 counts: clWindow (0x80000005) passes, 0x00FF00 does not.
bool IsSystemColor(TColor color)
{
    return (static_cast<quint32>(color) & 0xFF000000u) == 0x80000000u;
}

// The part of a strip at index, its corner colour made transparent.
QPixmap GlyphPart(const QImage& strip, int numGlyphs, int index)
{
    // Integer division, so spare columns are dropped: a 50-wide strip with 3 glyphs gives parts 16
    // wide, and columns 48 and 49 are never shown. numGlyphs must be at least 1, which GlyphIcon
    // ensures.
    const int width = strip.width() / numGlyphs;
    // Converted to ARGB32 so that each scan line can be read as QRgb values and given an alpha
    // channel.
    QImage part = strip.copy(index * width, 0, width, strip.height()).convertToFormat(QImage::Format_ARGB32);
    // The key comes from the whole strip's bottom-left pixel, so every part is keyed with the same
    // colour.
    const QRgb transparent = strip.pixel(0, strip.height() - 1);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return QPixmap::fromImage(part);
}

// A disabled glyph is drawn faded: the strips' grey glyphs alone look like any flat icon.
QPixmap Faded(const QPixmap& glyph)
{
    // Opacity scales each pixel's alpha: an opaque pixel ends up 40% covering.
    constexpr qreal disabledOpacity = 0.4;
    QPixmap faded(glyph.size());
    // Starts transparent so that what the glyph leaves clear stays clear.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(disabledOpacity);
    painter.drawPixmap(0, 0, glyph);
    return faded;
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // A plain colour only loses its top byte: 0x12345678 gives 0x345678.
    if (!IsSystemColor(color))
        return color & 0xFFFFFF;
    // Only the low byte picks the entry; bits 8 to 23 of a system colour are ignored.
    const int index = color & 0xFF;
    const QPalette palette = QGuiApplication::palette();
    for (const SystemRole& entry : kSystemRoles) {
        if (entry.index == index)
            return FromQColor(palette.color(entry.group, entry.role));
    }
    // An index that is not in the table, such as 30, reads as black.
    return clBlack;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Red sits in the low byte: clRed (0x0000FF) gives QColor(255, 0, 0).
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor& color)
{
    return RGBColor(color.red(), color.green(), color.blue());
}

void SetControlColor(QWidget& widget, TControlColor& slot, TColor color)
{
    // Only stores the colour and repaints; the widget's own paint code has to read the slot.
    slot.Set(color);
    widget.update();
}

void SetPaletteColor(QWidget& widget, TControlColor& slot, QPalette::ColorRole role, TColor color)
{
    slot.Set(color);
    QPalette colors = widget.palette();
    // The Disabled group is left alone, so a disabled widget keeps its style's colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        colors.setColor(group, role, ToQColor(color));
    widget.setPalette(colors);
}

QIcon GlyphIcon(const QImage& strip, int numGlyphs)
{
    if (strip.isNull())
        return QIcon();
    // A count below 1 makes the whole strip a single glyph.
    const int parts = numGlyphs < 1 ? 1 : numGlyphs;
    QIcon icon(GlyphPart(strip, parts, 0));
    // Without a second part the icon holds only the normal pixmap.
    if (parts > 1)
        icon.addPixmap(Faded(GlyphPart(strip, parts, 1)), QIcon::Disabled);
    return icon;
}

void TGlyphButton::SetGlyph(const QImage& glyph)
{
    // Keeps the current count, so the new strip is cut as the old one was.
    m_glyph = glyph;
    ShowGlyph(GlyphIcon(m_glyph, m_numGlyphs));
}

void TGlyphButton::SetGlyph(const QImage& glyph, int numGlyphs)
{
    m_glyph = glyph;
    // Clamped as GlyphIcon clamps, so the stored count is at least 1.
    m_numGlyphs = numGlyphs < 1 ? 1 : numGlyphs;
    ShowGlyph(GlyphIcon(m_glyph, m_numGlyphs));
}

void TGlyphButton::SetNumGlyphs(int count)
{
    m_numGlyphs = count < 1 ? 1 : count;
    ShowGlyph(GlyphIcon(m_glyph, m_numGlyphs));
}
