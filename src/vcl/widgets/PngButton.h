#pragma once
// A button drawn from pictures: the normal one, another under the mouse and another while
// pressed, with its caption beside the picture. GUI thread only.

#include "vcl/widgets/Graphics.h"
#include "vcl/widgets/StdCtrls.h"

#include <QAbstractButton>
#include <QImage>

class TPNGButton : public TButtonControl<QAbstractButton> {
    Q_OBJECT
public:
    explicit TPNGButton(TComponent* owner, QWidget* parent = nullptr);

    const QImage& ImageNormal() const { return m_normal; }
    void SetImageNormal(const QImage& image);
    const QImage& ImageOver() const { return m_over; }
    void SetImageOver(const QImage& image);
    const QImage& ImageDown() const { return m_down; }
    void SetImageDown(const QImage& image);
    // The picture the button shows now: down while pressed, over under the mouse, else
    // normal; a state without its own picture shows the normal one.
    const QImage& CurrentImage() const;
    // A colour of the button's design that windows borrow for their own look.
    TColor FocusColor() const { return m_focusColor; }
    void SetFocusColor(TColor color) { m_focusColor = color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetImage(QImage& slot, const QImage& image);

    QImage m_normal;
    QImage m_over;
    QImage m_down;
    TColor m_focusColor = 12299908; // BBAE84, the framework's title strip colour
};
