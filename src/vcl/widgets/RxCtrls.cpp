/*
 * RxLib-style controls. TSecretPanel scrolls its lines by a pixel offset that a timer raises and
 * paintEvent draws from. TRxLabel paints a shadow copy of its text before the label itself.
 * TRxCheckListBox can draw its marks as radio buttons and, in that mode, unchecks the other items
 * whenever one is checked.
 */
#include "vcl/widgets/RxCtrls.h"

#include <QPainter>
#include <QProxyStyle>

namespace {

// How far a label's shadow lies to the right of and below its text, in pixels.
constexpr int kShadowOffset = 1;

} // namespace

TSecretPanel::TSecretPanel(TComponent* owner, QWidget* parent)
    : TCustomPanel(owner, parent), m_lines([this] { update(); })
{
    // It lies over other controls while it scrolls: what is under it must not show through.
    setAutoFillBackground(true);
    // One pixel every 30 ms moves the text about 33 pixels a second.
    m_scroll.setInterval(30);
    connect(&m_scroll, &QTimer::timeout, this, [this] { ScrollStep(); });
}

void TSecretPanel::SetActive(bool active)
{
    // Both starting and stopping reset the offset, so the text starts again from its first
    // position.
    m_offset = 0;
    if (active)
        m_scroll.start();
    else
        m_scroll.stop();
    update();
}

void TSecretPanel::SetDirection(TScrollDirection direction)
{
    m_direction = direction;
    m_offset = 0;
    update();
}

int TSecretPanel::TextHeight() const
{
    return fontMetrics().lineSpacing() * m_lines.Count();
}

// Horizontally the text must cross the whole width plus its own length: a 200-pixel-wide panel
// with 150 pixels of joined text gives 350. Vertically it is the height plus one line spacing per
// line.
int TSecretPanel::ScrollDistance() const
{
    if (m_direction == sdHorizontal)
        return contentsRect().width() + fontMetrics().horizontalAdvance(m_lines.ToStringList().join(u' '));
    return contentsRect().height() + TextHeight();
}

// With a distance of 350 the offset runs 0, 1, … 351 and then goes back to 0.
void TSecretPanel::ScrollStep()
{
    // Starts again once the text has left the top, or the left edge.
    m_offset = m_offset > ScrollDistance() ? 0 : m_offset + 1;
    update();
}

void TSecretPanel::paintEvent(QPaintEvent* event)
{
    TCustomPanel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(CaptionColor());
    const QString text = m_lines.ToStringList().join(u'\n');
    // Inactive, the lines stand still and centred, whatever the offset holds.
    if (!Active()) {
        painter.drawText(contentsRect(), Qt::AlignCenter, text);
        return;
    }
    const QRect area = contentsRect();
    // The text begins outside the contents and must not draw over the frame.
    painter.setClipRect(area);
    if (m_direction == sdHorizontal) {
        const QString line = m_lines.ToStringList().join(u' ');
        // At offset 0 the joined line starts at the right edge, and each step moves it one pixel
        // left.
        painter.drawText(QRect(area.right() - m_offset, area.top(), fontMetrics().horizontalAdvance(line) + 1, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        return;
    }
    // At offset 0 the lines start at the bottom edge, and each step moves them one pixel up.
    painter.drawText(QRect(area.left(), area.bottom() - m_offset, area.width(), TextHeight() + 1),
                     Qt::AlignHCenter | Qt::AlignTop, text);
}

TTextListBox::TTextListBox(TComponent* owner, QWidget* parent) : TCustomListBox(owner, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TRxLabel::SetShadowColor(TColor color)
{
    m_shadowColor = color;
    update();
}

void TRxLabel::paintEvent(QPaintEvent* event)
{
    if (!text().isEmpty()) {
        QPainter painter(this);
        painter.setPen(ToQColor(m_shadowColor));
        // The shadow goes first so that the label's own text, drawn by the base class, lies over
        // it.
        painter.drawText(contentsRect().translated(kShadowOffset, kShadowOffset), static_cast<int>(alignment()), text());
    }
    TControlOf<QLabel>::paintEvent(event);
}

namespace {

// Draws the marks of a list's items as radio buttons.
class RadioMarkStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Only the item check marks change; every other element is drawn as the base style draws
        // it.
        if (element == PE_IndicatorItemViewItemCheck)
            element = PE_IndicatorRadioButton;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

TRxCheckListBox::TRxCheckListBox(TComponent* owner, QWidget* parent) : TCheckListBox(owner, parent)
{
    connect(this, &QListWidget::itemChanged, this, &TRxCheckListBox::MarkChanged);
}

void TRxCheckListBox::SetCheckKind(TCheckKind kind)
{
    // Asking for the kind already in use changes nothing and leaves the current marks alone.
    if (kind == m_checkKind)
        return;
    m_checkKind = kind;
    if (kind == ckCheckBoxes) {
        // A null style returns the list to the application's style.
        setStyle(nullptr);
        return;
    }
    // The radio style is created once, owned by the list as a child, and reused on later switches.
    if (!m_radioStyle) {
        m_radioStyle = new RadioMarkStyle;
        m_radioStyle->setParent(this);
    }
    setStyle(m_radioStyle);
    // Clearing the others from the first checked item leaves only that item checked.
    for (int i = 0; i < count(); ++i) {
        if (Checked(i)) {
            MarkChanged(item(i));
            break;
        }
    }
}

void TRxCheckListBox::MarkChanged(QListWidgetItem* changed)
{
    // Unchecking an item, or any change in check-box mode, leaves the other items as they are.
    if (m_checkKind != ckRadioButtons || changed->checkState() != Qt::Checked)
        return;
    for (int i = 0; i < count(); ++i) {
        if (item(i) != changed)
            SetChecked(i, false);
    }
}
