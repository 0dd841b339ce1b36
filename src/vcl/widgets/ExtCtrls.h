#pragma once
// Panels (a frame that shows its caption in the middle), pictures, timers, the scroll box and
// the paint box. GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"
#include "vcl/widgets/Graphics.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>

// A frame that shows its caption in the middle; filled with Color and its caption written in
// FontColor once they are set.
class TCustomPanel : public TControlOf<QFrame> {
    Q_OBJECT
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(TColor FontColor READ FontColor WRITE SetFontColor)
public:
    explicit TCustomPanel(TComponent* owner, QWidget* parent = nullptr);
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString& caption) override;
    // Where the caption stands; centred at first.
    void SetAlignment(Qt::Alignment alignment);
    TColor Color() const { return m_color.Value(); }
    void SetColor(TColor color);
    TColor FontColor() const { return m_fontColor.Value(); }
    void SetFontColor(TColor color);

    TNotifyEvent OnResize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Under the frame and the caption.
    virtual void PaintBackground(QPainter& painter);
    virtual QColor CaptionColor() const;
    const TControlColor& ColorSlot() const { return m_color; }
    const TControlColor& FontColorSlot() const { return m_fontColor; }

private:
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    TControlColor m_color{clBtnFace};
    TControlColor m_fontColor{clWindowText};
};

class TPanel : public TCustomPanel {
    Q_OBJECT
public:
    using TCustomPanel::TCustomPanel;
};

// A picture on a window, centred in its area.
class TImage : public TControlOf<QLabel> {
    Q_OBJECT
public:
    explicit TImage(TComponent* owner, QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
};

// A timer: OnTimer every Interval milliseconds while Enabled.
class TTimer : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TTimer(TComponent* owner);
    bool Enabled() const { return m_timer.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return m_timer.interval(); }
    void SetInterval(int milliseconds);

    TNotifyEvent OnTimer;

private:
    QTimer m_timer;
};

// Scrolls one page widget that keeps the size it is given.
class TScrollBox : public TControlOf<QScrollArea> {
    Q_OBJECT
public:
    explicit TScrollBox(TComponent* owner, QWidget* parent = nullptr);
};

// A surface whose canvas, in the control's font, measures texts.
class TPaintBox : public TControlOf<QWidget> {
    Q_OBJECT
public:
    using TControlOf::TControlOf;
    int TextWidth(const QString& text) const;
};
