/*
 * Paints the picture for the current state, vertically centred at the left, with the caption after
 * it; sizeHint measures the same layout using the normal picture.
 */
#include "vcl/widgets/PngButton.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int kSpacing = 4;

} // namespace

TPNGButton::TPNGButton(TComponent* owner, QWidget* parent) : TButtonControl(owner, parent)
{
    // Hover events make entering and leaving repaint the button, so the hover picture shows.
    setAttribute(Qt::WA_Hover);
}

void TPNGButton::SetImage(QImage& slot, const QImage& image)
{
    slot = image;
    // The size hint depends on the pictures, so layouts are told to ask again.
    updateGeometry();
    update();
}

void TPNGButton::SetImageNormal(const QImage& image)
{
    SetImage(m_normal, image);
}

void TPNGButton::SetImageOver(const QImage& image)
{
    SetImage(m_over, image);
}

void TPNGButton::SetImageDown(const QImage& image)
{
    SetImage(m_down, image);
}

const QImage& TPNGButton::CurrentImage() const
{
    if (isDown() && !m_down.isNull())
        return m_down;
    if (underMouse() && !isDown() && !m_over.isNull())
        return m_over;
    return m_normal;
}

QSize TPNGButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, Caption());
    // The gap is added only when there is both a picture and a caption.
    const int spacing = m_normal.isNull() || Caption().isEmpty() ? 0 : kSpacing;
    return QSize(m_normal.width() + spacing + text.width(), std::max(m_normal.height(), text.height()));
}

void TPNGButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A disabled button draws picture and caption at half opacity.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QImage& image = CurrentImage();
    // Height 24 with a 16-high picture puts its top at 4.
    const QRect imageRect(QPoint(0, (height() - image.height()) / 2), image.size());
    painter.drawImage(imageRect, image);
    if (Caption().isEmpty())
        return;
    // A 16-wide picture starts the caption at 16 + 4 = 20.
    const int left = image.isNull() ? 0 : imageRect.right() + 1 + kSpacing;
    painter.drawText(rect().adjusted(left, 0, 0, 0), Qt::AlignVCenter | Qt::TextShowMnemonic, Caption());
}
