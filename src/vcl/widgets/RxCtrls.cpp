#include "vcl/widgets/RxCtrls.h"

#include <QPainter>

TSecretPanel::TSecretPanel(TComponent* owner, QWidget* parent)
    : TCustomPanel(owner, parent), m_lines([this] { update(); })
{
}

void TSecretPanel::paintEvent(QPaintEvent* event)
{
    TCustomPanel::paintEvent(event);
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, m_lines.ToStringList().join(u'\n'));
}

void TRxLabel::SetShadowColor(TColor color)
{
    m_shadowColor = color;
    update();
}

void TRxLabel::SetShadowSize(int size)
{
    m_shadowSize = size;
    update();
}

void TRxLabel::paintEvent(QPaintEvent* event)
{
    if (m_shadowSize > 0 && !text().isEmpty()) {
        QPainter painter(this);
        painter.setPen(ToQColor(m_shadowColor));
        painter.drawText(contentsRect().translated(m_shadowSize, m_shadowSize), static_cast<int>(alignment()), text());
    }
    TControlOf<QLabel>::paintEvent(event);
}
