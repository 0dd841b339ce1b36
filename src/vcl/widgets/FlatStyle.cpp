#include "vcl/widgets/FlatStyle.h"

#include <QPainter>
#include <algorithm>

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
    const QRect r = rect();
    painter.fillRect(r, ToQColor(Color()));
    painter.setPen(ToQColor(m_highlight));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(ToQColor(m_shadow));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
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

TFlatProgressBar::TFlatProgressBar(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setRange(0, 100);
    setTextVisible(false);
}

void TFlatProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, m_color.ToQColor());
    const int span = std::max(maximum() - minimum(), 1);
    const double share = std::clamp(double(value() - minimum()) / span, 0.0, 1.0);
    QRect filled = r.adjusted(1, 1, -1, -1);
    if (orientation() == Qt::Horizontal)
        filled.setWidth(int(filled.width() * share));
    else
        filled.setTop(filled.bottom() + 1 - int(filled.height() * share));
    painter.fillRect(filled, m_element.ToQColor());
    painter.setPen(m_border.ToQColor());
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}
