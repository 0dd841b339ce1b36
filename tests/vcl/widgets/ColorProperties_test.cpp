/*
 * Checks that the colour-scheme properties of the widget classes exist, keep their values and are
 * drawn where they belong. Property tests set each named colour through the meta-object system and
 * read it back. Drawing tests set a probe colour, let a Scene give the control a size and state
 * and return the area to inspect, then grab the control and look for the probe there. Further
 * tests compare an uncoloured flat control pixel for pixel with its counterpart, and cover system
 * colours, title bar activation and the combo box's open list.
 */
#include "vcl/widgets/FlatStyle.h"
#include "vcl/widgets/Forms.h"
#include "vcl/widgets/RxCtrls.h"
#include "support/WaitFor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHoverEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Factory = std::function<TComponent*(TForm*)>;

// Returns a factory that creates a T with the given form as its owner; tests reach its QObject
// through Object().
template <class T>
Factory Make()
{
    return [](TForm* owner) { return new T(owner); };
}

// The colours a colour scheme sets on each class, by the names it sets them by.
struct SchemeClass {
    const char* className;
    Factory make;
    std::vector<const char*> properties;
};

class SchemeColours : public ::testing::TestWithParam<SchemeClass> {};

TEST_P(SchemeColours, EachIsAPropertyOfTheClassThatHoldsItsValue)
{
    TForm form(nullptr);
    QObject* object = GetParam().make(&form)->Object();
    // The exact class name must match, so a factory that builds a different class fails here
    // before any property is tried.
    EXPECT_STREQ(object->metaObject()->className(), GetParam().className);
    // Each property gets a distinct colour: the first 0x102030, the second 0x112131, the third
    // 0x122232. With at most eight properties, no channel carries into the next.
    TColor colour = 0x102030;
    for (const char* name : GetParam().properties) {
        SCOPED_TRACE(name);
        // A declared property is required, because setProperty on an undeclared name would add a
        // dynamic property and return false, hiding the missing declaration.
        ASSERT_GE(object->metaObject()->indexOfProperty(name), 0);
        ASSERT_TRUE(object->setProperty(name, QVariant::fromValue(colour)));
        EXPECT_EQ(object->property(name).value<TColor>(), colour);
        colour += 0x010101;
    }
    // Each kept its own value.
    colour = 0x102030;
    // Reading back only after all writes catches two names that share one stored value, since the
    // later write would show up under the earlier name.
    for (const char* name : GetParam().properties) {
        EXPECT_EQ(object->property(name).value<TColor>(), colour) << name;
        colour += 0x010101;
    }
}

// Test names come from the class names, so each instance is listed under the class it checks.
INSTANTIATE_TEST_SUITE_P(
    Classes, SchemeColours,
    ::testing::Values(
        SchemeClass{"TFlatButton",
                    Make<TFlatButton>(),
                    {"Color", "ColorBorder", "ColorDown", "ColorFocused", "ColorHighLight", "ColorShadow"}},
        SchemeClass{"TFlatPanel", Make<TFlatPanel>(), {"Color", "ColorHighLight", "ColorShadow", "FontColor"}},
        SchemeClass{"TFlatGroupBox", Make<TFlatGroupBox>(), {"Color", "ColorBorder", "FontColor"}},
        SchemeClass{"TPanel", Make<TPanel>(), {"Color", "FontColor"}},
        SchemeClass{"TSecretPanel", Make<TSecretPanel>(), {"Color"}},
        SchemeClass{"TEdit", Make<TEdit>(), {"Color", "FontColor"}},
        SchemeClass{"TListBox", Make<TListBox>(), {"Color", "FontColor"}},
        SchemeClass{"TTextListBox", Make<TTextListBox>(), {"Color", "FontColor"}},
        SchemeClass{"TLabel", Make<TLabel>(), {"FontColor"}},
        SchemeClass{"TFlatScrollbar",
                    Make<TFlatScrollbar>(),
                    {"ThumbBorderColor", "ThumbHighlightColor", "ThumbShadowColor", "Color", "ThumbColor",
                     "ThumbFocusedColor", "ButtonColor", "ButtonBorderColor"}},
        SchemeClass{"TFlatTitlebar",
                    Make<TFlatTitlebar>(),
                    {"TitlebarColor", "FontColor", "InactiveTextColor", "ActiveTextColor"}},
        SchemeClass{"TFlatCheckBox",
                    Make<TFlatCheckBox>(),
                    {"ColorBorder", "FontColor", "ColorCheck", "ColorDown", "ColorFocused", "Color"}},
        SchemeClass{"TFlatCheckListBox",
                    Make<TFlatCheckListBox>(),
                    {"ColorBorder", "ColorArrow", "ColorCheck", "FontColor", "Color", "ColorItemsRect",
                     "ColorItemsSelect"}},
        SchemeClass{"TFlatListBox",
                    Make<TFlatListBox>(),
                    {"ColorBorder", "ColorArrow", "FontColor", "Color", "ColorItemsRect", "ColorItemsSelect"}},
        SchemeClass{"TFlatComboBox",
                    Make<TFlatComboBox>(),
                    {"ColorBorder", "ColorArrowBackground", "FontColor", "ColorArrow", "Color"}},
        SchemeClass{"TFlatProgressBar", Make<TFlatProgressBar>(), {"ColorBorder", "ColorElement", "Color"}}),
    [](const auto& info) { return std::string(info.param.className); });

// A colour that nothing of the style's look is drawn in.
constexpr TColor kProbe = RGBColor(0x1E, 0xB4, 0x5A);
// Holds the same three components as kProbe, as a QColor for comparing grabbed pixels.
const QColor kProbeColour(0x1E, 0xB4, 0x5A);

bool IsProbe(QRgb pixel)
{
    // Each channel may be off by up to two, so a green of 0xB4, which is 180, matches anything
    // from 178 to 182.
    constexpr int tolerance = 2;
    return std::abs(qRed(pixel) - kProbeColour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - kProbeColour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - kProbeColour.blue()) <= tolerance;
}

// Fills show over the whole of their area; texts and marks somewhere in theirs.
enum class Shows { Everywhere, Somewhere };

bool ShowsProbe(const QImage& shot, const QRect& area, Shows how)
{
    int found = 0;
    // QRect's right and bottom are inclusive, so the loops visit every pixel of the area;
    // Everywhere needs all of them to match, Somewhere needs only one.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found += IsProbe(shot.pixel(x, y)) ? 1 : 0;
    }
    return how == Shows::Everywhere ? found == area.width() * area.height() : found > 0;
}

QRect Spot(int x, int y)
{
    // A one-pixel area; with Shows::Everywhere it tests exactly that pixel.
    return QRect(x, y, 1, 1);
}

// Large bold letters, whose strokes have pixels of the full text colour.
void BigText(QWidget& widget)
{
    QFont font = widget.font();
    font.setPixelSize(20);
    font.setBold(true);
    widget.setFont(font);
}

QRect Middle(const QWidget& widget)
{
    // The centre pixel: a 120 by 30 button gives the spot 60, 15.
    return Spot(widget.width() / 2, widget.height() / 2);
}

// State the colour shows in, and where it shows.
using Scene = std::function<QRect(QWidget&)>;

template <class T>
T& As(QWidget& widget)
{
    // A reference dynamic_cast throws std::bad_cast when the widget is not a T, so a scene paired
    // with the wrong class fails the test instead of drawing something else.
    return dynamic_cast<T&>(widget);
}

// --- buttons and check boxes

QRect ButtonAt(QWidget& widget, std::function<QRect(const QWidget&)> where, std::function<void(QAbstractButton&)> state)
{
    // The size is set before the state and the spot, so the spot is computed on the final
    // geometry.
    widget.resize(120, 30);
    state(As<QAbstractButton>(widget));
    return where(widget);
}

void AtRest(QAbstractButton&) {}
void UnderMouse(QAbstractButton& button)
{
    // The attribute alone makes the button count as under the mouse, without moving the real
    // cursor.
    button.setAttribute(Qt::WA_UnderMouse, true);
}
void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    // Keyboard focus, hover and activation depend on an active window, so the wait must succeed
    // before the state is inspected.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, GenerousWaitMs));
}
void FocusedByKeyboard(QAbstractButton& button)
{
    ShowActive(*button.window());
    // Tab moves focus into the form, and the button must be what receives it.
    QTest::keyClick(button.window(), Qt::Key_Tab);
    ASSERT_TRUE(button.hasFocus());
}
void FocusedByClick(QAbstractButton& button)
{
    ShowActive(*button.window());
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.hasFocus());
    // The click leaves the button marked as under the mouse; clearing that leaves only focus from
    // a click, which the cases expect to be drawn in Color rather than ColorFocused.
    button.setAttribute(Qt::WA_UnderMouse, false);
}
void Pressed(QAbstractButton& button)
{
    button.setDown(true);
}
void Ticked(QAbstractButton& button)
{
    button.setChecked(true);
}
QRect LeftEdge(const QWidget& widget)
{
    // This gives the left column at mid height, and RightEdge the right column: on 120 by 30 they
    // are the pixels 0, 15 and 119, 15.
    return Spot(0, widget.height() / 2);
}
QRect RightEdge(const QWidget& widget)
{
    return Spot(widget.width() - 1, widget.height() / 2);
}

Scene Button(std::function<QRect(const QWidget&)> where, std::function<void(QAbstractButton&)> state)
{
    // Captures the spot and the state by value, since the scene runs later, inside the test.
    return [=](QWidget& widget) { return ButtonAt(widget, where, state); };
}

QRect CheckBoxIndicator(const QWidget& widget)
{
    // The option is built the way the check box describes itself, text included, so the style
    // returns the indicator rectangle it paints with.
    QStyleOptionButton option;
    option.initFrom(&widget);
    option.text = qobject_cast<const QCheckBox*>(&widget)->text();
    return widget.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &widget);
}

Scene CheckBox(std::function<QRect(const QRect& box)> where, std::function<void(QAbstractButton&)> state)
{
    return [=](QWidget& widget) {
        // Caption and font are set first because they can move the indicator; the indicator is
        // looked up only after resizing and applying the state.
        As<QCheckBox>(widget).setText(QStringLiteral("MMMM"));
        BigText(widget);
        return ButtonAt(widget, [&](const QWidget& w) { return where(CheckBoxIndicator(w)); }, state);
    };
}

QRect BoxMiddle(const QRect& box)
{
    return Spot(box.center().x(), box.center().y());
}
QRect BoxLeftEdge(const QRect& box)
{
    return Spot(box.left(), box.center().y());
}
QRect InnerLeftEdge(const QRect& box)
{
    // One pixel inside the border: for a box whose left is 10, the inner left edge is column 11.
    return BoxLeftEdge(box.adjusted(1, 1, -1, -1));
}
QRect InnerRightEdge(const QRect& box)
{
    // QRect's right is inclusive, so right minus one is the first column inside the right border.
    return Spot(box.right() - 1, box.center().y());
}
QRect InsideTopLeft(const QRect& box)
{
    // One pixel in from the top-left corner, diagonally inside the border.
    return Spot(box.left() + 1, box.top() + 1);
}
QRect WholeBox(const QRect& box)
{
    return box;
}

Scene CheckBoxCaption()
{
    return [](QWidget& widget) {
        const QRect box = CheckBox(WholeBox, AtRest)(widget);
        // Everything to the right of the indicator, at full height: with the indicator's right at
        // 20 on a 120-wide box, the area starts at 21 and is 99 wide.
        return QRect(box.right() + 1, 0, widget.width() - box.right() - 1, widget.height());
    };
}

// --- panels, labels, edits and group boxes

Scene Sized(int width, int height, std::function<QRect(QWidget&)> where)
{
    return [=](QWidget& widget) {
        widget.resize(width, height);
        return where(widget);
    };
}

Scene Captioned(int width, int height)
{
    return [=](QWidget& widget) {
        BigText(widget);
        // The reference cast throws when the widget is no TControl; the whole widget is returned
        // because the text is looked for with Shows::Somewhere.
        dynamic_cast<TControl&>(widget).SetCaption(QStringLiteral("MMMM"));
        widget.resize(width, height);
        return widget.rect();
    };
}

// --- lists

void FillList(QListWidget& list, int count)
{
    BigText(list);
    for (int i = 0; i < count; ++i)
        dynamic_cast<TCustomListBox&>(list).Items().Add(QStringLiteral("MMMM"));
    // A check list gets row 0 ticked so that its check mark has something to draw.
    if (auto* checks = dynamic_cast<TCheckListBox*>(&list))
        checks->SetChecked(0, true);
    // At 160 by 100, one or two rows leave bare base below them, while ListArrow's thirty rows
    // more than fill it.
    list.resize(160, 100);
}

QRect InList(const QListWidget& list, const QRect& viewportRect)
{
    // visualItemRect is in viewport coordinates and the grab is in the list's, so the rectangle is
    // shifted by the viewport's position.
    return viewportRect.translated(list.viewport()->pos());
}

Scene ListItem(int row, std::function<QRect(const QRect& item)> where, bool select = false)
{
    return [=](QWidget& widget) {
        auto& list = As<QListWidget>(widget);
        FillList(list, 2);
        // Selecting makes the row current, which the selected-item colour needs.
        if (select)
            list.setCurrentRow(row);
        return where(InList(list, list.visualItemRect(list.item(row))));
    };
}

QRect ItemRightPart(const QRect& item)
{
    // Four pixels in from the item's right edge, at mid height.
    return Spot(item.right() - 4, item.center().y());
}
QRect ItemCheckPart(const QRect& item)
{
    // A square as tall as the item at its left end, where the check mark is looked for.
    return QRect(item.left(), item.top(), item.height(), item.height());
}
QRect WholeItem(const QRect& item)
{
    return item;
}

Scene BelowTheItems()
{
    return [](QWidget& widget) {
        auto& list = As<QListWidget>(widget);
        FillList(list, 1);
        // With one item at the top, a spot eight pixels above the bottom centre lies on bare base:
        // 80, 92 for the 160 by 100 list.
        return Spot(list.width() / 2, list.height() - 8);
    };
}

Scene ListBorder()
{
    return [](QWidget& widget) {
        FillList(As<QListWidget>(widget), 1);
        // Column 0 at mid height, 0, 50, lies on the list's border.
        return Spot(0, widget.height() / 2);
    };
}

QRect ScrollBarPart(const QScrollBar& bar, QStyle::SubControl part)
{
    // The option is filled from the bar's own state, so the style reports the same part rectangles
    // it paints.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

Scene ListArrow()
{
    return [](QWidget& widget) {
        auto& list = As<QListWidget>(widget);
        FillList(list, 30);
        widget.grab(); // lays out the scroll bar
        const QScrollBar* bar = list.verticalScrollBar();
        // The whole scroll bar in list coordinates; the arrows are only looked for somewhere
        // inside it.
        return QRect(bar->mapTo(&list, QPoint(0, 0)), bar->size());
    };
}

// --- combo boxes

Scene Combo(bool editable, std::function<QRect(QComboBox&)> where)
{
    return [=](QWidget& widget) {
        // setEditable comes before sizing because it changes the combo's parts, and making the
        // item current gives the field text to draw.
        auto& combo = As<QComboBox>(widget);
        BigText(combo);
        combo.setEditable(editable);
        dynamic_cast<TCustomComboBox&>(combo).Items().Add(QStringLiteral("MMMM"));
        combo.setCurrentIndex(0);
        combo.resize(160, 34);
        return where(combo);
    };
}

QRect ComboArrowPart(QComboBox& combo)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    // Editable and frame change the arrow's geometry, so they mirror the widget.
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
}

QRect ComboField(QComboBox& combo)
{
    // The field runs from the left edge up to where the arrow part starts.
    return QRect(0, 0, ComboArrowPart(combo).left(), combo.height());
}

// --- scroll bars

constexpr QStyle::SubControl Thumb = QStyle::SC_ScrollBarSlider;

void Still(QScrollBar&) {}
void Dragged(QScrollBar& bar)
{
    // Marks the thumb as held down, the state during a drag, without any mouse input.
    bar.setSliderDown(true);
}
void MouseOnThumb(QScrollBar& bar)
{
    const QPointF middle = ScrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    // A hover move to the thumb's centre, sent straight to the bar; the old position of minus one,
    // minus one lies outside it.
    QHoverEvent hover(QEvent::HoverMove, middle, bar.mapToGlobal(middle), QPointF(-1, -1));
    QCoreApplication::sendEvent(&bar, &hover);
}

// Where in a part of the bar the colour shows.
Scene ScrollBar(QStyle::SubControl part, std::function<QRect(const QRect&)> where,
                std::function<void(QScrollBar&)> state = Still)
{
    return [=](QWidget& widget) {
        auto& bar = As<QScrollBar>(widget);
        // A range of 0 to 100 with a page of 20 and a value of 50 puts the thumb midway, leaving
        // groove on both sides so SubPage has area; the state is applied last.
        bar.resize(240, 20);
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.setValue(50);
        state(bar);
        return where(ScrollBarPart(bar, part));
    };
}

// --- title bars

Scene Titlebar(bool active)
{
    return [=](QWidget& widget) {
        // Only the active case shows the window; otherwise it stays hidden and so inactive.
        Captioned(160, 30)(widget);
        if (active)
            ShowActive(*widget.window());
        return widget.rect();
    };
}

Scene Progress()
{
    return [](QWidget& widget) {
        auto& bar = As<TFlatProgressBar>(widget);
        bar.setOrientation(Qt::Vertical);
        bar.SetPosition(50);
        bar.resize(20, 100);
        // The empty rectangle would fail the test's non-empty check, so this scene is used only
        // through ProgressAt.
        return QRect();
    };
}

Scene ProgressAt(int x, int y)
{
    return [=](QWidget& widget) {
        Progress()(widget);
        // On the vertical 20 by 100 bar at position 50, the point 10, 20 lies in the upper half,
        // 10, 80 in the lower half and 0, 50 on the left edge; the cases expect background,
        // element and border there.
        return Spot(x, y);
    };
}

struct DrawnColour {
    const char* name;
    Factory make;
    const char* property;
    Scene scene;
    Shows shows;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const DrawnColour& colour, std::ostream* out)
{
    *out << colour.name;
}

class DrawnColours : public ::testing::TestWithParam<DrawnColour> {};

TEST_P(DrawnColours, ShowWhereTheyBelong)
{
    TForm form(nullptr);
    form.resize(300, 200);
    QObject* object = GetParam().make(&form)->Object();
    auto* widget = qobject_cast<QWidget*>(object);
    ASSERT_TRUE(widget);
    // The colour is set before the scene runs, so states the scene applies, such as focus or
    // hover, are drawn with the probe already in place.
    ASSERT_TRUE(object->setProperty(GetParam().property, QVariant::fromValue(kProbe)));
    EXPECT_EQ(object->property(GetParam().property).value<TColor>(), kProbe);
    const QRect area = GetParam().scene(*widget);
    ASSERT_FALSE(area.isEmpty());
    // grab renders the widget alone, so image coordinates match the widget's and the scene's area
    // applies unchanged; the containment check keeps ShowsProbe's reads inside the image.
    const QImage shot = widget->grab().toImage();
    ASSERT_TRUE(shot.rect().contains(area)) << "area outside the control";
    EXPECT_TRUE(ShowsProbe(shot, area, GetParam().shows))
        << "at " << area.x() << "," << area.y() << " size " << area.width() << "x" << area.height();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnColours,
    ::testing::Values(
        DrawnColour{"FlatButtonFace", Make<TFlatButton>(), "Color", Button(Middle, AtRest), Shows::Everywhere},
        DrawnColour{"FlatButtonEdge", Make<TFlatButton>(), "ColorBorder", Button(LeftEdge, AtRest), Shows::Everywhere},
        DrawnColour{"FlatButtonHot", Make<TFlatButton>(), "ColorFocused", Button(Middle, UnderMouse),
                    Shows::Everywhere},
        DrawnColour{"FlatButtonTabbedTo", Make<TFlatButton>(), "ColorFocused", Button(Middle, FocusedByKeyboard),
                    Shows::Everywhere},
        DrawnColour{"FlatButtonClickedOn", Make<TFlatButton>(), "Color", Button(Middle, FocusedByClick),
                    Shows::Everywhere},
        DrawnColour{"FlatButtonHotLight", Make<TFlatButton>(), "ColorHighLight", Button(LeftEdge, UnderMouse),
                    Shows::Everywhere},
        DrawnColour{"FlatButtonHotShadow", Make<TFlatButton>(), "ColorShadow", Button(RightEdge, UnderMouse),
                    Shows::Everywhere},
        DrawnColour{"FlatButtonPressed", Make<TFlatButton>(), "ColorDown", Button(Middle, Pressed), Shows::Everywhere},
        DrawnColour{"FlatButtonPressedLight", Make<TFlatButton>(), "ColorHighLight", Button(RightEdge, Pressed),
                    Shows::Everywhere},
        DrawnColour{"FlatButtonPressedShadow", Make<TFlatButton>(), "ColorShadow", Button(LeftEdge, Pressed),
                    Shows::Everywhere},
        DrawnColour{"FlatPanelFill", Make<TFlatPanel>(), "Color", Sized(60, 30, Middle), Shows::Everywhere},
        DrawnColour{"FlatPanelText", Make<TFlatPanel>(), "FontColor", Captioned(120, 30), Shows::Somewhere},
        DrawnColour{"FlatGroupBoxFill", Make<TFlatGroupBox>(), "Color", Sized(120, 80, Middle), Shows::Everywhere},
        DrawnColour{"FlatGroupBoxFrame", Make<TFlatGroupBox>(), "ColorBorder",
                    Sized(120, 80, [](QWidget& w) { return Spot(60, w.height() - 1); }), Shows::Everywhere},
        DrawnColour{"FlatGroupBoxTitle", Make<TFlatGroupBox>(), "FontColor", Captioned(140, 80), Shows::Somewhere},
        DrawnColour{"PanelFill", Make<TPanel>(), "Color", Sized(60, 30, Middle), Shows::Everywhere},
        DrawnColour{"PanelText", Make<TPanel>(), "FontColor", Captioned(120, 30), Shows::Somewhere},
        DrawnColour{"SecretPanelFill", Make<TSecretPanel>(), "Color", Sized(60, 30, Middle), Shows::Everywhere},
        DrawnColour{"EditBase", Make<TEdit>(), "Color", Sized(120, 30, Middle), Shows::Everywhere},
        DrawnColour{"EditText", Make<TEdit>(), "FontColor", Captioned(120, 30), Shows::Somewhere},
        DrawnColour{"ListBoxBase", Make<TListBox>(), "Color", BelowTheItems(), Shows::Everywhere},
        DrawnColour{"ListBoxText", Make<TListBox>(), "FontColor", ListItem(0, WholeItem), Shows::Somewhere},
        DrawnColour{"TextListBoxBase", Make<TTextListBox>(), "Color", BelowTheItems(), Shows::Everywhere},
        DrawnColour{"TextListBoxText", Make<TTextListBox>(), "FontColor", ListItem(0, WholeItem), Shows::Somewhere},
        DrawnColour{"LabelText", Make<TLabel>(), "FontColor", Captioned(120, 30), Shows::Somewhere},
        DrawnColour{"ScrollbarGroove", Make<TFlatScrollbar>(), "Color",
                    ScrollBar(QStyle::SC_ScrollBarSubPage, BoxMiddle), Shows::Everywhere},
        DrawnColour{"ScrollbarThumb", Make<TFlatScrollbar>(), "ThumbColor", ScrollBar(Thumb, BoxMiddle),
                    Shows::Everywhere},
        DrawnColour{"ScrollbarThumbDragged", Make<TFlatScrollbar>(), "ThumbFocusedColor",
                    ScrollBar(Thumb, BoxMiddle, Dragged), Shows::Everywhere},
        DrawnColour{"ScrollbarThumbUnderMouse", Make<TFlatScrollbar>(), "ThumbFocusedColor",
                    ScrollBar(Thumb, BoxMiddle, MouseOnThumb), Shows::Everywhere},
        DrawnColour{"ScrollbarThumbBorder", Make<TFlatScrollbar>(), "ThumbBorderColor", ScrollBar(Thumb, BoxLeftEdge),
                    Shows::Everywhere},
        DrawnColour{"ScrollbarThumbHighlight", Make<TFlatScrollbar>(), "ThumbHighlightColor",
                    ScrollBar(Thumb, InnerLeftEdge), Shows::Everywhere},
        DrawnColour{"ScrollbarThumbShadow", Make<TFlatScrollbar>(), "ThumbShadowColor",
                    ScrollBar(Thumb, InnerRightEdge), Shows::Everywhere},
        DrawnColour{"ScrollbarButton", Make<TFlatScrollbar>(), "ButtonColor",
                    ScrollBar(QStyle::SC_ScrollBarSubLine, InsideTopLeft), Shows::Everywhere},
        DrawnColour{"ScrollbarButtonBorder", Make<TFlatScrollbar>(), "ButtonBorderColor",
                    ScrollBar(QStyle::SC_ScrollBarAddLine, BoxLeftEdge), Shows::Everywhere},
        DrawnColour{"TitlebarBar", Make<TFlatTitlebar>(), "TitlebarColor", Sized(160, 30, Middle), Shows::Everywhere},
        DrawnColour{"TitlebarActiveText", Make<TFlatTitlebar>(), "ActiveTextColor", Titlebar(true), Shows::Somewhere},
        DrawnColour{"TitlebarInactiveText", Make<TFlatTitlebar>(), "InactiveTextColor", Titlebar(false),
                    Shows::Somewhere},
        DrawnColour{"TitlebarFontText", Make<TFlatTitlebar>(), "FontColor", Titlebar(false), Shows::Somewhere},
        DrawnColour{"CheckBoxFill", Make<TFlatCheckBox>(), "Color", CheckBox(BoxMiddle, AtRest), Shows::Everywhere},
        DrawnColour{"CheckBoxEdge", Make<TFlatCheckBox>(), "ColorBorder", CheckBox(BoxLeftEdge, AtRest),
                    Shows::Everywhere},
        DrawnColour{"CheckBoxMark", Make<TFlatCheckBox>(), "ColorCheck", CheckBox(WholeBox, Ticked), Shows::Somewhere},
        DrawnColour{"CheckBoxPressed", Make<TFlatCheckBox>(), "ColorDown", CheckBox(BoxMiddle, Pressed),
                    Shows::Everywhere},
        DrawnColour{"CheckBoxHot", Make<TFlatCheckBox>(), "ColorFocused", CheckBox(BoxMiddle, UnderMouse),
                    Shows::Everywhere},
        DrawnColour{"CheckBoxTabbedTo", Make<TFlatCheckBox>(), "ColorFocused", CheckBox(BoxMiddle, FocusedByKeyboard),
                    Shows::Everywhere},
        DrawnColour{"CheckBoxCaption", Make<TFlatCheckBox>(), "FontColor", CheckBoxCaption(), Shows::Somewhere},
        DrawnColour{"FlatListBase", Make<TFlatListBox>(), "Color", BelowTheItems(), Shows::Everywhere},
        DrawnColour{"FlatListText", Make<TFlatListBox>(), "FontColor", ListItem(0, WholeItem), Shows::Somewhere},
        DrawnColour{"FlatListItems", Make<TFlatListBox>(), "ColorItemsRect", ListItem(1, ItemRightPart),
                    Shows::Everywhere},
        DrawnColour{"FlatListSelected", Make<TFlatListBox>(), "ColorItemsSelect", ListItem(0, ItemRightPart, true),
                    Shows::Everywhere},
        DrawnColour{"FlatListBorder", Make<TFlatListBox>(), "ColorBorder", ListBorder(), Shows::Everywhere},
        DrawnColour{"FlatListArrow", Make<TFlatListBox>(), "ColorArrow", ListArrow(), Shows::Somewhere},
        DrawnColour{"FlatCheckListBase", Make<TFlatCheckListBox>(), "Color", BelowTheItems(), Shows::Everywhere},
        DrawnColour{"FlatCheckListText", Make<TFlatCheckListBox>(), "FontColor", ListItem(0, WholeItem),
                    Shows::Somewhere},
        DrawnColour{"FlatCheckListItems", Make<TFlatCheckListBox>(), "ColorItemsRect", ListItem(1, ItemRightPart),
                    Shows::Everywhere},
        DrawnColour{"FlatCheckListSelected", Make<TFlatCheckListBox>(), "ColorItemsSelect",
                    ListItem(0, ItemRightPart, true), Shows::Everywhere},
        DrawnColour{"FlatCheckListBorder", Make<TFlatCheckListBox>(), "ColorBorder", ListBorder(), Shows::Everywhere},
        DrawnColour{"FlatCheckListArrow", Make<TFlatCheckListBox>(), "ColorArrow", ListArrow(), Shows::Somewhere},
        DrawnColour{"FlatCheckListMark", Make<TFlatCheckListBox>(), "ColorCheck", ListItem(0, ItemCheckPart),
                    Shows::Somewhere},
        DrawnColour{"ComboField", Make<TFlatComboBox>(), "Color",
                    Combo(false, [](QComboBox& c) { return Spot(4, c.height() / 2); }), Shows::Everywhere},
        DrawnColour{"ComboText", Make<TFlatComboBox>(), "FontColor", Combo(false, ComboField), Shows::Somewhere},
        DrawnColour{"ComboEditField", Make<TFlatComboBox>(), "Color",
                    Combo(true, [](QComboBox& c) { return Spot(ComboField(c).center().x(), 3); }), Shows::Everywhere},
        DrawnColour{"ComboEditText", Make<TFlatComboBox>(), "FontColor", Combo(true, ComboField), Shows::Somewhere},
        DrawnColour{"ComboBorder", Make<TFlatComboBox>(), "ColorBorder",
                    Combo(false, [](QComboBox& c) { return Spot(c.width() / 3, 0); }), Shows::Everywhere},
        DrawnColour{"ComboArrow", Make<TFlatComboBox>(), "ColorArrow",
                    Combo(false, [](QComboBox& c) { return BoxMiddle(ComboArrowPart(c)); }), Shows::Everywhere},
        DrawnColour{"ComboArrowBackground", Make<TFlatComboBox>(), "ColorArrowBackground",
                    Combo(false, [](QComboBox& c) { return Spot(ComboArrowPart(c).left() + 1, c.height() / 4); }),
                    Shows::Everywhere},
        DrawnColour{"ProgressBackground", Make<TFlatProgressBar>(), "Color", ProgressAt(10, 20), Shows::Everywhere},
        DrawnColour{"ProgressElement", Make<TFlatProgressBar>(), "ColorElement", ProgressAt(10, 80), Shows::Everywhere},
        DrawnColour{"ProgressBorder", Make<TFlatProgressBar>(), "ColorBorder", ProgressAt(0, 50), Shows::Everywhere}),
    [](const auto& info) { return std::string(info.param.name); });

// Until a colour is set, a flat control looks as the style draws the control it is made from.
struct UnchangedLook {
    // Two factories build our control and its counterpart, and fill gives both the same content.
    const char* name;
    std::function<QWidget*(TForm*)> ours;
    std::function<QWidget*(TForm*)> plain;
    std::function<void(QWidget&)> fill;
};

void PrintTo(const UnchangedLook& look, std::ostream* out)
{
    *out << look.name;
}

class UncolouredControls : public ::testing::TestWithParam<UnchangedLook> {};

TEST_P(UncolouredControls, LookAsTheirStyleDrawsThem)
{
    TForm form(nullptr);
    QWidget* ours = GetParam().ours(&form);
    QWidget* plain = GetParam().plain(&form);
    // Both get the same content and size, so any difference comes from the drawing alone; QImage
    // equality compares size, format and every pixel.
    for (QWidget* widget : {ours, plain}) {
        GetParam().fill(*widget);
        widget->resize(160, 60);
    }
    EXPECT_EQ(ours->grab().toImage(), plain->grab().toImage());
}

template <class T>
std::function<QWidget*(TForm*)> Ours()
{
    return [](TForm* form) { return new T(form); };
}

template <class T>
std::function<QWidget*(TForm*)> Plain(std::function<void(T&)> like = [](T&) {})
{
    // like adjusts the counterpart's settings, such as making a push button flat, so that it
    // matches the flat control.
    return [=](TForm* form) {
        auto* widget = new T(form);
        like(*widget);
        return widget;
    };
}

template <class T>
std::function<void(QWidget&)> Fill(std::function<void(T&)> fill)
{
    // Casts to T for the filler; a widget of the wrong type throws std::bad_cast.
    return [=](QWidget& widget) { fill(As<T>(widget)); };
}

void TwoItems(QListWidget& list)
{
    list.addItems({QStringLiteral("one"), QStringLiteral("two")});
    // Row 1 is made current so that selection drawing is compared too.
    list.setCurrentRow(1);
}

void TickedCaption(QCheckBox& box)
{
    box.setText(QStringLiteral("Mute"));
    box.setChecked(true);
}

// The two list controls are compared with the library's own list boxes rather than with Qt
// widgets.
INSTANTIATE_TEST_SUITE_P(
    Cases, UncolouredControls,
    ::testing::Values(
        UnchangedLook{"FlatButton", Ours<TFlatButton>(), Plain<QPushButton>([](QPushButton& b) { b.setFlat(true); }),
                      Fill<QPushButton>([](QPushButton& b) { b.setText(QStringLiteral("Ok")); })},
        UnchangedLook{"FlatCheckBox", Ours<TFlatCheckBox>(), Plain<QCheckBox>(), Fill<QCheckBox>(TickedCaption)},
        UnchangedLook{"FlatComboBox", Ours<TFlatComboBox>(),
                      Plain<QComboBox>([](QComboBox& c) {
                          c.setEditable(true);
                          c.setFrame(false);
                      }),
                      Fill<QComboBox>([](QComboBox& c) { c.setEditText(QStringLiteral("text")); })},
        UnchangedLook{"FlatScrollbar", Ours<TFlatScrollbar>(), Plain<QScrollBar>([](QScrollBar& b) {
                          b.setOrientation(Qt::Horizontal);
                      }),
                      Fill<QScrollBar>([](QScrollBar& b) { b.setValue(40); })},
        UnchangedLook{"FlatGroupBox", Ours<TFlatGroupBox>(), Plain<QGroupBox>([](QGroupBox& g) { g.setFlat(true); }),
                      Fill<QGroupBox>([](QGroupBox& g) { g.setTitle(QStringLiteral("Volume")); })},
        UnchangedLook{"FlatListBox", Ours<TFlatListBox>(), Ours<TListBox>(), Fill<QListWidget>(TwoItems)},
        UnchangedLook{"FlatCheckListBox", Ours<TFlatCheckListBox>(), Ours<TCheckListBox>(),
                      Fill<QListWidget>(TwoItems)}),
    [](const auto& info) { return std::string(info.param.name); });

// System colours show as the desktop's palette has them now.
TEST(SchemeColoursOfTheSystem, ShowAsThePaletteHasThem)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->resize(40, 20);
    // clHighlight is a system colour: Color() returns it unchanged, while the centre pixel 20, 10
    // must be the palette's active highlight.
    panel->SetColor(clHighlight);
    EXPECT_EQ(panel->Color(), clHighlight);
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(panel->grab().toImage().pixelColor(20, 10), highlight);
}

// The title's text follows its window's activation.
TEST(SchemeColoursOfATitlebar, FollowTheWindowsActivation)
{
    TForm form(nullptr);
    form.resize(200, 100);
    auto* bar = new TFlatTitlebar(&form);
    Captioned(160, 30)(*bar);
    bar->SetActiveTextColor(kProbe);
    // Before the form is shown it is not active, so the text uses the black inactive colour and no
    // probe shows; after activation the same bar must show it.
    bar->SetInactiveTextColor(clBlack);
    EXPECT_FALSE(ShowsProbe(bar->grab().toImage(), bar->rect(), Shows::Somewhere));
    ShowActive(form);
    EXPECT_TRUE(ShowsProbe(bar->grab().toImage(), bar->rect(), Shows::Somewhere));
}

// The open list of a flat combo box shows the field's colours.
TEST(SchemeColoursOfAComboBox, ShowInItsOpenList)
{
    TForm form(nullptr);
    auto* combo = new TFlatComboBox(&form);
    combo->setEditable(false);
    combo->Items().AddStrings({QStringLiteral("MMMM"), QStringLiteral("MMMM")});
    // The view's font is enlarged because the row is painted by the view's delegate.
    BigText(*combo->view());
    combo->SetColor(clBlack);
    combo->SetFontColor(kProbe);
    // A white RGB32 canvas, so black in it can come only from the painted background.
    QImage row(160, 30, QImage::Format_RGB32);
    row.fill(Qt::white);
    {
        // The painter ends with its scope, before any pixel is read.
        QPainter painter(&row);
        QStyleOptionViewItem option;
        option.initFrom(combo->view());
        option.rect = row.rect();
        option.widget = combo->view();
        combo->view()->itemDelegate()->paint(&painter, option, combo->model()->index(1, 0));
    }
    // Near the row's right end the background must be the field's Color, black, and the probe text
    // must appear somewhere in the row.
    EXPECT_EQ(row.pixelColor(row.width() - 4, 4), QColor(Qt::black));
    EXPECT_TRUE(ShowsProbe(row, row.rect(), Shows::Somewhere));
}

} // namespace
