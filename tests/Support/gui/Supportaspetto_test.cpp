/*
 * Tests the look-and-feel helpers: clamped colour shifts, flat panel colours, button and component
 * pictures loaded from the program's pics folder through a process-wide cache, and menu items that
 * are created and copied at run time. The image tests move the program folder into a temporary
 * folder, so every picture a test saves is the one the loaders find. Picture names are matched in
 * any letter case. BMP and PNG pictures are cached apart, and a picture stays cached after its
 * file is gone. The menu tests build items on a bare form and record which click handlers fire.
 */
#include "Support/gui/Supportaspetto.h"

#include "Support/core/Supportfolders.h"
#include "TestForm.h"
#include "vcl/core/Exception.h"
#include "vcl/core/Paths.h"
#include "support/TestSandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One case gives a start colour, a shift amount, and the colours that Lighten and Darken must
// return for it.
struct ColorCase {
    TColor color;
    int amount;
    TColor lightened;
    TColor darkened;
};

// Each ColorCase runs as its own test, so a failing case is reported by itself.
class ColorShift : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorShift, MovesEachChannelWithinItsRange)
{
    // Each channel moves by the amount and is held to 0..255. For example, (250,0,10) lightened by
    // 20 gives (255,20,30), because 270 is cut to 255, and darkened by 20 it gives (230,0,0),
    // because -20 and -10 become 0.
    EXPECT_EQ(Lighten(GetParam().color, GetParam().amount), GetParam().lightened);
    EXPECT_EQ(Darken(GetParam().color, GetParam().amount), GetParam().darkened);
}

// An amount of 0 leaves the colour as it is. White can still darken by 1, and 255 takes mid grey
// to full white and full black.
INSTANTIATE_TEST_SUITE_P(Cases, ColorShift,
                         ::testing::Values(ColorCase{RGBColor(250, 0, 10), 20, RGBColor(255, 20, 30), RGBColor(230, 0, 0)},
                                           ColorCase{clBtnFace, 20, RGBColor(35, 20, 20), clBlack},
                                           ColorCase{clWhite, 1, clWhite, RGBColor(254, 254, 254)},
                                           ColorCase{RGBColor(1, 2, 3), 0, RGBColor(1, 2, 3), RGBColor(1, 2, 3)},
                                           ColorCase{RGBColor(128, 128, 128), 255, clWhite, clBlack}));

TEST(FlatPanelColors, HighlightLighterShadowDarker)
{
    TForm form(nullptr);
    auto* panel = new TFlatPanel(&form);
    // The panel keeps the base colour, takes base+30 as its highlight and base-30 as its shadow:
    // 100 gives 130 and 70 per channel.
    SetFlatPanelColors(panel, RGBColor(100, 100, 100), 30);
    EXPECT_EQ(panel->Color(), RGBColor(100, 100, 100));
    EXPECT_EQ(panel->ColorHighLight(), RGBColor(130, 130, 130));
    EXPECT_EQ(panel->ColorShadow(), RGBColor(70, 70, 70));
}

// The image cache lives as long as the process: every test uses image names of its own.
class ImagesTest : public ::testing::Test {
protected:
    TempFolder temp;
    // Members are built in declaration order, so temp exists before overrides points the program
    // folder into it, and the form comes after both.
    ScopedFolderOverrides overrides{{.appDir = temp.File("Kestrun")}};
    TestForm form;

    // Builds a solid-colour picture, 8x4 by default, so a test can tell by colour which file was
    // loaded.
    static QImage Picture(QColor color, int width = 8, int height = 4)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    }
    void Save(const QImage& image, const QString& fileName) const
    {
        // ASSERT_TRUE in a helper only leaves the helper, so a failed save is reported but the
        // test goes on.
        ASSERT_TRUE(image.save(PathJoin(GetPicsFolder(), fileName)));
    }
    // The result of the removal is not checked.
    void Remove(const QString& fileName) const { QFile::remove(PathJoin(GetPicsFolder(), fileName)); }
};

TEST_F(ImagesTest, PicsIsTheProgramFoldersSubFolder)
{
    // The folder path ends in a slash, so it can be joined with a file name.
    EXPECT_EQ(GetPicsFolder(), temp.File("Kestrun/pics/"));
}

TEST_F(ImagesTest, AGlyphStripOfTwoImages)
{
    Save(Picture(Qt::red, 32, 16), QStringLiteral("BtnConferma.bmp"));
    // A 32x16 strip split into 2 glyphs gives an icon size of 16x16, the strip's width divided by
    // the count.
    LoadButtonImage(form.BtnOk, QStringLiteral("BtnConferma"), 2);
    EXPECT_EQ(form.BtnOk->Glyph().size(), QSize(32, 16));
    EXPECT_EQ(form.BtnOk->NumGlyphs(), 2);
    EXPECT_EQ(form.BtnOk->iconSize(), QSize(16, 16));
}

TEST_F(ImagesTest, WithoutItsFileAButtonShowsNoGlyph)
{
    // The glyph is set first, so the test shows that a missing file clears it rather than simply
    // leaving the button empty.
    form.BtnOk->SetGlyph(Picture(Qt::red));
    LoadButtonImage(form.BtnOk, QStringLiteral("NoSuchGlyph"), 2);
    EXPECT_TRUE(form.BtnOk->Glyph().isNull());
    EXPECT_TRUE(form.BtnOk->icon().isNull());
}

TEST_F(ImagesTest, EveryGlyphClassGetsItsGlyphAndOthersNone)
{
    Save(Picture(Qt::green), QStringLiteral("GlyphAll.bmp"));
    for (TGlyphButton* button : std::initializer_list<TGlyphButton*>{form.BtnOk, form.BtnSpeed, form.BtnRx, form.BtnFlat,
                                                                    form.BtnFlatSpeed, form.ItemSpeed}) {
        // Every glyph-bearing button class is passed through the same TComponent pointer that the
        // plain button uses.
        LoadButtonImage(dynamic_cast<TComponent*>(button), QStringLiteral("GlyphAll"), 2);
        EXPECT_FALSE(button->Glyph().isNull());
    }
    // A button that takes no glyph is passed over without an exception and gets no icon.
    EXPECT_NO_THROW(LoadButtonImage(form.BtnPlain, QStringLiteral("GlyphAll"), 2));
    EXPECT_TRUE(form.BtnPlain->icon().isNull());
}

TEST_F(ImagesTest, ASingleGlyphMayComeFromAPng)
{
    Save(Picture(Qt::blue), QStringLiteral("SinglePng.png"));
    // Although 2 is passed, the PNG is taken as a single glyph. Asking for the same name as a
    // bitmap finds nothing, because the bitmap loader does not use the PNG file.
    LoadComponentImage(form.BtnSpeed, QStringLiteral("SinglePng"), 2, true);
    EXPECT_EQ(form.BtnSpeed->Glyph().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(form.BtnSpeed->NumGlyphs(), 1);
    EXPECT_TRUE(GetBitmapImage(QStringLiteral("SinglePng"), false).isNull());
}

TEST_F(ImagesTest, APictureIsReadOnceAndShared)
{
    Save(Picture(Qt::red), QStringLiteral("Shared.bmp"));
    LoadButtonImage(form.BtnOk, QStringLiteral("Shared"), 2);
    // The file is deleted before the second load, and the name is then given in lower case. The
    // second button must therefore get its picture from the cache, and the equal cacheKey shows it
    // shares the same image data.
    Remove(QStringLiteral("Shared.bmp"));
    LoadButtonImage(form.BtnFlat, QStringLiteral("shared"), 2);
    EXPECT_FALSE(form.BtnFlat->Glyph().isNull());
    EXPECT_EQ(form.BtnFlat->Glyph().cacheKey(), form.BtnOk->Glyph().cacheKey());
}

TEST_F(ImagesTest, ADamagedPictureCountsAsMissingUntilItIsMended)
{
    // Only the "BM" opening makes this look like a bitmap. A load that fails is not cached, so
    // saving a good file under the same name lets the next load succeed.
    temp.Write("Kestrun/pics/Damaged.bmp", "BM not really a bitmap");
    LoadButtonImage(form.BtnOk, QStringLiteral("Damaged"), 2);
    EXPECT_TRUE(form.BtnOk->Glyph().isNull());
    Save(Picture(Qt::red), QStringLiteral("Damaged.bmp"));
    LoadButtonImage(form.BtnOk, QStringLiteral("Damaged"), 2);
    EXPECT_FALSE(form.BtnOk->Glyph().isNull());
}

TEST_F(ImagesTest, APngButtonKeepsTheDesignedPicturesItHasNoFileFor)
{
    // The hover and pressed pictures set at design time stay in place, because only the normal
    // picture has a file.
    form.BtnPlay->SetImageOver(Picture(Qt::yellow));
    form.BtnPlay->SetImageDown(Picture(Qt::cyan));
    Save(Picture(Qt::red), QStringLiteral("BtnPlayOnly.png"));
    LoadButtonImage(form.BtnPlay, QStringLiteral("BtnPlayOnly"), 2);
    EXPECT_EQ(form.BtnPlay->ImageNormal().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(form.BtnPlay->ImageOver().pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(form.BtnPlay->ImageDown().pixelColor(0, 0), QColor(Qt::cyan));
}

TEST_F(ImagesTest, APngButtonGetsItsThreePictures)
{
    // The hover and pressed pictures are found by the _Over and _Down suffixes on the base name.
    Save(Picture(Qt::red), QStringLiteral("BtnPause.png"));
    Save(Picture(Qt::green), QStringLiteral("BtnPause_Over.png"));
    Save(Picture(Qt::blue), QStringLiteral("BtnPause_Down.png"));
    LoadButtonImage(form.BtnPlay, QStringLiteral("BtnPause"), 2);
    EXPECT_EQ(form.BtnPlay->ImageNormal().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(form.BtnPlay->ImageOver().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(form.BtnPlay->ImageDown().pixelColor(0, 0), QColor(Qt::blue));
    // Loading one button's pictures leaves the other buttons untouched.
    EXPECT_TRUE(form.BtnOk->Glyph().isNull());
}

TEST_F(ImagesTest, PngPicturesAreCachedApartFromBitmapsOfTheSameName)
{
    Save(Picture(Qt::red), QStringLiteral("Twin.bmp"));
    Save(Picture(Qt::blue), QStringLiteral("Twin.png"));
    // The same base name resolves to the .bmp for the bitmap loader and to the .png for the PNG
    // loader, in any letter case. Neither cache hands back the other's picture.
    EXPECT_EQ(GetBitmapImage(QStringLiteral("Twin"), false).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(GetPngImage(QStringLiteral("TWIN")).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(GetBitmapImage(QStringLiteral("twin"), true).pixelColor(0, 0), QColor(Qt::red));
}

class MenuItemsTest : public ::testing::Test {
protected:
    TForm form{nullptr};
    // The root items are built after form, which owns them, because members are built in
    // declaration order.
    TMenuItem* dest = MakeRoot("PopDest");
    TMenuItem* source = MakeRoot("PopSource");
    QStringList clicks;

    TMenuItem* MakeRoot(const char* name)
    {
        auto* item = new TMenuItem(&form);
        item->SetName(QString::fromUtf8(name));
        return item;
    }
    TNotifyEvent Recorder(const QString& label)
    {
        // The handler captures this so that a click appends its label to the fixture's clicks
        // list.
        return [this, label](TObject*) { clicks.append(label); };
    }
};

TEST_F(MenuItemsTest, CreateMenuItemAppendsOrInserts)
{
    // An index of -1 appends, and an index of 0 inserts at the front. B is made first but ends up
    // second.
    TMenuItem* b = CreateMenuItem(&form, dest, QStringLiteral("MnuB"), QStringLiteral("B"), Recorder("b"), 7, -1);
    TMenuItem* a = CreateMenuItem(&form, dest, QStringLiteral("MnuA"), QStringLiteral("A"), nullptr, 0, 0);
    ASSERT_EQ(dest->Count(), 2);
    EXPECT_EQ(dest->Items(0), a);
    EXPECT_EQ(dest->Items(1), b);
    EXPECT_EQ(b->Name(), QStringLiteral("MnuB"));
    EXPECT_EQ(b->Caption(), QStringLiteral("B"));
    EXPECT_EQ(b->Tag, 7);
    EXPECT_EQ(b->Owner(), &form);
    b->trigger();
    a->trigger();
    // A has no handler, so triggering it records nothing.
    EXPECT_EQ(clicks, QStringList{"b"});
}

TEST_F(MenuItemsTest, ANameInUseRaisesAndLeavesNothingBehind)
{
    CreateMenuItem(&form, dest, QStringLiteral("MnuA"), QStringLiteral("A"), nullptr, 0, -1);
    const int components = form.ComponentCount();
    // "mnua" clashes with "MnuA", so names are compared in any case. Index 5 is out of range for a
    // menu of one item. Neither failed call leaves a component on the form or an item in the menu.
    EXPECT_THROW(CreateMenuItem(&form, dest, QStringLiteral("mnua"), QStringLiteral("A"), nullptr, 0, -1), Exception);
    EXPECT_THROW(CreateMenuItem(&form, dest, QStringLiteral("MnuZ"), QStringLiteral("Z"), nullptr, 0, 5), Exception);
    EXPECT_EQ(form.ComponentCount(), components);
    EXPECT_EQ(dest->Count(), 1);
}

TEST_F(MenuItemsTest, CopyMenuItemsNamesTagsAndClicksTheCopies)
{
    CreateMenuItem(&form, source, QStringLiteral("Named"), QStringLiteral("First"), Recorder("first"), 1, -1);
    // These items are left without a name, so their copies must take a name from their position.
    TMenuItem* sub = CreateMenuItem(&form, source, QString(), QStringLiteral("Sub"), nullptr, 2, -1);
    CreateMenuItem(&form, source, QString(), QStringLiteral("Third"), Recorder("third"), 3, -1);
    CreateMenuItem(&form, sub, QStringLiteral("Deep"), QStringLiteral("Deep"), Recorder("deep"), 4, -1);
    CreateMenuItem(&form, sub, QString(), QStringLiteral("-"), nullptr, 5, -1);

    // The last argument is added to each copied tag: 1 becomes 101.
    CopyMenuItems(&form, dest, source, 100);

    // A copy's name is the destination root's name followed by the source item's name. An unnamed
    // item gets the path of its indexes instead: index 1 gives PopDest1, and index 1 inside index
    // 1 gives PopDest11.
    const struct {
        const TMenuItem* item;
        const char* name;
        const char* caption;
        int tag;
    } expected[] = {
        {dest->Items(0), "PopDestNamed", "First", 101},
        {dest->Items(1), "PopDest1", "Sub", 102},
        {dest->Items(2), "PopDest2", "Third", 103},
        {dest->Items(1)->Items(0), "PopDest1Deep", "Deep", 104},
        {dest->Items(1)->Items(1), "PopDest11", "-", 105},
    };
    ASSERT_EQ(dest->Count(), 3);
    ASSERT_EQ(dest->Items(1)->Count(), 2);
    for (const auto& e : expected) {
        EXPECT_EQ(e.item->Name(), QString::fromUtf8(e.name));
        EXPECT_EQ(e.item->Caption(), QString::fromUtf8(e.caption));
        EXPECT_EQ(e.item->Tag, e.tag);
    }
    // The caption "-" makes the copy a separator.
    EXPECT_TRUE(dest->Items(1)->Items(1)->isSeparator());
    dest->Items(0)->trigger();
    dest->Items(2)->trigger();
    dest->Items(1)->Items(0)->trigger();
    // The copies keep their source items' handlers. Items without a handler record nothing.
    EXPECT_EQ(clicks, (QStringList{"first", "third", "deep"}));
}

TEST_F(MenuItemsTest, CopyingAMenuIntoItselfEnds)
{
    CreateMenuItem(&form, source, QStringLiteral("A"), QStringLiteral("A"), nullptr, 0, -1);
    // Copying a menu into itself must come to an end. Exactly one copy is expected, under the name
    // of the root followed by the item's name.
    CopyMenuItems(&form, source, source, 0);
    EXPECT_EQ(source->Count(), 2);
    EXPECT_EQ(source->Items(1)->Name(), QStringLiteral("PopSourceA"));
}

} // namespace
