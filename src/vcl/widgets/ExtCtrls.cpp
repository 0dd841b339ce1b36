/*
 * Gives the panel, picture, timer, scroll box and paint box their behaviour on top of Qt widgets.
 * The panel keeps its caption, alignment and colours itself and repaints after each change. It
 * paints the background, then the frame, then the caption. The timer forwards each QTimer timeout
 * to OnTimer through Fire.
 */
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

void TCustomPanel::SetColor(TColor color)
{
    m_color.Set(color);
    update();
}

void TCustomPanel::SetFontColor(TColor color)
{
    m_fontColor.Set(color);
    update();
}

void TCustomPanel::paintEvent(QPaintEvent* event)
{
    {
        // This painter lives in its own scope so it is closed before the frame's paint opens
        // another on the same widget. The caption's painter comes after, so the text lies on top
        // of the frame.
        QPainter painter(this);
        PaintBackground(painter);
    }
    TControlOf<QFrame>::paintEvent(event);
    if (m_caption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(CaptionColor());
    painter.drawText(contentsRect(), int(m_alignment), m_caption);
}

void TCustomPanel::PaintBackground(QPainter& painter)
{
    if (m_color.IsSet())
        painter.fillRect(rect(), m_color.ToQColor());
}

QColor TCustomPanel::CaptionColor() const
{
    // An unset FontColor falls back to the palette's colour for the widget's foreground role.
    return m_fontColor.IsSet() ? m_fontColor.ToQColor() : palette().color(foregroundRole());
}

void TCustomPanel::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TCustomPanel::resizeEvent(QResizeEvent* event)
{
    TControlOf<QFrame>::resizeEvent(event);
    // OnResize fires after the frame has taken its new size.
    Fire(OnResize, this);
}

TScrollBox::TScrollBox(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setWidgetResizable(false);
}

int TPaintBox::TextWidth(const QString& text) const
{
    return QFontMetrics(font()).horizontalAdvance(text);
}

TImage::TImage(TComponent* owner, QWidget* parent) : TControlOf(owner, parent)
{
    setAlignment(Qt::AlignCenter);
}

void TImage::SetPicture(const QImage& picture)
{
    setPixmap(QPixmap::fromImage(picture));
}

TTimer::TTimer(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner)
{
    // One second until SetInterval says otherwise.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { Fire(OnTimer, this); });
}

void TTimer::SetEnabled(bool enabled)
{
    // start() on a running timer begins its interval again from the full length.
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

void TTimer::SetInterval(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}
