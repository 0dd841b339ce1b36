#include "vcl/widgets/RxCtrls.h"

#include <QPainter>

TSecretPanel::TSecretPanel(TComponent* owner, QWidget* parent)
    : TCustomPanel(owner, parent), m_lines([this] { update(); })
{
    m_scroll.setInterval(30);
    connect(&m_scroll, &QTimer::timeout, this, [this] { ScrollStep(); });
}

void TSecretPanel::SetActive(bool active)
{
    m_offset = 0;
    if (active)
        m_scroll.start();
    else
        m_scroll.stop();
    update();
}

int TSecretPanel::TextHeight() const
{
    return fontMetrics().lineSpacing() * m_lines.Count();
}

void TSecretPanel::ScrollStep()
{
    // Starts again once the last line has left the top.
    m_offset = m_offset > contentsRect().height() + TextHeight() ? 0 : m_offset + 1;
    update();
}

void TSecretPanel::paintEvent(QPaintEvent* event)
{
    TCustomPanel::paintEvent(event);
    QPainter painter(this);
    const QString text = m_lines.ToStringList().join(u'\n');
    if (!Active()) {
        painter.drawText(contentsRect(), Qt::AlignCenter, text);
        return;
    }
    const QRect area = contentsRect();
    painter.setClipRect(area);
    painter.drawText(QRect(area.left(), area.bottom() - m_offset, area.width(), TextHeight() + 1),
                     Qt::AlignHCenter | Qt::AlignTop, text);
}

TTextListBox::TTextListBox(TComponent* owner, QWidget* parent) : TCustomListBox(owner, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
