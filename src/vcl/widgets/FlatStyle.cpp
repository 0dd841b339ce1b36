/*
 * Paints the flat look of buttons, group boxes, check boxes, combo boxes, lists, scroll bars,
 * panels, a title bar and a progress bar with QPainter, using colours each control keeps in
 * TControlColor slots. Most controls test whether any of their slots is set, and while none is
 * they leave painting to their base class and the style; the progress bar always paints itself.
 * The drawing helpers in the unnamed namespace take part rectangles from the current style's
 * subControlRect and subElementRect, so layout and hit testing stay the style's. A list gets its
 * look through a delegate and two scroll bars that all hold a reference to one TFlatListLook,
 * which must outlive the list.
 */
#include "vcl/widgets/FlatStyle.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTransform>
#include <algorithm>
#include <utility>

namespace {

// An empty list gives false, so a control with no slots would always keep the style's look.
bool AnySet(std::initializer_list<const TControlColor*> colours)
{
    return std::any_of(colours.begin(), colours.end(), [](const TControlColor* colour) { return colour->IsSet(); });
}

// The mouse is over the control, or the keyboard has moved the focus to it (a click that gives
// it the focus leaves it at rest, as the style's focus frame does).
bool IsHot(const QWidget& control)
{
    return control.underMouse() || (control.hasFocus() && control.window()->testAttribute(Qt::WA_KeyboardFocusChange));
}

// The outermost pixels of r: top and left in one colour, bottom and right in another.
void DrawEdges(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // QRect's right and bottom are inclusive. For a 100x20 rect the lines run along x = 0 and x =
    // 99, and along y = 0 and y = 19.
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

void DrawFrame(QPainter& painter, const QRect& r, const QColor& colour)
{
    DrawEdges(painter, r, colour, colour);
}

// A solid triangle in the middle of r pointing the arrow's way.
void DrawArrow(QPainter& painter, const QRect& r, Qt::ArrowType direction, const QColor& colour)
{
    // A quarter of the shorter side, at least 2. Example: a 16x16 button gives size 4 and a
    // triangle from (-2,-4), (-2,4) to (3,0), 5 pixels wide and 8 tall.
    const int size = std::max(std::min(r.width(), r.height()) / 4, 2);
    // Drawn pointing right, then turned to its direction about the middle of r.
    const QPolygon pointingRight{QPoint(-size / 2, -size), QPoint(-size / 2, size), QPoint(size / 2 + 1, 0)};
    // Right, and any other arrow type, means no turn.
    const int quarterTurns =
        direction == Qt::DownArrow ? 1 : direction == Qt::LeftArrow ? 2 : direction == Qt::UpArrow ? 3 : 0;
    QTransform turn;
    turn.translate(r.center().x(), r.center().y());
    // With y pointing down, a positive angle turns clockwise, so one quarter turn takes the
    // right-pointing triangle to pointing down.
    turn.rotate(90 * quarterTurns);
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawPolygon(turn.map(pointingRight));
    // The brush is cleared so that rectangles and frames drawn later with this painter stay
    // unfilled.
    painter.setBrush(Qt::NoBrush);
}

// A check box of the flat look: box filled and edged, with a tick or, partly checked, a square.
void DrawCheckBox(QPainter& painter, const QRect& box, const QColor& fill, const QColor& border, const QColor& mark,
                  Qt::CheckState state)
{
    painter.fillRect(box, fill);
    DrawFrame(painter, box, border);
    // The mark sits 3 pixels inside the box on each side. Example: a 13x13 box leaves a 7x7 area.
    // An unchecked box gets no mark.
    const QRect inside = box.adjusted(3, 3, -3, -3);
    if (state == Qt::PartiallyChecked) {
        painter.fillRect(inside, mark);
    } else if (state == Qt::Checked) {
        QPen pen(mark, 2);
        painter.setPen(pen);
        // The tick runs from the middle of the left side down to a third of the way along the
        // bottom, then up to the top right corner.
        const QPoint corner(inside.left() + inside.width() / 3, inside.bottom());
        painter.drawPolyline(QPolygon{QPoint(inside.left(), inside.center().y()), corner, inside.topRight()});
    }
}

// The colours of a field and of its list, which some styles draw as a menu, once they are set.
void ShowFieldColours(QWidget& field, const TControlColor& background, const TControlColor& text)
{
    // Only the Active and Inactive groups change, so a disabled field keeps the style's disabled
    // colours. A slot that is not set leaves its roles as they were.
    QPalette colors = field.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) {
            if (background.IsSet())
                colors.setColor(group, role, background.ToQColor());
        }
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
            if (text.IsSet())
                colors.setColor(group, role, text.ToQColor());
        }
    }
    field.setPalette(colors);
}

// One colour for each part PaintFlatScrollBar draws; both scroll bar kinds map their own slots
// onto it.
struct FlatScrollColours {
    QColor groove;
    QColor thumb;
    QColor thumbBorder;
    QColor thumbHighlight;
    QColor thumbShadow;
    QColor button;
    QColor buttonBorder;
    QColor arrow;
};

// A scroll bar in the flat look, its parts where the style puts them, so the mouse works as ever.
void PaintFlatScrollBar(QPainter& painter, const QStyleOptionSlider& option, const QWidget& bar,
                        const FlatScrollColours& colours)
{
    const QStyle* style = bar.style();
    const auto part = [&](QStyle::SubControl control) {
        return style->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar);
    };
    // The groove colour covers the whole bar first; the buttons and the thumb are drawn over it.
    painter.fillRect(bar.rect(), colours.groove);
    const bool horizontal = option.orientation == Qt::Horizontal;
    const std::pair<QStyle::SubControl, Qt::ArrowType> arrows[] = {
        {QStyle::SC_ScrollBarSubLine, horizontal ? Qt::LeftArrow : Qt::UpArrow},
        {QStyle::SC_ScrollBarAddLine, horizontal ? Qt::RightArrow : Qt::DownArrow},
    };
    for (const auto& [control, direction] : arrows) {
        const QRect button = part(control);
        // Styles without arrow buttons give empty rectangles, so no button is drawn there.
        if (button.isEmpty())
            continue;
        painter.fillRect(button, colours.button);
        DrawFrame(painter, button, colours.buttonBorder);
        DrawArrow(painter, button, direction, colours.arrow);
    }
    const QRect thumb = part(QStyle::SC_ScrollBarSlider);
    // With nothing to scroll (maximum not above minimum) only the groove and buttons show.
    if (option.maximum <= option.minimum || thumb.isEmpty())
        return;
    // The edges are inset by one pixel inside the outer frame, giving a one-pixel border around a
    // raised or sunken edge.
    painter.fillRect(thumb, colours.thumb);
    DrawEdges(painter, thumb.adjusted(1, 1, -1, -1), colours.thumbHighlight, colours.thumbShadow);
    DrawFrame(painter, thumb, colours.thumbBorder);
}

// Items of a flat list: their rectangles, the selected one, the check boxes and the text.
class FlatItemDelegate : public QStyledItemDelegate {
public:
    // Holds the look by reference, so colour changes to it show on the next repaint without a new
    // delegate.
    FlatItemDelegate(QObject* parent, const TFlatListLook& look) : QStyledItemDelegate(parent), m_look(look) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // While the look has no colour set, items are painted exactly as the style paints them.
        if (!m_look.IsSet()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // initStyleOption fills in the item's text, check state and features from the model, on a
        // copy of the option.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        const bool selected = item.state & QStyle::State_Selected;
        // save and restore keep the pen changes made here from reaching the next item's paint.
        painter->save();
        painter->fillRect(item.rect, (selected ? m_look.itemsSelect : m_look.itemsRect).ToQColor());
        if (item.features & QStyleOptionViewItem::HasCheckIndicator) {
            // The check box is filled with the item palette's Base colour; only its edge and mark
            // come from the look.
            DrawCheckBox(*painter, style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget),
                         item.palette.color(QPalette::Base), m_look.border.ToQColor(), m_look.check.ToQColor(),
                         item.checkState);
        }
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        painter->setPen(item.palette.color(QPalette::Text));
        // Text longer than its rectangle is shortened with an ellipsis, in the item's elide mode.
        painter->drawText(text, int(item.displayAlignment),
                          item.fontMetrics.elidedText(item.text, item.textElideMode, text.width()));
        painter->restore();
    }

private:
    const TFlatListLook& m_look;
};

// A list scroll bar in the look's colours. Groove and buttons take itemsRect, the thumb
// itemsSelect, arrows arrow, and every edge takes border.
class FlatListScrollBar : public QScrollBar {
public:
    FlatListScrollBar(Qt::Orientation orientation, const TFlatListLook& look) : QScrollBar(orientation), m_look(look) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_look.IsSet()) {
            QScrollBar::paintEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        QPainter painter(this);
        const QColor border = m_look.border.ToQColor();
        PaintFlatScrollBar(painter, option, *this,
                           {m_look.itemsRect.ToQColor(), m_look.itemsSelect.ToQColor(), border, border, border,
                            m_look.itemsRect.ToQColor(), border, m_look.arrow.ToQColor()});
    }

private:
    const TFlatListLook& m_look;
};

} // namespace

TFlatButton::TFlatButton(TComponent* owner, QWidget* parent) : TGlyphButtonControl(owner, parent)
{
    // WA_Hover makes entering and leaving the button repaint it, so the hot fill follows the
    // mouse.
    setFlat(true);
    setAttribute(Qt::WA_Hover);
}

bool TFlatButton::Coloured() const
{
    return AnySet({&m_color, &m_border, &m_down, &m_focused, &m_highlight, &m_shadow});
}

void TFlatButton::paintEvent(QPaintEvent* event)
{
    if (!Coloured()) {
        TGlyphButtonControl::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    const bool pressed = isDown() || isChecked();
    const bool hot = IsHot(*this);
    // A press wins over hot, and hot wins over rest, for both the fill and the edge below.
    painter.fillRect(rect(), (pressed ? m_down : hot ? m_focused : m_color).ToQColor());
    // At rest a plain edge; raised under the mouse, sunken while pressed.
    if (pressed)
        DrawEdges(painter, rect(), m_shadow.ToQColor(), m_highlight.ToQColor());
    else if (hot)
        DrawEdges(painter, rect(), m_highlight.ToQColor(), m_shadow.ToQColor());
    else
        DrawFrame(painter, rect(), m_border.ToQColor());
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the label, so text, icon and mnemonic sit where the ordinary button would
    // put them.
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

TFlatSpeedButton::TFlatSpeedButton(TComponent* owner, QWidget* parent) : TCustomSpeedButton(owner, parent)
{
    // The button shows its raised edge only under the mouse.
    setAutoRaise(true);
}

TFlatGroupBox::TFlatGroupBox(TComponent* owner, QWidget* parent) : TCustomGroupBox(owner, parent)
{
    setFlat(true);
}

void TFlatGroupBox::paintEvent(QPaintEvent* event)
{
    if (!AnySet({&m_color, &m_border, &m_fontColor})) {
        TCustomGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Frame and label rectangles come from the style, so the title stands where the style would
    // place it.
    QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    QPainter painter(this);
    painter.fillRect(rect(), m_color.ToQColor());
    if (title().isEmpty()) {
        DrawFrame(painter, frame, m_border.ToQColor());
        return;
    }
    // The frame's top line runs through the middle of the title, which covers it.
    frame.setTop(label.center().y());
    DrawFrame(painter, frame, m_border.ToQColor());
    // Filling the label's rectangle again hides the frame line passing through it. Example: a
    // label from y 0 to 15 has centre 7, so the line runs at y 7 and is covered from x =
    // label.left to label.right.
    painter.fillRect(label, m_color.ToQColor());
    painter.setPen(m_fontColor.ToQColor());
    painter.drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, title());
}

TFlatCheckBox::TFlatCheckBox(TComponent* owner, QWidget* parent) : TCustomCheckBox(owner, parent)
{
    setAttribute(Qt::WA_Hover);
}

bool TFlatCheckBox::Coloured() const
{
    return AnySet({&m_color, &m_border, &m_check, &m_down, &m_focused, &m_fontColor});
}

void TFlatCheckBox::paintEvent(QPaintEvent* event)
{
    if (!Coloured()) {
        TCustomCheckBox::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    QPainter painter(this);
    // A press, then hot, then rest decides the box's fill; the text colour does not change.
    const TControlColor& fill = isDown() ? m_down : IsHot(*this) ? m_focused : m_color;
    DrawCheckBox(painter, style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this), fill.ToQColor(),
                 m_border.ToQColor(), m_check.ToQColor(), checkState());
    painter.setPen(m_fontColor.ToQColor());
    // TextShowMnemonic underlines the shortcut letter instead of showing the ampersand.
    painter.drawText(style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
}

TFlatComboBox::TFlatComboBox(TComponent* owner, QWidget* parent) : TCustomComboBox(owner, parent)
{
    setFrame(false);
}

void TFlatComboBox::SetFieldColor(TControlColor& slot, TColor color)
{
    slot.Set(color);
    // The combo and its drop-down view are separate widgets, so each gets the palette. Both
    // colours are applied again on each change, whichever slot changed.
    for (QWidget* field : {static_cast<QWidget*>(this), static_cast<QWidget*>(view())})
        ShowFieldColours(*field, m_color, m_fontColor);
    update();
}

bool TFlatComboBox::Coloured() const
{
    return AnySet({&m_color, &m_arrow, &m_arrowBackground, &m_border, &m_fontColor});
}

void TFlatComboBox::paintEvent(QPaintEvent* event)
{
    if (!Coloured()) {
        TCustomComboBox::paintEvent(event);
        return;
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.fillRect(rect(), m_color.ToQColor());
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    painter.fillRect(arrow, m_arrowBackground.ToQColor());
    DrawArrow(painter, arrow, Qt::DownArrow, m_arrow.ToQColor());
    DrawFrame(painter, rect(), m_border.ToQColor());
    // The arrow and frame are painted in both modes; only the text depends on editability.
    if (isEditable())
        return; // the edit draws the text on Color in FontColor
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.setPen(m_fontColor.ToQColor());
    painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

bool TFlatListLook::IsSet() const
{
    return AnySet({&border, &arrow, &itemsRect, &itemsSelect, &check});
}

void ShowFlatListLook(QListWidget& list, const TFlatListLook& look)
{
    // The delegate is parented to the list, and the list takes the scroll bars, replacing the ones
    // it had. All three read look on every paint.
    list.setItemDelegate(new FlatItemDelegate(&list, look));
    list.setVerticalScrollBar(new FlatListScrollBar(Qt::Vertical, look));
    list.setHorizontalScrollBar(new FlatListScrollBar(Qt::Horizontal, look));
}

void PaintFlatListBorder(QListWidget& list, const TFlatListLook& look)
{
    // Only the border slot matters here; without it the list keeps its own frame.
    if (!look.border.IsSet())
        return;
    QPainter painter(&list);
    DrawFrame(painter, list.rect(), look.border.ToQColor());
}

TFlatPanel::TFlatPanel(TComponent* owner, QWidget* parent) : TCustomPanel(owner, parent)
{
    setFrameStyle(QFrame::NoFrame);
    // A one-pixel margin keeps the caption's contentsRect inside the edges that PaintBackground
    // draws.
    setContentsMargins(1, 1, 1, 1);
}

void TFlatPanel::SetColorHighLight(TColor color)
{
    m_highlight = color;
    update();
}

void TFlatPanel::SetColorShadow(TColor color)
{
    m_shadow = color;
    update();
}

void TFlatPanel::PaintBackground(QPainter& painter)
{
    // Unlike the panel's background, this fills with Color and draws the edges whether or not the
    // colours were set.
    painter.fillRect(rect(), ToQColor(Color()));
    DrawEdges(painter, rect(), ToQColor(m_highlight), ToQColor(m_shadow));
}

TFlatTitlebar::TFlatTitlebar(TComponent* owner, QWidget* parent) : TCustomPanel(owner, parent)
{
    setFrameStyle(QFrame::NoFrame);
    // With a background fill and the Highlight role, an unset title bar colour still shows the
    // palette's selection colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    setForegroundRole(QPalette::HighlightedText);
}

bool TFlatTitlebar::event(QEvent* event)
{
    // The caption colour depends on whether the window is active, so a change of activation needs
    // a repaint.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return TCustomPanel::event(event);
}

void TFlatTitlebar::PaintBackground(QPainter& painter)
{
    if (m_titlebar.IsSet())
        painter.fillRect(rect(), m_titlebar.ToQColor());
    else
        TCustomPanel::PaintBackground(painter);
}

QColor TFlatTitlebar::CaptionColor() const
{
    // Each state falls back on its own to the panel's caption colour when its slot is not set.
    const TControlColor& text = isActiveWindow() ? m_activeText : m_inactiveText;
    return text.IsSet() ? text.ToQColor() : TCustomPanel::CaptionColor();
}

void TFlatTitlebar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStart.emplace(event->globalPosition().toPoint(), window()->pos());
    TCustomPanel::mousePressEvent(event);
}

void TFlatTitlebar::mouseMoveEvent(QMouseEvent* event)
{
    // The window keeps its offset from the cursor. Example: press at (500,300) with the window at
    // (100,50), then move to (520,310), and the window goes to (120,60).
    if (m_dragStart && (event->buttons() & Qt::LeftButton))
        window()->move(m_dragStart->second + event->globalPosition().toPoint() - m_dragStart->first);
    TCustomPanel::mouseMoveEvent(event);
}

void TFlatTitlebar::mouseReleaseEvent(QMouseEvent* event)
{
    // Clearing the start stops a later move without a press from dragging the window.
    if (event->button() == Qt::LeftButton)
        m_dragStart.reset();
    TCustomPanel::mouseReleaseEvent(event);
}

TFlatScrollbar::TFlatScrollbar(TComponent* owner, QWidget* parent) : TScrollBar(owner, parent)
{
    // It has no menu of its own: a right click gets the menu of the control it lies on.
    setContextMenuPolicy(Qt::NoContextMenu);
    // The slider position already holds the user's move when the action is reported.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { Fire(OnScroll, this, sliderPosition()); });
}

void TFlatScrollbar::Recolour(TControlColor& slot, TColor color)
{
    // Hover is turned on only once a colour is set, as the hot thumb is only tracked for the flat
    // look.
    setAttribute(Qt::WA_Hover);
    SetControlColor(*this, slot, color);
}

bool TFlatScrollbar::Coloured() const
{
    return AnySet({&m_color, &m_thumb, &m_thumbFocused, &m_thumbBorder, &m_thumbHighlight, &m_thumbShadow, &m_button,
                   &m_buttonBorder});
}

bool TFlatScrollbar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // The position is in the bar's own coordinates, matching the thumb rectangle paintEvent
        // compares it with.
        m_mouse = static_cast<QHoverEvent*>(event)->position().toPoint();
        update();
        break;
    case QEvent::HoverLeave:
        // With the mouse gone the thumb is hot only while it is being dragged.
        m_mouse.reset();
        update();
        break;
    default: break;
    }
    return TScrollBar::event(event);
}

void TFlatScrollbar::paintEvent(QPaintEvent* event)
{
    if (!Coloured()) {
        TScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // The thumb is hot while being dragged, even with the cursor off it, or while the mouse is
    // over it.
    const bool hot = isSliderDown() || (m_mouse && thumb.contains(*m_mouse));
    QPainter painter(this);
    // The arrows in the groove's colour stand out on the buttons, whose edge has the buttons' colour
    // in a scheme.
    PaintFlatScrollBar(painter, option, *this,
                       {m_color.ToQColor(), (hot ? m_thumbFocused : m_thumb).ToQColor(), m_thumbBorder.ToQColor(),
                        m_thumbHighlight.ToQColor(), m_thumbShadow.ToQColor(), m_button.ToQColor(),
                        m_buttonBorder.ToQColor(), m_color.ToQColor()});
}

TFlatProgressBar::TFlatProgressBar(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    // The bar paints no text of its own, and the range starts as 0 to 100.
    setRange(0, 100);
    setTextVisible(false);
}

void TFlatProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, m_color.ToQColor());
    // A span of at least 1 keeps an empty range (minimum equal to maximum) from dividing by zero.
    // The clamp keeps a value outside the range within the bar.
    const int span = std::max(maximum() - minimum(), 1);
    const double share = std::clamp(double(value() - minimum()) / span, 0.0, 1.0);
    // The fill stays one pixel inside the frame. Example: a bar 102 wide has 100 inner pixels, so
    // a value of 30 out of 0 to 100 fills 30 of them.
    QRect filled = r.adjusted(1, 1, -1, -1);
    // Vertical bars fill from the bottom up. Example: 50 inner rows at a half share put the top 25
    // rows above the bottom.
    if (orientation() == Qt::Horizontal)
        filled.setWidth(int(filled.width() * share));
    else
        filled.setTop(filled.bottom() + 1 - int(filled.height() * share));
    painter.fillRect(filled, m_element.ToQColor());
    DrawFrame(painter, r, m_border.ToQColor());
}
