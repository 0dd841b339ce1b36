#pragma once
// The speed bar: a tool bar of flat buttons at one edge of its window, which the user may drag
// to another edge; OnApplyAlign may refuse the new edge. GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"

#include <QFrame>
#include <QHBoxLayout>
#include <functional>

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TSpeedBar;
using TApplyAlignEvent = std::function<void(TObject* Sender, TAlign Align, bool& Apply)>;

class TSpeedBar : public TControlOf<QFrame> {
    Q_OBJECT
public:
    explicit TSpeedBar(TComponent* owner, QWidget* parent = nullptr);

    TAlign Align() const { return m_align; }
    // Moves the bar to align unless OnApplyAlign refuses; true when it moved.
    bool SetAlign(TAlign align);
    // Adds a control after the ones already on the bar; a stretch first pushes it to the end.
    void AddControl(QWidget* control, bool atEnd = false);

    TApplyAlignEvent OnApplyAlign;
    // Called after the bar moved, so its window can lay it out again.
    TNotifyEvent OnAligned;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* m_layout;
    TAlign m_align = alTop;
    bool m_dragging = false;
};
