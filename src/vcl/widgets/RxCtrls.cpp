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

TTextListBox::TTextListBox(TComponent* owner, QWidget* parent) : TCustomListBox(owner, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
