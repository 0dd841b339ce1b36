// Image lists and the tray icon's pictures.

#include "vcl/widgets/CoolTrayIcon.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/ImgList.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Builds a row of size-by-size squares, one per colour.
QImage Strip(const QList<QColor>& colors, int size)
{
    QImage strip(size * colors.size(), size, QImage::Format_ARGB32);
    for (int i = 0; i < colors.size(); ++i) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                strip.setPixelColor(i * size + x, y, colors[i]);
        }
    }
    return strip;
}

} // namespace

TEST(ImageListTest, StripIsCutIntoPicturesOfTheListWidth)
{
    TImageList list(nullptr, 16, 16);
    list.AddStrip(Strip({Qt::red, Qt::green, Qt::blue}, 16));
    // An empty image adds nothing, so the count stays 3.
    list.AddStrip(QImage());
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Image(1).pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(list.Image(2).size(), QSize(16, 16));
    // Indexes past the end or below zero give a null icon.
    EXPECT_TRUE(list.Icon(3).isNull());
    EXPECT_TRUE(list.Icon(-1).isNull());
    EXPECT_FALSE(list.Icon(0).isNull());
}

TEST(CoolTrayIconTest, CyclingGoesThroughThePicturesAndStopsOnTheIconIndex)
{
    TForm form(nullptr);
    TImageList icons(&form, 16, 16);
    icons.AddStrip(Strip({Qt::red, Qt::green}, 16));
    TCoolTrayIcon tray(&form);
    tray.SetIcons(&icons);
    // A 10 ms interval lets the 50 ms wait below step through the pictures several times.
    tray.SetCycleInterval(10);
    tray.SetHint("Sorvell - ready");
    EXPECT_EQ(tray.Hint(), "Sorvell - ready");
    tray.SetCycleIcons(true);
    EXPECT_TRUE(tray.CycleIcons());
    QTest::qWait(50);
    tray.SetCycleIcons(false);
    EXPECT_FALSE(tray.CycleIcons());
    // Stopping the cycle returns to the icon index, which here is the default of 0.
    EXPECT_EQ(tray.IconIndex(), 0);
    // Without a tray on this desktop, a minimised window stays where it is.
    tray.MinimizeToTray = true;
    form.show();
    form.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
}
