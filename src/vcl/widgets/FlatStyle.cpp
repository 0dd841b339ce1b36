#include "vcl/widgets/FlatStyle.h"

#include <QPainter>

TFlatButton::TFlatButton(TComponent* owner, QWidget* parent) : TGlyphButtonControl(owner, parent)
{
    setFlat(true);
}

TFlatSpeedButton::TFlatSpeedButton(TComponent* owner, QWidget* parent) : TCustomSpeedButton(owner, parent)
{
    setAutoRaise(true);
}

TFlatGroupBox::TFlatGroupBox(TComponent* owner, QWidget* parent) : TCustomGroupBox(owner, parent)
{
    setFlat(true);
}

TFlatComboBox::TFlatComboBox(TComponent* owner, QWidget* parent) : TCustomComboBox(owner, parent)
{
    setFrame(false);
}

TFlatPanel::TFlatPanel(TComponent* owner, QWidget* parent) : TCustomPanel(owner, parent)
{
    setFrameStyle(QFrame::NoFrame);
    setContentsMargins(1, 1, 1, 1);
}

void TFlatPanel::SetColor(TColor color)
{
    m_color = color;
    update();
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

void TFlatPanel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        const QRect r = rect();
        painter.fillRect(rect(), ToQColor(m_color));
        painter.setPen(ToQColor(m_highlight));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(ToQColor(m_shadow));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
    TCustomPanel::paintEvent(event);
}

TFlatTitlebar::TFlatTitlebar(TComponent* owner, QWidget* parent) : TCustomPanel(owner, parent)
{
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    setForegroundRole(QPalette::HighlightedText);
}

TFlatScrollbar::TFlatScrollbar(TComponent* owner, QWidget* parent) : TScrollBar(owner, parent)
{
    // The slider position already holds the user's move when the action is reported.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { Fire(OnScroll, this, sliderPosition()); });
}
