/*
 * Checks colour conversion and the glyph strips of buttons. TColor keeps red in its low byte, blue
 * in its third byte, and ignores the top byte when turned into RGB; system colour constants
 * resolve to the application palette. TwoGlyphStrip builds a two-frame image: GlyphIcon makes the
 * first frame the normal image and the second the disabled one, with the strip's bottom-left
 * colour made transparent. CountingGlyphButton overrides ShowGlyph to count how often SetGlyph
 * hands an icon on.
 */
#include "vcl/widgets/Graphics.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Turns a palette entry into the TColor form that ColorToRGB returns, so the two can be compared.
TColor PaletteColor(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    const QColor c = QGuiApplication::palette().color(group, role);
    return RGBColor(c.red(), c.green(), c.blue());
}

TEST(Colors, PlainColorsKeepTheirLowBytes)
{
    // RGBColor(250, 0, 10) puts 250 (0xFA) in the low byte and 10 (0x0A) in the third.
    EXPECT_EQ(RGBColor(250, 0, 10), 0x0A00FA);
    EXPECT_EQ(ColorToRGB(0x0A00FA), 0x0A00FA);
    // The top byte 0x01 is dropped.
    EXPECT_EQ(ColorToRGB(0x010A00FA), 0x0A00FA);
    EXPECT_EQ(ToQColor(0x0A00FA), QColor(250, 0, 10));
    EXPECT_EQ(FromQColor(QColor(250, 0, 10, 7)), 0x0A00FA);
}

TEST(Colors, SystemColorsAreThePalettesColors)
{
    // These two constants are pinned to exact values; the rest are checked only against the
    // palette roles they resolve to.
    EXPECT_EQ(static_cast<quint32>(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(static_cast<quint32>(clWindow), 0x80000005u);
    EXPECT_EQ(ColorToRGB(clBtnFace), PaletteColor(QPalette::Active, QPalette::Button));
    EXPECT_EQ(ColorToRGB(clWindow), PaletteColor(QPalette::Active, QPalette::Base));
    EXPECT_EQ(ColorToRGB(clWindowText), PaletteColor(QPalette::Active, QPalette::Text));
    EXPECT_EQ(ColorToRGB(clHighlight), PaletteColor(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(ColorToRGB(clGrayText), PaletteColor(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(ColorToRGB(clInfoBk), PaletteColor(QPalette::Active, QPalette::ToolTipBase));
}

TEST(Colors, AnUnknownSystemColorIsBlack)
{
    // An index with no palette role resolves to black.
    EXPECT_EQ(ColorToRGB(SystemColor(99)), clBlack);
}

// A strip of two 3x2 glyphs: the corner colour (bottom left) is magenta.
QImage TwoGlyphStrip()
{
    QImage strip(6, 2, QImage::Format_RGB32);
    strip.fill(QColor(Qt::red));
    for (int x = 3; x < 6; ++x)
        strip.setPixel(x, 1, qRgb(0, 0, 255));
    // The corner pixel (0,1) sets the transparent colour for the whole strip; (4,0) is that colour
    // inside the second glyph.
    strip.setPixel(0, 1, qRgb(255, 0, 255));
    strip.setPixel(4, 0, qRgb(255, 0, 255));
    return strip;
}

TEST(Glyphs, NormalAndDisabledImagesWithATransparentCornerColor)
{
    const QIcon icon = GlyphIcon(TwoGlyphStrip(), 2);
    const QImage normal = icon.pixmap(QSize(3, 2), QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(3, 2), QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), QSize(3, 2));
    // Normal is the first glyph, so its corner is transparent and the rest stays red.
    EXPECT_EQ(qAlpha(normal.pixel(0, 1)), 0);
    EXPECT_EQ(normal.pixelColor(1, 0), QColor(Qt::red));
    // Disabled is the second glyph: its (1,0) is strip pixel (4,0), the magenta one, so it is
    // transparent, and its (0,1) is strip pixel (3,1), which is blue.
    EXPECT_EQ(qAlpha(disabled.pixel(1, 0)), 0);
    // The disabled glyph's own colour, drawn faded so that it never looks like a live button.
    const QColor shown = disabled.pixelColor(0, 1);
    EXPECT_EQ(shown.rgb(), qRgb(0, 0, 255));
    EXPECT_LT(shown.alpha(), 128);
}

// Counts the icons it is given to show.
class CountingGlyphButton : public TGlyphButton {
public:
    int shown = 0;
    QIcon icon;

protected:
    void ShowGlyph(const QIcon& glyph) override
    {
        ++shown;
        icon = glyph;
    }
};

TEST(Glyphs, AStripAndItsCountAreShownWithOneIcon)
{
    CountingGlyphButton button;
    button.SetGlyph(TwoGlyphStrip(), 2);
    EXPECT_EQ(button.shown, 1);
    EXPECT_EQ(button.NumGlyphs(), 2);
    // A count of 2 splits the 6x2 strip into 3x2 images.
    EXPECT_EQ(button.icon.availableSizes().value(0), QSize(3, 2));
    // A count of 0 is treated as one glyph, and the icon is still handed on once more.
    button.SetGlyph(TwoGlyphStrip(), 0);
    EXPECT_EQ(button.shown, 2);
    EXPECT_EQ(button.NumGlyphs(), 1);
}

TEST(Glyphs, OneGlyphAndNoGlyph)
{
    const QIcon single = GlyphIcon(TwoGlyphStrip(), 1);
    // With one glyph the whole 6x2 strip is the image; a null image gives a null icon.
    EXPECT_EQ(single.availableSizes().value(0), QSize(6, 2));
    EXPECT_TRUE(GlyphIcon(QImage(), 2).isNull());
}

} // namespace
