/*
 * Cuts strips into images of the list's size, kept in the order they were added, and hands them
 * out by index as images or icons.
 */
#include "vcl/widgets/ImgList.h"

TImageList::TImageList(TComponent* owner, int width, int height)
    : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner), m_width(width), m_height(height)
{
}

void TImageList::AddStrip(const QImage& strip)
{
    if (strip.isNull())
        return;
    // Only whole columns are taken: with width 16, a 50-wide strip adds three images.
    for (int left = 0; left + m_width <= strip.width(); left += m_width)
        m_images.push_back(strip.copy(left, 0, m_width, qMin(m_height, strip.height())));
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images[static_cast<size_t>(index)];
}

QIcon TImageList::Icon(int index) const
{
    const QImage image = Image(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}
