#include "vcl/widgets/ExtCtrls.h"

#include <QFontMetrics>
#include <QPainter>

TCustomPanel::TCustomPanel(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TCustomPanel::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void TCustomPanel::paintEvent(QPaintEvent* event)
{
    TControlOf<QFrame>::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, m_caption);
}

TScrollBox::TScrollBox(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setWidgetResizable(false);
}

int TPaintBox::TextWidth(const QString& text) const
{
    return QFontMetrics(font()).horizontalAdvance(text);
}
