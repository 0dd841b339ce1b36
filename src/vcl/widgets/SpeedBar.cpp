/*
 * A framed bar of controls laid out in a row. A left-button press and release on the bar picks the
 * window edge nearest the release point, and SetAlign asks OnApplyAlign whether to take it. Only
 * then does it store the edge and call OnAligned, whose handler must reposition the bar; the bar
 * does not move itself.
 */
#include "vcl/widgets/SpeedBar.h"

#include <QMouseEvent>

TSpeedBar::TSpeedBar(TComponent* owner, QWidget* parent) : TControlOf<QFrame>(owner, parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(1);
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::OpenHandCursor);
}

bool TSpeedBar::SetAlign(TAlign align)
{
    bool apply = true;
    // Apply starts true, so with no handler every new edge is taken; a handler refuses by setting
    // it false.
    if (OnApplyAlign)
        OnApplyAlign(this, align, apply);
    // A refused edge, or the edge already held, returns false without calling OnAligned.
    if (!apply || align == m_align)
        return false;
    m_align = align;
    if (OnAligned)
        OnAligned(this);
    return true;
}

void TSpeedBar::AddControl(QWidget* control, bool atEnd)
{
    if (atEnd)
        m_layout->addStretch();
    m_layout->addWidget(control);
}

void TSpeedBar::mousePressEvent(QMouseEvent* event)
{
    // Only a left-button press arms the drop that the next release performs.
    m_dragging = event->button() == Qt::LeftButton;
    TControlOf<QFrame>::mousePressEvent(event);
}

void TSpeedBar::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget* window = this->window();
    if (m_dragging && window) {
        // Dropped on the edge of the window nearest to the mouse.
        const QPoint at = window->mapFromGlobal(event->globalPosition().toPoint());
        // Distances to the top, bottom, left and right edges. Because the comparison is strict, a
        // tie goes to the earlier edge: in a 400×300 window, a release at (50,250) gives 250, 50,
        // 50, 350, and the bottom edge wins over the left.
        const int distances[] = {at.y(), window->height() - at.y(), at.x(), window->width() - at.x()};
        const TAlign edges[] = {alTop, alBottom, alLeft, alRight};
        int nearest = 0;
        for (int i = 1; i < 4; ++i)
            if (distances[i] < distances[nearest])
                nearest = i;
        SetAlign(edges[nearest]);
    }
    // Cleared on every release, so a later release without a new left press moves nothing.
    m_dragging = false;
    TControlOf<QFrame>::mouseReleaseEvent(event);
}
