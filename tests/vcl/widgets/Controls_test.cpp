/*
 * Checks how the wrapped controls carry component-library properties onto their Qt widgets:
 * captions, combo and list items, list-view columns, label ellipsis, secret-panel scrolling,
 * picture and glyph buttons, flat-panel colours and check-list marks. Most tests set a property
 * through the component API and read it back from the Qt side, such as text(), title(),
 * currentIndex() or pixels of grab(). The scrolling tests depend on a timer, so they poll with
 * WaitFor rather than wait a fixed time.
 */
#include "vcl/core/Exception.h"
#include "vcl/widgets/ComCtrls.h"
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/PngButton.h"
#include "vcl/widgets/RxCtrls.h"
#include "support/WaitFor.h"

#include <QHBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ControlsTest : public ::testing::Test {
protected:
    TForm form{nullptr};
};

TEST_F(ControlsTest, CaptionsAreWhatEachControlShows)
{
    auto* label = new TLabel(&form);
    auto* group = new TGroupBox(&form);
    auto* check = new TFlatCheckBox(&form);
    auto* edit = new TMaskEdit(&form);
    auto* panel = new TPanel(&form);
    const QString caption = QStringLiteral("Città");
    // One SetCaption call through the TControl base lands in a different Qt property per class:
    // label and check box text, group box title, edit text and the form's window title. The "à"
    // checks that non-ASCII text comes through unchanged.
    for (TControl* control : std::initializer_list<TControl*>{label, group, check, edit, panel, &form})
        control->SetCaption(caption);
    EXPECT_EQ(label->text(), caption);
    EXPECT_EQ(group->title(), caption);
    EXPECT_EQ(check->text(), caption);
    EXPECT_EQ(edit->text(), caption);
    EXPECT_EQ(panel->Caption(), caption);
    EXPECT_EQ(form.windowTitle(), caption);
    // The hint is shown as the widget's tooltip.
    label->SetHint(QStringLiteral("hint"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("hint"));
}

TEST_F(ControlsTest, ComboBoxShowsItsItemsAndKeepsItsText)
{
    auto* combo = new TComboBox(&form);
    // Text set before any items exist must survive both adding and deleting items.
    combo->SetText(QStringLiteral("typed"));
    combo->Items().AddStrings(QStringList{QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("b"));
    EXPECT_EQ(combo->Text(), QStringLiteral("typed"));
    combo->Items().Delete(0);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("b"));
}

TEST_F(ControlsTest, AListComboBoxTakesATextOfItsItems)
{
    auto* combo = new TFlatComboBox(&form);
    // In a non-editable combo, setting the text selects the matching item, here index 1.
    combo->setEditable(false);
    combo->Items().AddStrings(QStringList{QStringLiteral("MP3"), QStringLiteral("Ogg")});
    combo->SetText(QStringLiteral("Ogg"));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->Text(), QStringLiteral("Ogg"));
}

TEST_F(ControlsTest, ListViewColumns)
{
    auto* view = new TListView(&form);
    // Columns() and Add() return handles whose setters act on the view. The caption of column 1
    // shows up in the header item.
    TListColumns columns = view->Columns();
    EXPECT_EQ(columns.Count(), 0);
    columns.Add().SetCaption(QStringLiteral("Track"));
    TListColumn title = columns.Add();
    title.SetCaption(QStringLiteral("Title"));
    title.SetWidth(120);
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.Items(0).Caption(), QStringLiteral("Track"));
    EXPECT_EQ(view->headerItem()->text(1), QStringLiteral("Title"));
    EXPECT_EQ(columns.Items(1).Width(), 120);
    // An out-of-range column index throws rather than giving an empty column.
    EXPECT_THROW(columns.Items(2), Exception);
}

TEST_F(ControlsTest, AnAutoSizedColumnTakesTheSpareWidth)
{
    auto* view = new TListView(&form);
    // Three 80-px columns with the middle one auto-sized.
    for (int i = 0; i < 3; ++i)
        view->Columns().Add().SetWidth(80);
    view->Columns().Items(1).SetAutoSize(true);
    view->resize(400, 200);
    form.show();
    const int narrow = view->Columns().Items(1).Width();
    view->resize(900, 200);
    // Widening the view by 900 - 400 = 500 px gives all 500 px to the auto-sized column, and the
    // last column stays at 80.
    EXPECT_EQ(view->Columns().Items(1).Width(), narrow + 500);
    EXPECT_EQ(view->Columns().Items(2).Width(), 80);
}

TEST_F(ControlsTest, ALongCaptionEndsInAnEllipsisAndNeverWidensTheWindow)
{
    auto* label = new TLabel(&form);
    // Without the ellipsis, the layout would grow the form to fit the long label.
    auto* layout = new QHBoxLayout(&form);
    layout->addWidget(label);
    label->SetEndEllipsis(true);
    form.resize(300, 50);
    form.show();
    const QString longText = QStringLiteral("Estrazione traccia 1 in corso ").repeated(20);
    label->SetCaption(longText);
    // Lets the layout and any resize settle before anything is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.width(), 300);
    EXPECT_LT(form.minimumSizeHint().width(), 300);
    // Caption() keeps the full text, while the shown text is cut to fit the label width and ends
    // in U+2026, the horizontal ellipsis.
    EXPECT_EQ(label->Caption(), longText);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    // A short caption is shown whole, with no ellipsis left over.
    label->SetCaption(QStringLiteral("Pronto"));
    EXPECT_EQ(label->text(), QStringLiteral("Pronto"));
}

TEST_F(ControlsTest, LinesOfASecretPanel)
{
    auto* panel = new TSecretPanel(&form);
    panel->Lines().AddStrings(QStringList{QStringLiteral("one"), QStringLiteral("two")});
    EXPECT_EQ(panel->Lines().Count(), 2);
}

TEST_F(ControlsTest, AHorizontalSecretPanelRunsItsLineLeftwardsAndStartsAgain)
{
    auto* panel = new TSecretPanel(&form);
    panel->SetDirection(sdHorizontal);
    panel->setFixedSize(20, 20);
    panel->Lines().Add(QStringLiteral("ab"));
    form.show();
    panel->SetActive(true);
    // The offset at which the line has fully left the panel: the visible width plus the text's
    // width.
    const int distance = panel->contentsRect().width() + panel->fontMetrics().horizontalAdvance(QStringLiteral("ab"));
    int highest = 0;
    // Tracks the highest offset seen. It succeeds once that passed half the distance and the
    // current offset has fallen below it, which means the line wrapped and started again.
    ASSERT_TRUE(WaitFor([&] {
        highest = std::max(highest, panel->ScrollOffset());
        return highest > distance / 2 && panel->ScrollOffset() < highest;
    })) << "the line came round again";
    EXPECT_GE(highest, distance);
    panel->SetActive(false);
    // Deactivating puts the offset back to 0.
    EXPECT_EQ(panel->ScrollOffset(), 0);
}

// A 4x4 image of one colour, so pixel (0, 0) tells which picture is current.
QImage Filled(QColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

TEST_F(ControlsTest, PngButtonShowsThePictureOfItsState)
{
    auto* button = new TPNGButton(&form);
    button->SetImageNormal(Filled(Qt::red));
    EXPECT_EQ(button->CurrentImage().pixelColor(0, 0), QColor(Qt::red));
    button->setDown(true);
    // With no down picture set, the down state shows the normal one.
    EXPECT_EQ(button->CurrentImage().pixelColor(0, 0), QColor(Qt::red));
    button->SetImageDown(Filled(Qt::blue));
    EXPECT_EQ(button->CurrentImage().pixelColor(0, 0), QColor(Qt::blue));
    button->setDown(false);
    EXPECT_EQ(button->CurrentImage().pixelColor(0, 0), QColor(Qt::red));
    button->SetCaption(QStringLiteral("Play"));
    // The caption widens the size hint beyond the 4-px picture.
    EXPECT_GT(button->sizeHint().width(), 4);
}

TEST_F(ControlsTest, GlyphButtonsShowOneImageOfTheirStrip)
{
    auto* button = new TBitBtn(&form);
    QImage strip(32, 16, QImage::Format_RGB32);
    strip.fill(Qt::green);
    button->SetGlyph(strip);
    // A 32x16 strip with two glyphs gives a 16x16 icon, one image of the strip.
    button->SetNumGlyphs(2);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(16, 16));
    // An empty glyph clears the icon.
    button->SetGlyph(QImage());
    EXPECT_TRUE(button->icon().isNull());
}

TEST_F(ControlsTest, FlatPanelColors)
{
    auto* panel = new TFlatPanel(&form);
    EXPECT_EQ(panel->Color(), clBtnFace);
    // TColor stores red in the low byte, so 0x102030 shows as RGB(0x30, 0x20, 0x10). Checked below
    // at the centre pixel (fill), the top row (highlight) and the bottom row y = 9 (shadow).
    panel->SetColor(0x102030);
    panel->SetColorHighLight(0x405060);
    panel->SetColorShadow(0x010101);
    EXPECT_EQ(panel->Color(), 0x102030);
    EXPECT_EQ(panel->ColorHighLight(), 0x405060);
    EXPECT_EQ(panel->ColorShadow(), 0x010101);
    panel->resize(20, 10);
    const QImage shot = panel->grab().toImage();
    EXPECT_EQ(shot.pixelColor(10, 5), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(shot.pixelColor(10, 0), QColor(0x60, 0x50, 0x40));
    EXPECT_EQ(shot.pixelColor(10, 9), QColor(1, 1, 1));
}

TEST_F(ControlsTest, RadioCheckListBoxKeepsOneMark)
{
    auto* list = new TRxCheckListBox(&form);
    list->Items().AddStrings(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list->SetChecked(1, true);
    list->SetChecked(2, true);
    // Switching to radio buttons with items 1 and 2 marked keeps item 1 and clears item 2.
    list->SetCheckKind(ckRadioButtons);
    EXPECT_EQ(list->CheckKind(), ckRadioButtons);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_FALSE(list->Checked(2));
    // A mark set by the user's click moves the one mark.
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    // Back in check-box mode, several marks can stand again.
    list->SetCheckKind(ckCheckBoxes);
    list->SetChecked(2, true);
    EXPECT_TRUE(list->Checked(0) && list->Checked(2));
    EXPECT_FALSE(list->grab().isNull());
}

TEST_F(ControlsTest, ANewTextForOneEntryOfACheckListKeepsTheMarksAndTheCurrentRow)
{
    auto* list = new TCheckListBox(&form);
    list->Items().AddStrings(QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list->SetChecked(0, true);
    list->SetChecked(2, true);
    list->setCurrentRow(2);
    // Replacing one entry's text renames it in place, so its mark and the current row are kept.
    list->Items().SetStrings(2, QStringLiteral("renamed"));
    list->Items().SetStrings(1, QStringLiteral("B"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("renamed"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("B"));
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    EXPECT_TRUE(list->Checked(2));
    EXPECT_EQ(list->ItemIndex(), 2);
    // Any other change shows the list again, each entry with an empty box.
    list->Items().Add(QStringLiteral("d"));
    ASSERT_EQ(list->count(), 4);
    EXPECT_FALSE(list->Checked(0));
    EXPECT_EQ(list->item(3)->flags() & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
}

} // namespace

TEST(SecretPanelTest, ActiveLinesScrollUpAndStopWhenInactive)
{
    TSecretPanel panel(nullptr);
    panel.resize(200, 60);
    panel.Lines().AddStrings(QStringList{"one", "two"});
    panel.SetActive(true);
    // A panel with no owner and default direction. The offset must pass 2 while the panel is
    // active, and it returns to 0 once it is stopped.
    EXPECT_TRUE(WaitFor([&] { return panel.ScrollOffset() > 2; })) << panel.ScrollOffset();
    panel.SetActive(false);
    EXPECT_FALSE(panel.Active());
    EXPECT_EQ(panel.ScrollOffset(), 0);
}
