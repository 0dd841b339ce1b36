#pragma once
// Dropped on a (typically modal) window: minimising that window minimises every window of the
// program, and activating it again restores them all. The window system minimises the window
// itself before we hear of it, so the others follow it rather than replacing it. Owned by
// its window; GUI thread only.

#include "vcl/widgets/Component.h"
#include "vcl/widgets/Events.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class TForm;

class TMinModal : public QObject, public TComponent {
    Q_OBJECT
public:
    // Watches the nearest owner that is a window; without one it does nothing.
    explicit TMinModal(TComponent* owner);

    TForm* Form() const;

    // Fired before the program is minimised.
    TNotifyEvent OnMinimize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Held as a widget: its events still arrive while the window's TForm part is destroyed.
    QPointer<QWidget> m_window;
};
