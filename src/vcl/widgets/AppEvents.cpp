#include "vcl/widgets/AppEvents.h"

#include <QCoreApplication>
#include <QEvent>

TAppEvents::TAppEvents(TComponent* owner) : QObject(owner ? owner->Object() : nullptr), TComponent(this, owner)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TAppEvents::~TAppEvents()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TAppEvents::eventFilter(QObject* watched, QEvent* event)
{
    // With hints off, no widget ever hears that it should show its tool tip.
    if (!m_showHint && event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}
